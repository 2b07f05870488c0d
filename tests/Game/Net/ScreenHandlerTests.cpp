// The screen message handlers (ItemMessageHandler, GameScreenMessageHandler,
// ScreenAltMessageHandler, C#): each command's body read in its order and handed to its screen
// (seen through the observers' log lines, for the room handler the room screen's state and for
// the item handler the farm's state), the
// commands each one ignores, a failing message logged and dropped, and the two actions (-69's map change, -75's rename reply) by the requests
// they queue on the shared transport. The probe HandlerProbe sets up on DispatchProbe's reset.
#include "tests/Game/GameLevelTest.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

using namespace gamepeer;

namespace
{
// The bytes of one message body without its command, which HDispatch takes separately.
typedef std::vector<uint8_t> HWire;
// Observer lines are told from the rest of the captured log by this prefix alone; HLines skips an
// entry without it and strips it from the others, so the expected lines are written bare.
const std::string kHObserved = "[observed] ";

// HandlerProbe holds the state the tests look at (room, farm, stock, player, box, queue), while
// DispatchProbe installs a handler, dispatches to it and disconnects.
MonoClass* HProbe() { return ProbeClass("HandlerProbe"); }
MonoClass* HDProbe() { return ProbeClass("DispatchProbe"); }

// Turns a managed string result into a std::string. A null result becomes "", so a caller cannot
// tell null from an empty string.
std::string HText(MonoObject* value)
{
    if (!value)
        return "";
    // mono_string_to_utf8 returns a buffer the caller owns. The text is copied into the
    // std::string first and the buffer then released with mono_free; returning the pointer itself
    // would leak it or leave it dangling.
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string HStr(const char* method) { return HText(CallStatic(HProbe(), method, {})); }
void HCall(const char* method) { CallStatic(HProbe(), method, {}); }
// Mono takes a value-type argument by address, hence &argument; the by-value parameter lives until
// the call returns.
void HCall(const char* method, int argument) { CallStatic(HProbe(), method, {&argument}); }
// The handler goes by its class name, the same form HSubHandler gives back, so HRunCases can
// compare the two directly.
void HInstall(const std::string& handler) { CallStatic(HDProbe(), "Install", {NewString(handler)}); }
std::string HSubHandler() { return HText(CallStatic(HDProbe(), "SubHandler", {})); }
// One string for each queued request: the command, then its body as signed bytes, so a byte FF
// reads as -1.
std::vector<std::string> HQueued() { return StringArray(CallStatic(HProbe(), "Queued", {})); }

// Delivers one message to the installed handler through the dispatcher. Some commands are acted on
// by the dispatcher as well: see the row for 50 in the main map's table.
void HDispatch(int command, const HWire& body)
{
    CallStatic(HDProbe(), "Dispatch", {&command, NewByteArray(body)});
}

// The observers' lines (without the prefix), leaving out the singletons' GetInstance lines.
std::vector<std::string> HLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const CapturedLog& entry : log.Entries())
    {
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test; an entry that has the prefix further in is skipped.
        if (entry.message.rfind(kHObserved, 0) != 0)
            continue;
        std::string line = entry.message.substr(kHObserved.size());
        // 12 is the length of ".GetInstance". The size is checked first because size() - 12 is
        // unsigned and would wrap round for a shorter line.
        if (line.size() >= 12 && line.compare(line.size() - 12, 12, ".GetInstance") == 0)
            continue;
        lines.push_back(line);
    }
    return lines;
}

// Counts error and exception entries together; warnings and plain messages do not count. A failing
// message that the dispatcher logs and drops shows up here.
size_t HErrors(const LogCapture& log)
{
    size_t n = 0;
    // Each comparison yields a bool, which adds 0 or 1 to the count.
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

// Takes the first body by value and appends to that copy, so a shared block such as the characters
// of -65 can be reused in several rows.
HWire HConcat(HWire a, const HWire& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ScreenHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The runtime has to be up before Reset, which is itself a managed call.
        EnsureGameTestRuntime();
        HCall("Reset");
    }
    // gtest runs this after a failed test too, so the connection is not left to the next one.
    void TearDown() override { CallStatic(HDProbe(), "Disconnect", {}); }
};

