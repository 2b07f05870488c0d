// The shop screen on the host level's controller (probe ShopProbe): the server's -23 reply through
// the dispatcher opens it over the current screen; taps through the shared scroll view; what each
// kind of row does (link question, account form, map request, store purchase, plain purchase);
// map 25's two exchange rows and the amount keyboard; bad input. The requests go through the
// shared builders to the game-server peer (tools/gamepeer, in this process) and are compared byte
// for byte with what the peer decoded, case by case (a separator frame ends each case).
#include "PlatformDependent/iPhonePlayer/SystemServicesTestHooks.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

#include <string>
#include <vector>

namespace shop_tests
{
using ShopTest = HostLevelTest;
using gamepeer::Frame;

const int8_t kShopCaseSeparator = 127;

MonoClass* ShopProbeClass() { return ProbeClass("ShopProbe"); }

std::string ShopText(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

std::string Fixed(const char* method, int argument = -1)
{
    if (argument < 0)
        return ShopText(CallStatic(ShopProbeClass(), method, {}));
    return ShopText(CallStatic(ShopProbeClass(), method, {&argument}));
}

MonoArray* ShopInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

MonoArray* ShopStrings(const std::vector<std::string>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_setref(array, i, NewString(values[i]));
    return array;
}

// The hex of a text as the builders write it: 16-bit big-endian length, then its UTF-8 bytes.
std::string Str(const std::string& text)
{
    gamepeer::Body body;
    body.String(text);
    return gamepeer::Hex(body);
}

// One case: the probe's case, the rows (label, code, kind triples), texts and numbers; the
// frames the peer must receive ("command: hex body") and what the probe reports.
struct ShopCase
{
    const char* name;
    const char* probeCase;
    std::vector<std::string> rows;
    std::vector<std::string> texts;
    std::vector<int> numbers;
    std::vector<std::string> frames;
    std::string outcome;
    size_t errors = 0;
};

size_t ErrorLines(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

void RunShopCases(const std::vector<ShopCase>& cases)
{
    std::vector<std::string> outcomes;
    std::vector<size_t> errors;
    const auto runCases = [&] {
        for (const ShopCase& c : cases)
        {
            LogCapture log;
            std::string raised;
            outcomes.push_back(ShopText(CallStatic(ShopProbeClass(), "Run", {NewString(c.probeCase), ShopStrings(c.rows), ShopStrings(c.texts), ShopInts(c.numbers)},
                                                   &raised)));
            EXPECT_EQ(raised, "") << c.name;
            errors.push_back(ErrorLines(log));
        }
    };
    std::vector<std::vector<std::string>> caseFrames;
    if (!RunPeerCases(ShopProbeClass(), kShopCaseSeparator, cases.size(), runCases, caseFrames))
        return;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string>& got = caseFrames[i];
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
        EXPECT_EQ(errors[i], cases[i].errors);
    }
}

// Every -23 reply opens the shop over the current screen with tab, selection and marquee at 0,
// its rows in server order (an empty reply: an empty list), and closes the message box.
TEST_F(ShopTest, EveryReplyOpensTheShopOverTheCurrentScreenFromTheStart)
{
    const std::vector<std::string> two = {"Gems", "g1", "k", "Coins", "c1", "k"};
    RunShopCases({
        {"an empty reply is an empty list", "Receive", {}, {}, {1}, {}, "shop rows 0 [] over recording tab 0 selected 0 marquee 0 | no box"},
        {"two rows in server order", "Receive", two, {}, {1}, {}, "shop rows 2 [Gems/g1/k, Coins/c1/k] over recording tab 0 selected 0 marquee 0 | no box"},
        {"a second reply starts again at tab, row and marquee 0", "Receive", two, {}, {2}, {},
         "shop rows 2 [Gems/g1/k, Coins/c1/k] over recording tab 0 selected 0 marquee 0 | no box"},
    });
}

// A touch that ends on the selected row activates it (here a plain purchase: -91 with the row's
// code, the waiting box, the shop closed); a touch on another row only selects it.
TEST_F(ShopTest, ATouchEndingOnTheSelectedRowActivatesItAnotherRowOnlySelects)
{
    const std::vector<std::string> rows = {"Gems", "g1", "k", "Coins", "c1", "k", "Hats", "h1", "k"};
    RunShopCases({
        {"a tap on another row selects it", "Taps", rows, {}, {1}, {}, "selected 1 | shop | no box"},
        {"a tap on the selected row activates it", "Taps", rows, {}, {0}, {"-91: " + Str("g1")}, "selected 0 | recording | box (waiting)"},
        {"select, then activate", "Taps", rows, {}, {2, 2}, {"-91: " + Str("h1")}, "selected 2 2 | recording | box (waiting)"},
        {"two other rows only select", "Taps", rows, {}, {1, 2}, {}, "selected 1 2 | shop | no box"},
    });
}

// What choosing a row does, by its code and kind; the first matching rule wins.
TEST_F(ShopTest, EachKindOfRowDoesItsOwnThing)
{
    const std::string form = Fixed("FormMarker"), map = Fixed("MapMarker"), store = Fixed("StoreKind"), prefix = Fixed("StorePrefix");
    const std::string placeholder = Fixed("Placeholder");
    const std::string p3 = Fixed("ProductCode", 2);
    RunShopCases({
        {"a link asks first, with the player's name in it", "Choose", {"Site", "https://example.invalid/?u=" + placeholder, "k"}, {}, {0}, {},
         "box 'Open this page in the browser?' | shop | purchases [] | link 'https://example.invalid/?u=Me'"},
        {"a link marker with a form marker is a link", "Choose", {"Site", "https://example.invalid/" + form + "acct", "k"}, {}, {0}, {},
         "box 'Open this page in the browser?' | shop | purchases [] | link 'https://example.invalid/" + form + "acct'"},
        {"a form row opens the account form under the row's label", "Choose", {"Account", "x" + form + "acct", "k"}, {}, {0}, {},
         "no box | shop | purchases [] | form 'Account' fields 2 modes 0,3"},
        {"a map row sends -76 with what follows the marker", "Choose", {"Farm", "pre" + map + "m7" + map, "k"}, {}, {0}, {"-76: " + Str("m7" + map)},
         "box (waiting) | shop | purchases []"},
        {"a store row buys through the plug-in and stays open", "Choose", {"Pack", p3, store}, {}, {0}, {},
         "no box | shop | purchases [" + prefix + p3 + "|Me|tag]"},
        {"an unknown store code does nothing", "Choose", {"Pack", "P999", store}, {}, {0}, {}, "no box | shop | purchases []"},
        {"any other row is a plain purchase that closes the shop", "Choose", {"Gems", "g1", "other", "Coins", "c1", "k"}, {}, {1}, {"-91: " + Str("c1")},
         "box (waiting) | recording | purchases []"},
        {"a product code under another kind is a plain purchase", "Choose", {"Pack", p3, "other"}, {}, {0}, {"-91: " + Str(p3)},
         "box (waiting) | recording | purchases []"},
    });
}

// The account form: an empty field shows its error and sends nothing; filled, the confirm or the
// end of either field's keyboard sends -56 (form key, both texts) and opens a fresh form.
TEST_F(ShopTest, TheAccountFormSendsOnlyWhenBothFieldsAreFilled)
{
    const std::string form = Fixed("FormMarker");
    const std::vector<std::string> rows = {"Account", "x" + form + "acct", "k"};
    const std::string opened = " | form 'Account' fields 2 modes 0,3";
    RunShopCases({
        {"an empty first field", "Form", rows, {"", "b"}, {0, 0}, {}, opened + " | box 'Please enter the account.' | shop"},
        {"an empty second field", "Form", rows, {"a", ""}, {0, 0}, {}, opened + " | box 'Please enter the code.' | shop"},
        {"both empty: the first error", "Form", rows, {"", ""}, {0, 0}, {}, opened + " | box 'Please enter the account.' | shop"},
        {"the confirm sends both", "Form", rows, {"a", "b"}, {0, 0}, {"-56: " + Str("acct") + " " + Str("a") + " " + Str("b")}, opened + " | box (waiting) | shop"},
        {"the first field's keyboard sends", "Form", rows, {"a", "b"}, {0, 1}, {"-56: " + Str("acct") + " " + Str("a") + " " + Str("b")},
         opened + " | box (waiting) | shop"},
        {"the second field's keyboard sends", "Form", rows, {"a", "b"}, {0, 2}, {"-56: " + Str("acct") + " " + Str("a") + " " + Str("b")},
         opened + " | box (waiting) | shop"},
        {"back closes the form, the shop stays", "Back", rows, {}, {1}, {}, " | shop view True image True"},
        {"the dialog's close closes the form and sends nothing", "Back", rows, {}, {2}, {}, "no box | shop view True image True"},
        {"back without the form closes the shop", "Back", rows, {}, {0}, {}, " | recording view False image False"},
    });
}

// On map 25 the list is exactly two rows whatever the reply held, and choosing asks for an amount
// with the number keyboard: 75 with the amount and 1 for the first row, 0 for the second. An empty
// text does nothing; a text that is not a decimal integer is logged and sends nothing.
TEST_F(ShopTest, OnMapTwentyFiveTwoRowsAskForAnAmount)
{
    const std::vector<std::string> three = {"Gems", "g1", "k", "Coins", "c1", "k", "Hats", "h1", "k"};
    const std::string keyboard = " keyboard open listener ShopAmountCallback";
    RunShopCases({
        {"three rows become two, row 0 sends 1", "Amount", three, {"12"}, {25, 0}, {"75: 00 00 00 0C 01"},
         "mode 1 rows 2 count 2" + keyboard + " | '12': box (waiting) | purchases []"},
        {"no rows are two as well, row 1 sends 0", "Amount", {}, {"300"}, {25, 1}, {"75: 00 00 01 2C 00"},
         "mode 1 rows 2 count 2" + keyboard + " | '300': box (waiting) | purchases []"},
        {"an empty text does nothing", "Amount", three, {""}, {25, 0}, {}, "mode 1 rows 2 count 2" + keyboard + " | '': no box | purchases []"},
        {"a text that is no integer is logged", "Amount", three, {"1x"}, {25, 0}, {}, "mode 1 rows 2 count 2" + keyboard + " | '1x': no box | purchases []", 1},
        {"nor is a number too large", "Amount", three, {"99999999999"}, {25, 0}, {}, "mode 1 rows 2 count 2" + keyboard + " | '99999999999': no box | purchases []",
         1},
        {"another map keeps the rows and the entry rules", "Amount", three, {}, {24, 0}, {"-91: " + Str("g1")},
         "mode 0 rows 3 count 3 keyboard closed listener none | purchases []"},
    });
}

// The two presentations: in the hall the list fills the screen under the hall's backdrop and
// header (painter operations 42 and 44, the player's balances in the header) with a coloured
// highlight and the close command on the right; else the rows sit in the strip menu with the
// painter's highlight bar and no command. The balance page draws the money line, an open account
// form only the backdrop.
TEST_F(ShopTest, EachPresentationPaintsItsBackdropAndHighlight)
{
    const std::string form = Fixed("FormMarker");
    const std::vector<std::string> rows = {"Gems", "g1", "k", "Coins", "c1", "k"};
    const std::vector<std::string> formRows = {"Account", "x" + form + "acct", "k", "Coins", "c1", "k"};
    // The host level: 320 x 240 at scale 1, margin 5, header 22 (font 0's line of 16 + 6), soft
    // bar (row) 50, the strip 32, the login form 255 wide, the row picture 16 wide (icon column
    // 30). Hall: width 320 + 8, x 160 - 164, height 240 - 25 - 22 + 10, top 22 + 26; the highlight
    // (x, row, width - 3, row height), labels at x + 30 + 4, row middle - 8. Strip menu: x 160 -
    // 127, the bar (x + 6, row, width - 6, row height). Balance page: u = (190 - 32 + 10) / 6.
    RunShopCases({
        {"the hall, row 1", "Paint", rows, {}, {1, 0, 1, 0}, {},
         "x -4 y 48 width 328 height 203 row 50 right Back | backdrop, header 'SHOP' '120 coins' '45 gems', highlight -4 50 325 50 | Gems@30,17,0 Coins@30,67,0 | "},
        {"the strip menu, row 0", "Paint", rows, {}, {0, 0, 0, 0}, {},
         "x 33 y 25 width 255 height 190 row 50 right none | menu 'Shop', bar 39 0 249 50 | Gems@67,17,0 Coins@67,67,0 | "},
        {"the balance page", "Paint", rows, {}, {0, 1, 0, 0}, {},
         "x 33 y 25 width 255 height 190 row 50 right none | menu 'Shop', money |  | Name: Me@160,14,2 Money: 3 credits@160,70,2"},
        {"the hall with the account form open", "Paint", formRows, {}, {1, 0, 0, 1}, {},
         "x -4 y 48 width 328 height 203 row 50 right Back | backdrop, header 'SHOP' '120 coins' '45 gems' |  | "},
    });
}

// On map 25 a selected choice text wider than the list less 20 swings one pixel a frame between 0
// and -(text width - (list width - 30)); one that fits stays at 0. The list is 255 wide, the
// texts 23 characters: at 10 pixels a character (230, not wider than 235) the text stays, at 11
// (253) it swings between 0 and -28, at 20 (460) between 0 and -235.
TEST_F(ShopTest, AChoiceTextTooWideSwingsOnePixelAFrame)
{
    RunShopCases({
        {"a text that fits stays", "Marquee", {}, {}, {10, 0, 1, 50}, {}, "width 255 text 230 | 0 0"},
        {"28 out, 28 back, out again", "Marquee", {}, {}, {11, 0, 1, 28, 29, 56, 57, 58, 59}, {}, "width 255 text 253 | -1 -28 -27 0 1 0 -1"},
        {"235 out and back on the second row", "Marquee", {}, {}, {20, 1, 1, 235, 236, 470, 471, 472, 473}, {}, "width 255 text 460 | -1 -235 -234 0 1 0 -1"},
    });
}

// A confirmed link reaches the opener only when it is an http or https address; any other is
// refused with a log line and never reaches the system's opener.
TEST_F(ShopTest, AServerLinkThatIsNotHttpIsRefusedWithALogLine)
{
    const struct
    {
        const char* name;
        const char* code;
    } cases[] = {
        {"ftp", "ftp://example.invalid/x"},
        {"file", "file:///etc/passwd"},
        {"a shell command after a scheme", "sh://x; rm -rf /tmp/y"},
        {"javascript", "javascript://alert(1)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearOpenedURLsForTests();
        LogCapture log;
        int row = 0;
        const std::string link = ShopText(CallStatic(ShopProbeClass(), "ConfirmLink", {ShopStrings({"Site", c.code, "k"}), &row}));
        EXPECT_EQ(link, std::string(" | link '") + c.code + "'");
        EXPECT_TRUE(log.Contains("Link refused"));
        EXPECT_TRUE(GetOpenedURLsForTests().empty());
    }
}
} // namespace shop_tests