// One message and all that is expected of it. The trailing members have defaults, so a row may
// stop after errors; a row that wants a later one spells out nullptr for those before it, as the
// farm rows do.
struct HandlerCase
{
    const char* name;
    const char* handler;
    // The map code in force when the message arrives. It matters to commands such as 78 and 79,
    // which read their body on maps 24 and 53 and leave it alone elsewhere.
    int mapCode;
    int command;
    HWire body;
    // The exact observer lines in order, without prefix; an empty list demands that no screen call
    // was observed.
    std::vector<std::string> lines;
    // The exact number of error and exception entries while the message is handled, so an
    // unexpected error fails the row as surely as an expected one that does not come.
    size_t errors;
    // The handler installed after the message; null: the same.
    const char* after = nullptr;
    // The room screen afterwards (HandlerProbe.Room); null: not looked at.
    const char* room = nullptr;
    // The farm set up before the message (FarmRepliesProbe.Setup lines; null: an empty farm)
    // and the farm afterwards (HandlerProbe.Farm; null: not looked at).
    const char* farmSetup = nullptr;
    const char* farm = nullptr;
};

// Runs each row from a fresh Reset, so no row depends on the one before it. The checks are EXPECT,
// not ASSERT: a wrong row is reported under its name and the rest still run.
void HRunCases(const std::vector<HandlerCase>& cases)
{
    for (const HandlerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        HCall("Reset");
        // The farm must be filled after Reset and before the message. It also comes before the log
        // capture, so what the setup logs is not charged to the message.
        if (c.farmSetup)
            CallStatic(ProbeClass("FarmRepliesProbe"), "Setup", {NewString(c.farmSetup)});
        HInstall(c.handler);
        HCall("SetMapCode", c.mapCode);
        // Opened last before the dispatch, so the lines and errors compared below belong to this
        // message and not to the reset, the farm setup or the installation.
        LogCapture log;
        HDispatch(c.command, c.body);
        EXPECT_EQ(HLines(log), c.lines);
        EXPECT_EQ(HErrors(log), c.errors);
        // Checked in every row: a message that is not meant to switch handlers must leave the
        // installed one in place, even when it fails.
        EXPECT_EQ(HSubHandler(), c.after ? c.after : c.handler);
        if (c.room)
        {
            EXPECT_EQ(HStr("Room"), c.room);
        }
        if (c.farm)
        {
            EXPECT_EQ(HStr("Farm"), c.farm);
        }
    }
}
}

// ---- ItemMessageHandler ----

TEST_F(ScreenHandlerTest, ItemMessagesReadTheirBodiesInOrder)
{
    const char* h = "ItemMessageHandler";
    // Owner 9; two slots, the first -1 with nothing after it, the second opening with 4 and
    // followed by its state; two creatures, again -1 and then kind 6 with its state; then the
    // trailing 7 and 8. Reading state after a -1 would shift all that follows. The 30 and 50 of
    // the second slot are the changes that come out as +30 and +50 in the farm's floating list.
    const HWire slotsAndEntities = Body()
                                      .Int(9)
                                      .Byte(2)
                                      .Byte(-1)
                                      .Byte(4).Short(30).Byte(50).Byte(2).Byte(1).Byte(0).Byte(1)
                                      .Byte(2)
                                      .Byte(-1)
                                      .Byte(6).Int(700).Byte(20).Byte(3).Byte(4).Byte(1).Byte(1).Byte(0)
                                      .Byte(7).Byte(8);
    // Two rows traced. 60 reads a count of 2 with 101:5 (dropped) and 100:6 (a seed), a count of 1
    // with 3:7 (produce), the 32-bit 44 that becomes the middle balance, two bytes for the player,
    // a count of 1 with 300:8 (items), and an empty last list. 63 reads 1, the amount named in the
    // box, 2, the new middle balance, and the 16-bit id 3, whose produce goes while the goods of
    // the same id stay. Its cut variant has one byte where that id needs two.
    HRunCases({
        // The farm's pictures load with the stock; this test's resources hold no farm pack nor
        // a texture to make: two error lines.
        {"60: the first list's ids up to 100 are seeds, those above it dropped", h, -1, 60,
         Body().Byte(2).Byte(101).Short(5).Byte(100).Short(6).Byte(1).Byte(3).Short(7).Int(44).Byte(1).Byte(2).Byte(1).Short(300).Short(8).Byte(0),
         {}, 2, nullptr, nullptr, nullptr,
         "owner 0 | seeds [100:6] | produce [3:7] | items [300:8] | goods [] | balances 0/44/0 | cells [] | animals [] | floating [] | no box"},
        {"61 with id -1 reads only the two trailing bytes", h, -1, 61, Body().Int(-1).Byte(3).Byte(4), {"MessageBox.Show 'This farm's owner is not on your list'"}, 0,
         nullptr, nullptr, nullptr,
         "owner -1 | seeds [] | produce none | items [] | goods [] | balances 0/0/0 | cells [] | animals [] | floating [] | box 'This farm's owner is not on your list' [OK]"},
        // Kind 6 has no table record: no creature, its state read past (logged). Owner 9 is not
        // on the player's list: the farm is not entered, but each change floated up as it was read.
        {"61 reads its slots, then its creatures, then the two bytes", h, -1, 61, slotsAndEntities,
         {"MessageBox.Show 'This farm's owner is not on your list'"}, 1, nullptr, nullptr, nullptr,
         "owner 9 | seeds [] | produce none | items [] | goods [] | balances 0/0/0 | cells [] | animals [] | floating [+30@12,-12, +50@12,-12] | box 'This farm's owner is not on your list' [OK]"},
        {"62 reads a 16-bit entry id", h, -1, 62, Body().Short(300).Byte(2).Int(5).Byte(2), {}, 0, nullptr, nullptr, nullptr,
         "owner 0 | seeds [] | produce none | items [300:2] | goods [] | balances 0/0/5 | cells [] | animals [] | floating [] | no box"},
        {"63", h, -1, 63, Body().Int(1).Int(2).Short(3), {"MessageBox.SetMode 0", "MessageBox.Show 'Sold for 1 coins'"}, 0, nullptr, nullptr, "produce 3 4; goods 3 5",
         "owner 0 | seeds [] | produce [] | items [] | goods [3:5] | balances 0/2/0 | cells [] | animals [] | floating [] | box 'Sold for 1 coins' [OK]"},
        {"64", h, 24, 64, Body().Int(1).Byte(0).Byte(3), {}, 0, nullptr, nullptr, "seed 3 2; cell -1 0 0",
         "owner 0 | seeds [3:1 crop3] | produce none | items [] | goods [] | balances 0/0/0 | cells [3 min 0 vig 100 taken 0 stage 0] | animals [] | floating [] | no box"},
        {"66", h, -1, 66, Body().Byte(0).Short(2), {}, 0, nullptr, nullptr, "cell 3 1 1",
         "owner 0 | seeds [] | produce [3:2] | items [] | goods [] | balances 0/0/0 | cells [3 min 0 vig 0 taken 100 stage 6] | animals [] | floating [+2@35,24] | no box"},
        {"67", h, 24, 67, Body().Int(70000), {"MessageBox.Show 'The guard has seen you! Time to leave.'"}, 0, nullptr, nullptr, nullptr,
         "owner 0 | seeds [] | produce none | items [] | goods [] | balances 0/0/0 | cells [] | animals [] | floating [] | box 'The guard has seen you! Time to leave.' [Leave]"},
        {"69", h, -1, 69, Body().String("t"), {"MessageBox.ShowWithThreeCommands 't'"}, 0, nullptr, nullptr, nullptr,
         "owner 0 | seeds [] | produce none | items [] | goods [] | balances 0/0/0 | cells [] | animals [] | floating [] | box 't' [ coins,  gems, Back]"},
        {"70", h, -1, 70, Body().Int(0).Int(2).Byte(2).String("t"), {"MessageBox.Show 't'"}, 0, nullptr, nullptr, nullptr,
         "owner 0 | seeds [] | produce none | items [] | goods [] | balances 0/0/2 | cells [] | animals [] | floating [] | box 't' [OK]"},
        {"71 reads an 8-bit entry id and no count", h, -1, 71, Body().Byte(9).Int(5).Byte(2), {}, 0, nullptr, nullptr, nullptr,
         "owner 0 | seeds [] | produce none | items [] | goods [] | balances 0/0/5 | cells [] | animals [] | floating [] | no box"},
        {"72", h, -1, 72, Body().Byte(1).String("t"), {"MessageBox.ShowWithOptions 't'"}, 0, nullptr, nullptr, nullptr,
         "owner 0 | seeds [] | produce none | items [] | goods [] | balances 0/0/0 | cells [] | animals [] | floating [] | box 't' [Yes, Back]"},
        {"73", h, -1, 73, Body().Int(1).Byte(2).Int(3), {}, 0, nullptr, nullptr, "animal 2 51 0",
         "owner 0 | seeds [] | produce none | items [] | goods [] | balances 0/3/0 | cells [] | animals [] | floating [+3@148,30] | no box"},
        {"74", h, -1, 74, Body().Byte(1).Short(2), {}, 0, nullptr, nullptr, "kind 51 1 40 -1 -1; animal 1 51 0",
         "owner 0 | seeds [] | produce [51:2 kind51 at 40] | items [] | goods [] | balances 0/0/0 | cells [] | animals [1:51] | floating [] | no box"},
        {"75 ends with the message", h, -1, 75, Body().Int(10).Int(20).String("got"), {"MessageBox.Show 'got'"}, 0},
        {"76 is a move", h, -1, 76, Body().Int(4).Short(5).Short(6).Byte(1), {"GameScreen.OnCharacterMoved 4 5 6 1"}, 0},
        {"77 is a leave", h, -1, 77, Body().Int(4).String("bye"), {"GameScreen.OnCharacterLeft 4 'bye'"}, 0},
        {"78 off maps 24 and 53 reads nothing", h, 25, 78, {}, {}, 0},
        {"78 on map 53 naming a slot the screen lacks is logged and dropped", h, 53, 78,
         Body().Byte(2).Byte(-1).Short(3).Byte(4).Byte(5).Byte(1).Byte(1).Byte(1), {}, 1},
        {"78 on map 24 with a cut body fails before the screen", h, 24, 78, Body().Byte(2).Byte(1), {}, 1},
        {"79 off maps 24 and 53 reads nothing", h, -1, 79, {}, {}, 0},
        {"79 with kind -1 reads nothing more", h, 24, 79, Body().Byte(1).Byte(-1), {}, 0},
        {"79 naming a creature the screen lacks is logged and dropped", h, 24, 79,
         Body().Byte(1).Byte(5).Int(8).Byte(9).Byte(10).Byte(11).Byte(1).Byte(0).Byte(1), {}, 1},
        {"52 is ignored", h, -1, 52, Body().Int(1), {}, 0},
        {"57 is ignored", h, -1, 57, Body().Int(1), {}, 0},
        {"68 is ignored", h, -1, 68, Body().Int(1), {}, 0},
        {"an unknown code is ignored", h, -1, 120, Body().Int(1), {}, 0},
        {"63 cut before its 16-bit value is logged and dropped", h, -1, 63, Body().Int(1).Int(2).Byte(3), {}, 1},
        {"54 with more bytes than the body is logged and stores nothing", h, -1, 54, Body().Short(0).Short(1).Short(4).Byte(1), {}, 1},
    });
}

// 65: an owned item (with its template) loses one; at a count of 1 it leaves the items; an id
// not owned changes nothing.
TEST_F(ScreenHandlerTest, UsingAStockedEntryCountsItDown)
{
    const struct
    {
        const char* name;
        // The id sent with 65. The 300 does not fit in a byte, so that row also shows the id is
        // read as 16 bits.
        int id;
        // The whole stock afterwards as id:count pairs, which shows that the other entry was left
        // alone too.
        const char* after;
    } cases[] = {
        {"count 1 is removed", 7, "300:2"},
        {"count 2 goes to 1", 300, "7:1,300:1"},
        {"not stocked", 8, "7:1,300:2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs the full stock again, since the one before may have counted an entry down
        // or removed it.
        HCall("Reset");
        HInstall("ItemMessageHandler");
        // Starts with one of id 7 and two of id 300. The values sit in arrays because AddStock
        // receives the address of each.
        int ids[] = {7, 300}, counts[] = {1, 2};
        for (int i = 0; i < 2; i++)
            CallStatic(HProbe(), "AddStock", {&ids[i], &counts[i]});
        LogCapture log;
        HDispatch(65, Body().Byte(1).Short(c.id));
        EXPECT_EQ(HStr("Stock"), c.after);
        // Holds for the id 8 that is not stocked as well: using it is ignored without an error.
        EXPECT_EQ(HErrors(log), 0u);
    }
}

// 75: the balance, counter 1, then the message. 60: the player's counter and list bytes; the
// first time the tables are complete outside maps 24, 53 and 25 the versions are saved, map 25
// asked for and the own farm requested, else not.
TEST_F(ScreenHandlerTest, ItemMessagesSetThePlayersValues)
{
    HInstall("ItemMessageHandler");
    HDispatch(75, Body().Int(10).Int(20).String("got"));
    // 75 sets the balance and the counter but leaves the two list bytes at their reset values.
    EXPECT_EQ(HStr("Player"), "balance 10 counter1 20 bytes 0/0");

    // All four lists are empty, leaving 44 for the counter and the bytes -2 and 3. The -2 comes
    // back as 254 below, so the player's bytes are reported unsigned.
    const HWire lists = Body().Byte(0).Byte(0).Int(44).Byte(-2).Byte(3).Byte(0).Byte(0);
    const struct
    {
        const char* name;
        // 0 stands for complete tables and 1 for tables still loading, as the row names say.
        int loadedVersion;
        int mapCode;
        // Whether 60 is expected to open the farm; the box, the observer lines and the queued
        // requests below all follow from it.
        bool opens;
    } cases[] = {
        {"tables still loading", 1, -1, false},
        {"tables complete", 0, -1, true},
        {"tables complete on map 24", 0, 24, false},
        {"tables complete on map 53", 0, 53, false},
        {"tables complete on map 25", 0, 25, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HCall("Reset");
        HInstall("ItemMessageHandler");
        // Both values must be in place before the dispatch, because the choice to open the farm is
        // made while 60 is handled.
        HCall("SetLoadedVersion", c.loadedVersion);
        HCall("SetMapCode", c.mapCode);
        LogCapture log;
        HDispatch(60, lists);
        // The same in all five rows: the player's values are stored whether or not the farm opens.
        EXPECT_EQ(HStr("Player"), "balance 0 counter1 44 bytes 254/3");
        // The stock goes to the farm; opening, the player is sent to the farm map (50) and the
        // own farm asked for (61 with the player's id 0).
        EXPECT_EQ(HStr("Farm"), std::string("owner 0 | seeds [] | produce [] | items [] | goods [] | balances 0/44/0 | cells [] | animals [] | floating [] | ") +
                                    (c.opens ? "box 'Please wait...' []" : "no box"));
        // The order counts: the box is shown first and then switched to mode 1.
        const std::vector<std::string> waiting = {"MessageBox.Show 'Please wait...'", "MessageBox.SetMode 1"};
        EXPECT_EQ(HLines(log), c.opens ? waiting : std::vector<std::string>{});
        // The body of 50 is map 25, a 0, and the saved x and y, each a 16-bit -1 and so two bytes
        // of -1. The body of 61 is the player's id 0 as 32 bits.
        const std::vector<std::string> sent = {"50 [25, 0, -1, -1, -1, -1]", "61 [0, 0, 0, 0]"};
        // Where the farm does not open the queue must be empty, so a request sent too early or on
        // the wrong map fails the row.
        EXPECT_EQ(HQueued(), c.opens ? sent : std::vector<std::string>{});
        // The farm's pictures load with the stock: this test's resources hold none (two error lines).
        EXPECT_EQ(HErrors(log), 2u);
    }
}

// ---- GameScreenMessageHandler ----

TEST_F(ScreenHandlerTest, MainMapMessagesReadTheirBodiesInOrder)
{
    const char* h = "GameScreenMessageHandler";
    // In 51 the byte 30 arrives as score 70, that is 100 minus the byte; the alternative map's 100
    // gives 0. In 58 and 59 the 16-bit value decides what follows: -1 brings a text, and in 59
    // another value brings a 16-bit number instead. 58 goes on with its last two fields either
    // way. 91 reads a count of blocks, each with a 16-bit length: 2 with 9 and 8, then 0, gives
    // [[9, 8], []], while a length of 500 with one byte left fails before the screen is called.
    HRunCases({
        {"51 a character joins", h, -1, 51, Body().Int(7).String("Bo").Byte(2).Short(33).Short(-2).Short(100).Short(200).Byte(3).Byte(30).Short(12),
         {"GameScreen.OnCharacterJoined character 7 'Bo' at 100,200 facing 2 score 70 icon 12 badge 3 items "
          "[{name=null count=0 itemId=33}, {name=null count=0 itemId=-2}]"},
         0},
        {"53", h, -1, 53, Body().Int(7), {"GameScreen.OnCharacterRemoved 7"}, 0},
        {"54 is a move", h, -1, 54, Body().Int(4).Short(5).Short(6).Byte(1), {"GameScreen.OnCharacterMoved 4 5 6 1"}, 0},
        {"55 is a leave", h, -1, 55, Body().Int(4).String("bye"), {"GameScreen.OnCharacterLeft 4 'bye'"}, 0},
        {"57", h, -1, 57, Body().Int(4).Byte(-3), {"GameScreen.OnCmd57 4 -3"}, 0},
        {"58 with c = -1 reads a text", h, -1, 58, Body().Int(1).Int(2).Short(-1).String("t").Int(4).Byte(5), {"GameScreen.OnCmd58 1 2 -1 't' 4 5", "MessageBox.Show 't'"}, 0},
        {"58 with c = 3 reads none", h, -1, 58, Body().Int(1).Int(2).Short(3).Int(4).Byte(5), {"GameScreen.OnCmd58 1 2 3 '' 4 5"}, 0},
        {"59 with c = -1 reads a text and no 16-bit value", h, -1, 59, Body().Int(1).Int(2).Short(-1).String("t"), {"GameScreen.OnCmd59 1 2 -1 't' 0", "MessageBox.Show 't'"}, 0},
        {"59 with c = 5 reads a 16-bit value and no text", h, -1, 59, Body().Int(1).Int(2).Short(5).Short(300), {"GameScreen.OnCmd59 1 2 5 '' 300"}, 0},
        {"60 widens its bytes and closes the box", h, -1, 60, Body().Byte(2).Byte(-1).Byte(7), {"GameScreen.OnCmd60 [-1, 7]", "MessageBox.SetMode 0"}, 0},
        {"78 is empty", h, -1, 78, {}, {}, 0},
        {"82", h, -1, 82, Body().Int(5), {"FishingScreen.OnCastReported 5"}, 0},
        {"84", h, -1, 84, Body().Int(5).Short(6), {"FishingScreen.OnResult 5 6"}, 0},
        {"85", h, -1, 85, Body().Int(5), {"FishingScreen.OnLineFinished 5"}, 0},
        {"86 true reads no text", h, -1, 86, Body().Byte(1), {"FishingScreen.OnFishingAllowed true ''", "MessageBox.SetMode 0"}, 0},
        {"86 false reads a text", h, -1, 86, Body().Byte(0).String("no"), {"FishingScreen.OnFishingAllowed false 'no'", "MessageBox.Show 'no'"}, 0},
        {"87", h, -1, 87, Body().Int(5).Byte(6), {"FishingScreen.OnOtherLine 5 6"}, 0},
        {"88", h, -1, 88, Body().Int(1).Byte(2).Byte(3).Int(4).Short(5), {"FishingScreen.ShowCatchInfo 1 2 3 4 5", "MessageBox.SetMode 0"}, 0},
        {"91", h, -1, 91, Body().Int(1).Short(2).Short(3).Byte(2).Short(2).Byte(9).Byte(8).Short(0), {"FishingScreen.OnBite 1 2 3 [[9, 8], []]"}, 0},
        {"91 with a block beyond the body fails", h, -1, 91, Body().Int(1).Short(2).Short(3).Byte(1).Short(500).Byte(9), {}, 1},
        {"-68", h, -1, -68, Body().Byte(2).Int(9), {"GameScreen.OnCmdM68 2 9", "MessageBox.SetMode 0"}, 0},
        {"-69 offers the other map", h, -1, -69, {}, {"MessageBox.Show 'The other map is open. Go there now?'"}, 0},
        {"58 cut inside is logged and dropped", h, -1, 58, Body().Int(1).Int(2).Short(3).Short(4), {}, 1},
        {"50 reaches it after the dispatcher and is ignored", h, -1, 50, Body().Byte(1).Byte(-1), {"GameScreen.OnEnterMap 1 -1 0 0 []", "MessageBox.Show 'The map could not be entered.'"}, 0},
        {"an unknown code is ignored", h, -1, 120, Body().Int(1), {}, 0},
    });
}

// -69's action asks for map 21 (request 50; no exit saved yet: -1, -1).
TEST_F(ScreenHandlerTest, TheOtherMapsOfferAsksForMap21)
{
    HInstall("GameScreenMessageHandler");
    HDispatch(-69, {});
    // The message itself just puts up the offer; the action's class name shows what is attached to
    // the box.
    EXPECT_EQ(HStr("BoxAction"), "'The other map is open. Go there now?' EnterAltMapAction");
    // Runs the action attached to the box, as accepting the offer would; the request comes from
    // there.
    HCall("RunBoxAction");
    EXPECT_EQ(HQueued(), std::vector<std::string>{"50 [21, 0, -1, -1, -1, -1]"});
}

// ---- ScreenAltMessageHandler ----

TEST_F(ScreenHandlerTest, AlternativeMapMessagesReadTheirBodiesInOrder)
{
    const char* h = "ScreenAltMessageHandler";
    // One character: id 7, "Bo", no items, position 100,200, then 3, 0, 100 and the 16-bit 12.
    // Unlike 51 it has a byte between the 3 and the 100. The last 0 follows the whole list rather
    // than the character: the shortest -65 further down, with no characters, has it too.
    const HWire characters = Body().Byte(1).Int(7).String("Bo").Byte(0).Short(100).Short(200).Byte(3).Byte(0).Byte(100).Short(12).Byte(0);
    // Tile positions are multiplied by 24: in -74 tiles 2,3 become 48,72. The good -65 has two
    // cells (-1, shown as 255, and 4) in rows of 2, so its size is 2x1; two cells cannot fill a
    // row of 6, so that one is refused. The refusal comes after the main map's handler is
    // installed, while a -65 cut inside its cells fails during reading and leaves the old handler
    // in place. Rows that change handlers therefore name the new one even when the screen logs an
    // error.
    HRunCases({
        {"-74 adds a bought item in tiles", h, -1, -74, Body().Short(300).Byte(2).Byte(3), {}, 0, nullptr,
         "not entered | items 300@48,72 mirror 0 | tile set none threshold 0 | paint table none | house -1"},
        // (The image that decodes is kept in the room tests, on the host level's device.)
        {"-73 whose image does not decode keeps nothing", h, -1, -73, Body().Short(5).Int(2).Byte(1).Byte(2), {}, 1, nullptr,
         "not entered | items  | tile set none threshold 0 | paint table none | house -1"},
        {"-73 with more bytes than the body fails", h, -1, -73, Body().Short(5).Int(100000).Byte(1), {}, 1},
        {"-67 with b = 0 reads the tile set id and the house", h, -1, -67, Body().Byte(0).Short(4).Byte(5), {}, 0, nullptr,
         "not entered | items  | tile set 4 no image threshold 0 | paint table none | house 5"},
        {"-67 with b = 1 reads the characters", h, -1, -67, Body().Byte(1).Short(1).Int(9).Byte(2),
         {"MessageBox.SetMode 0", "MessageBox.Show 'Please wait...'", "MessageBox.SetMode 1"}, 0},
        {"-66 for no item removes nothing, logs it and hands back to the map's handler", h, -1, -66, Body().Short(300).Byte(2).Byte(3),
         {"MessageBox.SetMode 0"}, 1, "GameScreenMessageHandler"},
        {"-65 installs the main map's handler before it calls the screen", h, -1, -65,
         HConcat(Body().Byte(1).Int(9).Short(2).Byte(-1).Byte(4).Byte(2).Short(1).Short(300).Byte(1).Byte(2).Byte(2), characters),
         {"MessageBox.SetMode 0"}, 0, "GameScreenMessageHandler",
         "kind 1 owner 9 | size 2x1 | paints 255 4 | items 300@24,48 mirror 2 | tile set none threshold 0 | paint table none | house -1"},
        {"-65 whose cells do not fill rows of its width is refused", h, -1, -65,
         HConcat(Body().Byte(1).Int(9).Short(2).Byte(-1).Byte(4).Byte(6).Short(1).Short(300).Byte(1).Byte(2).Byte(7), characters),
         {}, 1, "GameScreenMessageHandler",
         "not entered | items  | tile set none threshold 0 | paint table none | house -1"},
        {"-65 with more cells than the body fails", h, -1, -65, Body().Byte(1).Int(9).Short(300).Byte(1), {}, 1},
        {"-46", h, -1, -46, Body().Short(3).String("t"), {"MessageBox.SetMode 0", "MessageBox.Show 't'"}, 0, "GameScreenMessageHandler"},
        {"-43 keeps the paint table and opens the paint menu at the player", h, -1, -43, Body().Short(1).String("n").Int(2).Int(3),
         {"MessageBox.SetMode 0"}, 0, nullptr,
         "not entered | items  | tile set none threshold 0 | paint table n:2/3 | house -1"},
        {"51 a character joins", h, -1, 51, Body().Int(7).String("Bo").Byte(0).Short(1).Short(2).Byte(3).Byte(100).Short(12),
         {"GameScreen.OnCharacterJoined character 7 'Bo' at 1,2 facing 2 score 0 icon 12 badge 3 items null"}, 0},
        {"54 is a move", h, -1, 54, Body().Int(4).Short(5).Short(6).Byte(1), {"GameScreen.OnCharacterMoved 4 5 6 1"}, 0},
        {"76 is a move", h, -1, 76, Body().Int(4).Short(5).Short(6).Byte(1), {"GameScreen.OnCharacterMoved 4 5 6 1"}, 0},
        {"55 is a leave", h, -1, 55, Body().Int(4).String("a"), {"GameScreen.OnCharacterLeft 4 'a'"}, 0},
        {"77 is a leave", h, -1, 77, Body().Int(4).String("a"), {"GameScreen.OnCharacterLeft 4 'a'"}, 0},
        {"-46 cut before its text is logged and dropped", h, -1, -46, Body().Short(3).Byte(0), {}, 1},
        {"an unknown code is ignored", h, -1, 60, Body().Byte(1), {}, 0},
    });
}

// -65's entry leaves the main map's handler installed for the messages that follow.
TEST_F(ScreenHandlerTest, TheAlternativeMapsEntryHandsOverToTheMainMapsHandler)
{
    HInstall("ScreenAltMessageHandler");
    // The shortest complete entry: kind 1, owner 9, no cells, width 0, no items, no characters and
    // the closing byte.
    HDispatch(-65, Body().Byte(1).Int(9).Short(0).Byte(0).Short(0).Byte(0).Byte(0));
    EXPECT_EQ(HSubHandler(), "GameScreenMessageHandler");
    // Opened after the entry, so what -65 itself logged does not mix with the lines of 53.
    LogCapture log;
    // Sent without another HInstall: that it reaches the game screen shows the switch holds for
    // the next message and not just for the one that made it.
    HDispatch(53, Body().Int(7));
    EXPECT_EQ(HLines(log), std::vector<std::string>{"GameScreen.OnCharacterRemoved 7"});
}

// -75 opens the keyboard with a rename listener; the entered text goes back as -75 of kind 1
// with the identifier.
TEST_F(ScreenHandlerTest, ARenameRequestOpensTheKeyboardAndRepliesWithKind1)
{
    HInstall("ScreenAltMessageHandler");
    // Four different bytes, so a swapped byte order would show both in the listener's number and
    // in the reply.
    HDispatch(-75, Body().Int(0x01020304));
    // 16909060 is 0x01020304 in decimal: the listener keeps the identifier until the text is
    // entered.
    EXPECT_EQ(HStr("KeyboardListener"), "RenameReplyAction 16909060 open");
    CallStatic(HProbe(), "EnterText", {NewString("Ann")});
    // Kind 1, the 16-bit length 3, the letters of Ann (65, 110, 110), then the identifier's four
    // bytes in the order they came. This is the layout the map request test expects of -75 with
    // kind 1; other kinds leave the identifier out.
    EXPECT_EQ(HQueued(), std::vector<std::string>{"-75 [1, 0, 3, 65, 110, 110, 1, 2, 3, 4]"});
    // The reply puts up no wait or message box of its own.
    EXPECT_EQ(HStr("BoxAction"), "closed");
}
