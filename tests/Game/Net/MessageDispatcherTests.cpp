// The command dispatcher (MessageDispatcher, C#): each command's body read in its order and
// handed on (seen through the observers' log lines), the second-level handler and the last
// resort, bad bodies; the response applier's outcomes and replies; the login sequence and the
// player record against the local game-server peer (tools/gamepeer, in this process); the main
// request builders as (call, frame) checked by the peer. Every wait is on the peer's record or
// the transport's queue.
#include "tests/Game/GameLevelTest.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Support/EncodedImages.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "PlatformDependent/iPhonePlayer/SystemServicesTestHooks.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

using namespace gamepeer;

namespace
{
typedef std::vector<uint8_t> Wire;
const std::string kObserved = "[observed] ";

MonoClass* DProbe() { return ProbeClass("DispatchProbe"); }

std::string DText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string DStr(const char* method) { return DText(CallStatic(DProbe(), method, {})); }
int DInt(const char* method) { return UnboxInt(CallStatic(DProbe(), method, {})); }
void DCall(const char* method) { CallStatic(DProbe(), method, {}); }
void DCall(const char* method, const std::string& argument) { CallStatic(DProbe(), method, {NewString(argument)}); }
void DCall(const char* method, int argument) { CallStatic(DProbe(), method, {&argument}); }

void Dispatch(int command, const Wire& body)
{
    CallStatic(DProbe(), "Dispatch", {&command, NewByteArray(body)});
}

// The observers' lines (without the prefix), leaving out the singletons' GetInstance lines.
std::vector<std::string> ObservedLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const CapturedLog& entry : log.Entries())
    {
        if (entry.message.rfind(kObserved, 0) != 0)
            continue;
        std::string line = entry.message.substr(kObserved.size());
        if (line.size() >= 12 && line.compare(line.size() - 12, 12, ".GetInstance") == 0)
            continue;
        lines.push_back(line);
    }
    return lines;
}

size_t Errors(const LogCapture& log)
{
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

void RunBoxCommand(int index) { CallStatic(DProbe(), "RunBoxCommand", {&index}); }

class MessageDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        DCall("Reset");
    }
    void TearDown() override { DCall("Disconnect"); }
};

Wire Concat(Wire a, const Wire& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}

// ---- The command table ----

// Each body read in its order and handed on: the observers' lines are exactly these, in order;
// `errors` failures logged (a body ending before a 16- or 32-bit field). Single bytes past the
// end read 0; invalid UTF-8 reads as U+FFFD.
// A case whose error lines depend on the program's graphics state.
constexpr size_t kDispatchErrorsNotCounted = static_cast<size_t>(-1);

TEST_F(MessageDispatcherTest, EachCommandReadsItsBodyInOrderAndHandsTheValuesOn)
{
    const Wire character = Body().Int(7).String("Bo").Byte(1).Short(33).Short(100).Short(200).Byte(3);
    const struct
    {
        const char* name;
        int command;
        Wire body;
        const char* handler;
        std::vector<std::string> lines;
        size_t errors;
        // A map entry's rows: the map already shown (with its tile sheet), which 50 keeps
        // instead of loading it from packs this level lacks; -1 none.
        int shownMap = -1;
    } cases[] = {
        {"-38 holding only -1", -38, Body().Short(-1), "", {"GameScreen.OnCmdM38 -1 0", "MessageBox.SetMode 0"}, 0},
        {"-38 with its value", -38, Body().Short(4).Int(70000), "", {"GameScreen.OnCmdM38 4 70000", "MessageBox.SetMode 0"}, 0},
        {"-24 with -1 reads only the text", -24, Body().Short(-1).String("hi"), "", {"GameScreen.OnCmdM24 -1 0 0 'hi'", "MessageBox.Show 'hi'"}, 0},
        {"-24 with its two values", -24, Body().Short(2).Int(9).Byte(-3).String("hi"), "", {"GameScreen.OnCmdM24 2 9 -3 'hi'", "MessageBox.Show 'hi'"}, 0},
        {"-78 with n = 0 calls nothing", -78, Body().Byte(1).Int(5).Byte(2).String("t").Short(0), "", {}, 0},
        {"-78 mode 1 has second texts", -78, Body().Byte(1).Int(5).Byte(2).String("t").Short(1).Short(7).String("a").String("b"), "",
         {"GameScreen.ShowChoiceList 1 2 't' [7] 5 ['a'] ['b']"}, 0},
        {"-78 mode 0 has none", -78, Body().Byte(0).Int(5).Byte(2).String("t").Short(2).Short(7).String("a").Short(8).String("b"), "",
         {"GameScreen.ShowChoiceList 0 2 't' [7, 8] 5 ['a', 'b'] null"}, 0},
        {"-49 with n = 0 passes a null array", -49, Body().Byte(3).String("t").Short(0), "", {"GameScreen.ShowChoiceList 0 3 't' null -1 null null"}, 0},
        {"-49 with numbers", -49, Body().Byte(3).String("t").Short(2).Short(-1).Short(300), "",
         {"GameScreen.ShowChoiceList 0 3 't' [-1, 300] -1 null null"}, 0},
        {"-84 with id 2 reads nothing more", -84, Body().Byte(1).Byte(2).Short(5).Int(1), "", {}, 0},
        {"-84 with id 5 reads nothing more", -84, Body().Byte(0).Byte(5), "", {}, 0},
        {"-84 placement of kind 2, mode 0", -84, Body().Byte(0).Byte(9).Byte(0).Byte(7).Short(300).Byte(2).Byte(1).Short(11).Short(12).Int(99), "",
         {"GameScreen.OnPlaceSprite {framesA=[11] framesB=[12] definitionId=9 shortA=300 value=7 extra=0 posA=0 posB=0 valueCopy=7 count=0 index=0 number=99 mode=0 kind=2}"}, 0},
        {"-84 placement of kind 1, mode 1", -84, Body().Byte(0).Byte(9).Byte(1).Byte(7).Short(300).Byte(1).Short(4).Short(5).Short(6), "",
         {"GameScreen.OnPlaceSprite {framesA=null framesB=null definitionId=9 shortA=300 value=7 extra=4 posA=5 posB=6 valueCopy=7 count=0 index=0 number=0 mode=1 kind=1}"}, 0},
        // The list screen's own cases: ScrollListTests. A whole record is shown without an error
        // (the probe's font 0 has a fixed line height); a short one logs the one error.
        {"-81 with exactly two '-' is cached and shown from the cache", -81, Body().String("2026-12-19").String("t").Int(9).Byte(0).Byte(0).Short(0).Byte(0), "",
         {"MessageBox.SetMode 0", "MessageBox.SetMode 0"}, 0},
        {"-81 with three '-' is shown", -81, Body().String("a-b-c-d").String("t").Int(9).Byte(0).Byte(0).Short(0).Byte(0), "", {"MessageBox.SetMode 0"}, 0},
        {"-81 with a record too short is logged", -81, Concat(Body().String("a-b-c-d"), {1, 2}), "", {"MessageBox.SetMode 0"}, 1},
        // The shop's own cases (its rows, what it is opened over): ShopTests. This level has no
        // resource packs: the shop's row icon is the one error line of a shown list.
        {"-23 of zero bytes is an empty list", -23, {}, "", {"MessageBox.SetMode 0"}, 1},
        {"-23 of two rows", -23, Body().String("a").String("b").String("c").String("d").String("e").String("f"), "", {"MessageBox.SetMode 0"}, 1},
        {"-23 ending inside a row is not applied", -23, Body().String("a").String("b").String("c").String("d"), "", {}, 1},
        {"34 with -1 shows nothing", 34, Body().Int(-1).String("x"), "", {}, 0},
        {"-22 with 1..7", -22, Body().Int(5).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(6).Byte(7), "",
         {"GameScreen.OnCmdM22 5 {b0=3 b1=4 b2=6 b3=7 b4=5 b5=2 b6=1}", "MessageBox.SetMode 0"}, 0},
        {"-21 sets the identifier and the name", -21, Body().Int(4).String("Cyrano de B").String("hey"), "",
         {"GameScreen.OnCmdM21 character 4 'Cyrano de B' at 0,0 facing 2 score 0 icon -1 badge -1 items null 'hey'"}, 0},
        {"-19", -19, Body().Int(4).String("Cy").Byte(1).String("hey"), "",
         {"GameScreen.OnCmdM19 character 4 'Cy' at 0,0 facing 2 score 0 icon -1 badge -1 items null true 'hey'", "MessageBox.Show 'hey'"}, 0},
        {"50 while the data handler is installed goes straight to it (which ignores it)", 50, Body().Byte(1).Byte(2).Short(3), "DataRecordHandler",
         {}, 0},
        {"50 with b2 = -1 passes (0, 0) and an empty list", 50, Body().Byte(4).Byte(-1).Byte(9), "ItemMessageHandler",
         {"GameScreen.OnEnterMap 4 -1 0 0 []", "MessageBox.Show 'The map could not be entered.'"}, 0},
        {"50 with b2 = -2 likewise", 50, Body().Byte(4).Byte(-2), "ScreenAltMessageHandler",
         {"GameScreen.OnEnterMap 4 -2 0 0 []", "MessageBox.SetMode 0"}, 0, 4},
        {"50 with a character and an object", 50,
         Concat(Concat(Body().Byte(1).Byte(2).Short(30).Short(40).Byte(1), character),
                Body().Byte(0).Byte(30).Short(12).Byte(1).Byte(1).Short(2).Int(3).Short(4).Short(5)),
         "GameScreenMessageHandler",
         {"GameScreen.OnEnterMap 1 2 30 40 [character 7 'Bo' at 100,200 facing 0 score 70 icon 12 badge 3 items [{name=null count=0 itemId=33}], "
          "{number=2 targetX=0 targetY=0 value=3 verticalSpeed=0 bob=0 flag=1 motion=0 x=4 y=5 kind=5 height=0}]", "MessageBox.SetMode 0"}, 0, 1},
        {"50 with two objects and no characters", 50,
         Body().Byte(1).Byte(2).Short(30).Short(40).Byte(0).Byte(2).Byte(-1).Short(300).Int(-5).Short(-4).Short(7).Byte(0).Short(2).Int(70000).Short(1).Short(2),
         "GameScreenMessageHandler",
         {"GameScreen.OnEnterMap 1 2 30 40 [{number=300 targetX=0 targetY=0 value=-5 verticalSpeed=0 bob=0 flag=-1 motion=0 x=-4 y=7 kind=5 height=0}, "
          "{number=2 targetX=0 targetY=0 value=70000 verticalSpeed=0 bob=0 flag=0 motion=0 x=1 y=2 kind=5 height=0}]", "MessageBox.SetMode 0"}, 0, 1},
        {"50 whose list fails part-way passes an empty list", 50, Body().Byte(1).Byte(2).Short(30).Short(40).Byte(1).Int(7), "GameScreenMessageHandler",
         {"GameScreen.OnEnterMap 1 2 30 40 []", "MessageBox.SetMode 0"}, 1, 1},
        {"-4 with a sub-handler goes to it unread", -4, Body().Int(1).Byte(0).Byte(0), "RecordingHandler", {"RecordingHandler.Handle -4 '6 bytes left'"}, 0},
        {"-5 with a sub-handler goes to it unread", -5, Body().String("hello"), "RecordingHandler", {"RecordingHandler.Handle -5 '7 bytes left'"}, 0},
        {"-5 without a sub-handler is a notice", -5, Body().String("hello"), "", {"MessageBox.Show 'hello'"}, 0},
        {"-10 ending after its text", -10, Body().String("bye"), "", {"MessageBox.Show 'bye'"}, 0},
        {"an unknown command without a sub-handler is dropped", -95, Body().Int(1), "", {}, 0},
        {"an unknown command reaches the sub-handler unread", 120, {1, 2}, "RecordingHandler", {"RecordingHandler.Handle 120 '2 bytes left'"}, 0},
        {"a body ending before a 16-bit field still reaches step 2", -82, Body().Int(1).Byte(2), "GameScreenMessageHandler",
         {}, 1},
        {"a body ending before a 32-bit field", -36, {0, 0, 1}, "", {}, 1},
        {"a single byte past the end reads 0", -70, Body().Int(5), "", {"GameScreen.OnCmdM70 5 0"}, 0},
        {"invalid UTF-8 reads as U+FFFD", -9, Body().String("\xC3\x28"), "", {"MessageBox.Show '\xEF\xBF\xBD('"}, 0},
        {"-54 goes on to step 2 after its work", -54, Body().String("t").String("s").String("r"), "ItemMessageHandler",
         {"MessageBox.ShowWithOptions 't'"}, 0},
        // The room's transfer view opens (the room tests check it); whether the grid screen's
        // pictures and textures can be made here depends on what ran before in this program, so
        // its error lines are not counted.
        {"-87", -87, Body().Short(1).Short(3).Byte(2).String("a").Int(9).Byte(-1).Short(0), "",
         {}, kDispatchErrorsNotCounted},
        {"-85", -85, Body().Int(6).Byte(1).Byte(2).Short(3).Short(4), "", {"GameScreen.OnCmdM85 6 [{kind=2 x=3 y=4}]"}, 0},
        {"-83", -83, Body().Byte(1).Short(3).String("m").Short(4), "",
         {"GameScreen.OnCmdM83 [{selectable=1 value=0 label='m' enabled=1 number=4 secondNumber=3}]"}, 0},
        {"-77", -77, Body().Int(1).Byte(2).String("t").Byte(2).String("u").String("v"), "", {"GameScreen.OnCmdM77 1 2 't' ['u', 'v']", "MessageBox.ShowWithOptions 't'"}, 0},
        {"-47", -47, Body().Short(1).Short(3).Byte(2).String("a"), "", {"GameScreen.OnCmdM47 [{name='a' count=2 itemId=3}]"}, 0},
        {"89 adds", 89, Body().Byte(0).Byte(1).Short(2).Int(3).Int(4).Short(5).Short(6), "", {"GameScreen.OnCmd89Add 1 4 2 3 5 6"}, 0},
        {"89 removes", 89, Body().Byte(1).Int(7).Int(8), "", {"GameScreen.OnCmd89Remove 7 8"}, 0},
        {"-64 hands the wheel its outcome (no stand-in: SpinWheelTests)", -64, Body().Int(9).Short(3).Byte(3).Byte(1).Short(5).Byte(-1).Byte(2).Int(8).Byte(7), "", {}, 0},
        {"-93 with count 0 reads no lists", -93, Body().Byte(1).Byte(2).Short(0).Byte(3).Short(2).Byte(9).Byte(8).Byte(0).Short(0).Short(0).Byte(5), "",
         {"GameScreen.OnEnterArea [9, 8] 1 2 3 null null null null"}, 0},
        {"-93 with its lists", -93,
         Body().Byte(1).Byte(2).Short(0).Byte(3).Short(0).Byte(1).Short(6).Short(0).Short(1).Byte(1).Byte(1).Short(2).Byte(3).Short(4).Short(5).Byte(1).Byte(6).Byte(7)
             .Byte(1).Byte(8).Byte(9).Byte(10).Byte(11), "",
         {"GameScreen.OnEnterArea [] 1 2 3 null [6] [{slots=[{X=6 Y=7 Value=0 Kind=-1}] a=1 b=2 c=3 d=4 e=5}] "
          "[{visible=true kind=9 placementValue=0 entryId=0 transform=0 iconMode=false originX=0 originY=0 a=8 active=1 targetX=0 targetY=0 tileValue=0 x=10 y=11 kind=0 height=0}]"}, 0},
        {"-52 (the login form's server text: below)", -52, Body().String("t").Int(1), "", {}, 0},
        {"-63 starts the weather (no stand-in: EffectBurstTests)", -63, Body().Byte(4), "", {}, 0},
        {"-97 too short for a template is logged", -97, {1, 2, 3}, "", {}, 1},
        // Done: the selected row of the lists -87 left moves, the view is shown again (errors as
        // for -87) and the message box closes.
        {"-89", -89, Body().Byte(1).String("x"), "", {"MessageBox.SetMode 0"}, kDispatchErrorsNotCounted},
        {"-88", -88, {}, "", {}, 0},
        {"-51 and -50 finish the message", -51, {}, "RecordingHandler", {}, 0},
        {"-35 refused reaches the appearance screen (its tests: TwoPageAppearanceTests)", -35, Body().Byte(0), "", {"MessageBox.SetMode 0", "MessageBox.Show '" "Your look could not be saved. Please choose again.'"}, 0},
        {"-6 (the conversation screen: below)", -6, Body().Int(2).String("b").String("c"), "", {}, 0},
        {"-96 (the hub screen: below)", -96, {}, "", {"MessageBox.SetMode 0"}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DCall("Reset");
        DCall("Install", std::string(c.handler));
        if (c.shownMap >= 0)
            DCall("ShowMap", c.shownMap);
        LogCapture log;
        Dispatch(c.command, c.body);
        EXPECT_EQ(ObservedLines(log), c.lines);
        if (c.errors != kDispatchErrorsNotCounted)
        {
            EXPECT_EQ(Errors(log), c.errors);
        }
    }
    // -42's list replaces the data cache's received list.
    DCall("Reset");
    Dispatch(-42, Body().Byte(1).Short(3).String("a").String("b").String("c").String("d").String("e").Byte(1).Byte(1).Byte(2).Byte(3).Byte(9));
    EXPECT_EQ(DStr("ReceivedList"), "[{t0='a' t1='b' t2='c' t3='d' t4='e' slots=[{X=2 Y=3 Value=1 Kind=-1}] id=3 flag=9}]");
    // -21 adds the request tab after the system tab, unread, with the sender's line; -6 adds the
    // sender's tab, unread, with the name, the separator and the text; each counts as unread.
    DCall("Reset");
    Dispatch(-21, Body().Int(4).String("Cyrano de B").String("hey"));
    EXPECT_EQ(DStr("Conversations"), "unread 1 | System -1 read [] | Requests -2 unread ['Cyrano de Bhey']");
    DCall("Reset");
    Dispatch(-6, Body().Int(2).String("b").String("c"));
    Dispatch(-6, Body().Int(2).String("b").String("d"));
    EXPECT_EQ(DStr("Conversations"), "unread 2 | System -1 read [] | b 2 unread ['b: c', 'b: d']");
    // -52 hands its text to the login form, which keeps it.
    DCall("Reset");
    Dispatch(-52, Body().String("t").Int(1));
    EXPECT_EQ(DStr("LoginServerText"), "t");
}

// The player record (-4) without a sub-handler: the settings' player (the name from the login
// form's first field), the layout box from its seven bytes, the two menus and the option flag,
// client mode 1; then the login is accepted: the data handler installed, -11 and -70 queued.

// -96 reports the player's position (54) before it shows the hub and clears its pending object.
TEST_F(MessageDispatcherTest, TheHubMessageReportsThePlayersPosition)
{
    DCall("Reset");
    DCall("Install", std::string(""));
    int mode = 9, id = 7, x = 100, y = 60;
    CallStatic(ProbeClass("ScreenRequests"), "Install", {&mode});
    CallStatic(ProbeClass("ScreenRequests"), "PlacePlayer", {&id, &x, &y});
    DCall("SetHubPending");
    Dispatch(-96, {});
    EXPECT_EQ(StringArray(CallStatic(ProbeClass("ScreenRequests"), "Sent", {})), std::vector<std::string>{"54(00 64 00 3C 02)"});
    EXPECT_EQ(DStr("Hub"), "current, nothing pending");
    CallStatic(ProbeClass("ScreenRequests"), "Remove", {});
}

TEST_F(MessageDispatcherTest, ThePlayerRecordFillsThePlayerTheLayoutBoxAndTheMenus)
{
    PlayerRecord record;
    record.id = 4242;
    record.items = {{0x0102, 3, "hat"}, {-2, -1, "coat"}};
    record.calmness = 7;
    for (int i = 0; i < 7; ++i)
        record.box[i] = static_cast<int8_t>(10 + i);
    record.balance = 1234567;
    record.counter2 = -9;
    record.badgeFrame = 5;
    record.iconId = 300;
    record.menuA = {{"first", 11, 0, 0}};
    record.menuB = {{"second", 21, 22, 6}, {"third", 31, 32, -7}};
    record.optionFlag = true;
    DCall("SetLoginName", "Mira Lee");
    LogCapture log;
    Dispatch(kPlayerRecordCommand, PlayerRecordBody(record));
    EXPECT_EQ(Errors(log), 0u);
    EXPECT_EQ(DStr("Player"), "id 4242 'Mira Lee' balance 1234567 counter2 -9 calmness 7 badge 5 icon 300 items "
                             "[{name='hat' count=3 itemId=258}, {name='coat' count=-1 itemId=-2}]");
    EXPECT_EQ(DStr("LayoutBox"), "{b0=10 b1=11 b2=12 b3=13 b4=14 b5=15 b6=16}");
    EXPECT_EQ(DStr("Menus"), "[{selectable=1 value=0 label='first' enabled=1 number=11 secondNumber=0}] "
                            "[{selectable=1 value=6 label='second' enabled=1 number=21 secondNumber=22}, "
                            "{selectable=1 value=-7 label='third' enabled=1 number=31 secondNumber=32}] option true");
    EXPECT_EQ(DInt("ClientMode"), 1);
    EXPECT_EQ(DStr("SubHandler"), "DataRecordHandler");
}

// Values read before a failure stay: a record that ends after its balance leaves the player
// with its identifier, items and balance, the box's first two bytes, and logs the failure.
TEST_F(MessageDispatcherTest, APlayerRecordEndingEarlyKeepsWhatWasRead)
{
    PlayerRecord record;
    record.id = 9;
    record.items = {{5, 0, ""}};
    record.box[6] = 1;
    record.box[5] = 2;
    record.balance = 77;
    Wire body = PlayerRecordBody(record);
    body.resize(4 + 1 + 2 + 1 + 1 + 1 + 4 + 2);   // up to the balance and two of the box's five bytes
    DCall("SetLoginName", "ann");
    LogCapture log;
    Dispatch(kPlayerRecordCommand, body);
    EXPECT_EQ(Errors(log), 1u) << "counters[2] runs past the end";
    EXPECT_EQ(DStr("Player"), "id 9 'ann' balance 77 counter2 0 calmness 0 badge -1 icon -1 items [{name=null count=0 itemId=5}]");
    EXPECT_EQ(DStr("LayoutBox"), "{b0=0 b1=0 b2=0 b3=0 b4=0 b5=2 b6=1}");
    EXPECT_EQ(DStr("SubHandler"), "") << "the login was not accepted";
}

// ---- The response applier ----

// The first failure offers a retry (and the back command), every later one is a plain notice.
TEST_F(MessageDispatcherTest, TwoConnectFailuresShowTheRetryNoticeThenThePlainOne)
{
    DCall("ConnectionFailed");
    const std::string first = DStr("Box");
    EXPECT_NE(first.find("shown mode 0 'The game server cannot be reached.' | "), std::string::npos) << first;
    EXPECT_NE(first.find("/RetryConnectAction/-"), std::string::npos) << first;
    EXPECT_NE(first.find("/-1/-/-"), std::string::npos) << "the back command\n" << first;
    {
        LogCapture log;
        // The retry logs in again from the server list (its command 0): the logging-in box.
        RunBoxCommand(0);
        EXPECT_EQ(ObservedLines(log), std::vector<std::string> {"MessageBox.Show 'Logging in...'"});
    }
    DCall("ConnectionFailed");
    const std::string second = DStr("Box");
    EXPECT_NE(second.find("shown mode 0 'The game server still cannot be reached. Please try again later.' | "), std::string::npos) << second;
    EXPECT_NE(second.find("/CommandAction/-"), std::string::npos) << second;
    EXPECT_EQ(second.find(" | ", second.find(" | ") + 3), std::string::npos) << "one command only\n" << second;
    DCall("ConnectionFailed");
    EXPECT_EQ(DStr("Box"), second);
}

// -1: a state message installs a handler and asks for what it needs only while a handler is
// installed; the state is stored in every case; a state while the stored state is 9 clears the
// link offer.
TEST_F(MessageDispatcherTest, StateMessagesSwitchTheHandlerOnlyWithOneInstalled)
{
    const struct
    {
        const char* name;
        const char* handler;
        int before;
        int linkBefore;
        int state;
        std::vector<std::string> lines;
        const char* handlerAfter;
        int linkAfter;
        int sent;
    } cases[] = {
        {"10 without a sub-handler only stores it", "", 8, 1, 10, {}, "", 1, 0},
        {"5 stores 5 and does nothing else", "DataRecordHandler", 8, 1, 5, {}, "DataRecordHandler", 1, 0},
        {"9 while 9 clears the link offer and enters the selected place's map", "GameScreenMessageHandler", 9, 1, 9,
         {"GameScreen.ShowOverview", "MessageBox.Show 'Please wait...'", "MessageBox.SetMode 1"}, "GameScreenMessageHandler", 0, 1},
        {"9 while 9 without a sub-handler clears it too", "", 9, 1, 9, {}, "", 0, 0},
        {"9 after 3 asks for the last list's map", "AreaMessageHandler", 3, 1, 9,
         {"MessageBox.Show 'Please wait...'", "MessageBox.SetMode 1"}, "GameScreenMessageHandler", 1, 1},
        {"3 installs the area handler and answers the facility (61 with 0: none pending)", "DataRecordHandler", 9, 0, 3, {"GameScreen.OnAreaState"},
         "AreaMessageHandler", 0, 1},
        // The overview closes the box for the appearance screen (the look is not chosen), then the state closes it too.
        {"8 without a pending map", "AreaMessageHandler", 9, 0, 8, {"GameScreen.LoadOverviewGrid", "MessageBox.SetMode 0", "MessageBox.SetMode 0"},
         "DataRecordHandler", 0, 0},
        {"10 before the tables asks for them", "DataRecordHandler", 9, 0, 10, {}, "ItemMessageHandler", 0, 1},
        {"11", "DataRecordHandler", 9, 0, 11, {"MessageBox.Show 'Please wait...'", "MessageBox.SetMode 1"},
         "ScreenAltMessageHandler", 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DCall("Reset");
        DCall("Install", std::string(c.handler));
        DCall("SetGameMode", c.before);
        if (c.linkBefore)
            Dispatch(-7, Body().String("t").String("https://example.org/"));
        ASSERT_EQ(DInt("LinkOffered"), c.linkBefore);
        LogCapture log;
        Dispatch(-1, Body().Byte(c.state));
        EXPECT_EQ(ObservedLines(log), c.lines);
        EXPECT_EQ(DInt("GameMode"), c.state);
        EXPECT_EQ(DStr("SubHandler"), c.handlerAfter);
        EXPECT_EQ(DInt("LinkOffered"), c.linkAfter);
        EXPECT_EQ(DInt("SendQueued"), c.sent);
        EXPECT_TRUE(log.Contains("Client state " + std::to_string(c.state))) << "the applier's line";
    }
}

// Client state 8 entering map 57 in the newcomer lessons starts the fourth lesson for the screen
// to return to: its first step is shown (a page, the step counted), so closing the grid there goes
// on with the second step (two steps of two pages). Outside the lessons no guide is made.
TEST_F(MessageDispatcherTest, TheDataStateStartsTheFourthLessonOnMap57)
{
    const struct
    {
        const char* name;
        int lessons;
        const char* guide;
    } cases[] = {
        {"in the lessons", 1, "guide owner return target step 1 pages 2 active True"},
        {"outside the lessons", 0, "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DCall("Reset");
        DCall("Install", std::string("AreaMessageHandler"));
        DCall("SetLessonEntry", c.lessons);
        Dispatch(-1, Body().Byte(8));
        EXPECT_EQ(DInt("GameMode"), 8);
        EXPECT_EQ(DStr("LessonGuide"), c.guide);
    }
}

// -33 with amount 0 changes nothing; kind 1 adds to the balance, kind 2 to the second counter,
// each with a floating text; -30 with send false only closes the box.
TEST_F(MessageDispatcherTest, RewardsAndSmsOrders)
{
    const struct
    {
        const char* name;
        int amount;
        int kind;
        const char* player;
        int floating;
    } rewards[] = {
        {"amount 0, kind 1", 0, 1, "balance 100 counter2 0", 0},
        {"kind 1", 5, 1, "balance 105 counter2 0", 1},
        {"kind 2", -5, 2, "balance 100 counter2 -5", 1},
        {"another kind", 5, 3, "balance 100 counter2 0", 1},
    };
    for (const auto& c : rewards)
    {
        SCOPED_TRACE(c.name);
        DCall("Reset");
        DCall("SetPlayerBalance", 100);
        Dispatch(-33, Body().Int(c.amount).Byte(c.kind));
        EXPECT_NE(DStr("Player").find(c.player), std::string::npos) << DStr("Player");
        EXPECT_EQ(DInt("FloatingTexts"), c.floating);
    }

    DCall("Reset");
    Dispatch(-5, Body().String("up"));
    ASSERT_EQ(DStr("Box").rfind("shown", 0), 0u);
    LogCapture log;
    Dispatch(-30, Body().String("body").Byte(0).String("pre").String("123"));
    EXPECT_EQ(DStr("Box").rfind("closed mode 0", 0), 0u) << DStr("Box");
    EXPECT_EQ(ObservedLines(log), std::vector<std::string> {"MessageBox.SetMode 0"});
    EXPECT_EQ(Errors(log), 0u);
}

// -10: a logout flag after the text binds the logout to the OK command; ending after the text
// passes false (a plain OK).
TEST_F(MessageDispatcherTest, InfoWithAndWithoutTheLogoutFlag)
{
    Dispatch(-10, Body().String("bye"));
    EXPECT_NE(DStr("Box").find("/CommandAction/-"), std::string::npos) << DStr("Box");
    Dispatch(-10, Body().String("bye").Byte(1));
    EXPECT_NE(DStr("Box").find("/LogoutAction/-"), std::string::npos) << DStr("Box");
}

// -7: the box in mode 0 with the open command and a second command (id -1, the main screen's
// listener), and the link offer set. The open command hands only web addresses to the engine's
// OpenURL; any other scheme is refused with a line and opens nothing.
TEST_F(MessageDispatcherTest, ALinkOfferOpensOnlyWebAddresses)
{
    const struct
    {
        const char* url;
        bool opened;
    } cases[] = {
        {"https://example.org/page", true},
        {"HTTP://example.org/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        DCall("Reset");
        ClearOpenedURLsForTests();
        Dispatch(-7, Body().String("Visit").String(c.url));
        const std::string box = DStr("Box");
        EXPECT_EQ(box.rfind("shown mode 0 'Visit' | Open/0/OpenLinkAction/- | Later/-1/-/GameScreen", 0), 0u) << box;
        EXPECT_EQ(DInt("LinkOffered"), 1);
        LogCapture log;
        RunBoxCommand(0);
        EXPECT_EQ(GetOpenedURLsForTests(), c.opened ? std::vector<std::string> {c.url} : std::vector<std::string> {});
        EXPECT_EQ(log.Contains("Link refused"), !c.opened);
    }
}

// A loss shows the text at once while the login form (or the address screen) is current; else
// ConnectionLostAction runs on a later frame: zoom values 100.0 (before the game screen's reset,
// whose login map sets the zoom again), the game screen's pause reset,
// the text, command 0 to the address screen. The state is 8 in both, the chat closed, the
// resumed-offline flag written to the trail and cleared.
TEST_F(MessageDispatcherTest, ALossShowsTheTextAtOnceOnTheLoginFormElseOnALaterFrame)
{
    const struct
    {
        const char* current;
        bool queued;
    } cases[] = {{"login", false}, {"address", false}, {"game", true}, {"", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        DCall("Reset");
        DCall("SetGameMode", 9);
        DCall("SetResumedOffline", 1);
        DCall("SetCurrent", std::string(c.current));
        DCall("ConnectionLost");
        EXPECT_EQ(DInt("GameMode"), 8);
        EXPECT_EQ(DInt("ChatOpen"), 0);
        EXPECT_EQ(DInt("ResumedOffline"), 0);
        EXPECT_NE(DStr("Diagnostic").find("resumed offline 1"), std::string::npos) << DStr("Diagnostic");
        const std::string lostText = "'The connection to the game server was lost.'";
        EXPECT_EQ(DInt("Queued"), c.queued ? 1 : 0);
        if (!c.queued)
        {
            EXPECT_NE(DStr("Box").find("shown mode 0 " + lostText), std::string::npos) << DStr("Box");
            continue;
        }
        EXPECT_EQ(DStr("Box").rfind("closed", 0), 0u) << "nothing shown in this frame\n" << DStr("Box");
        LogCapture log;
        EXPECT_EQ(DStr("RunQueued"), "ConnectionLostAction");
        // The text, then the server list's command 0: logging in again.
        EXPECT_EQ(ObservedLines(log), (std::vector<std::string> {"GameScreen.ResumeAfterPause", "MessageBox.Show " + lostText, "MessageBox.Show 'Logging in...'"}));
        EXPECT_FLOAT_EQ(*static_cast<float*>(mono_object_unbox(CallStatic(DProbe(), "CameraZoomAtReset", {}))), 100.0f);
        EXPECT_NE(DStr("Box").find("shown mode 0 'Logging in...'"), std::string::npos) << DStr("Box");
    }
}

// ---- The login and the builders against the peer ----

// The controller's connection start: after E5 00 00 the login sequence -1 (game mode 8), -17
// (provider, 10000, the client text, 10000, the screen's width and height, true, display scale
// - 1), -79 (the agent), -86 (2, the device variant, the device identifier); the peer's -4
// fills the player; then -11 (empty) and -70 with the player's id. The device identifier is in
// no log line.
TEST_F(MessageDispatcherTest, LoginWithThePeer)
{
    for (int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        DCall("Reset");
        PlayerRecord record;
        record.id = 0x01020304;
        record.items = {{12, 1, "cap"}};
        record.balance = 50;
        Options options;
        options.rules.push_back(AnswerLoginWith(record));
        Peer peer(options);
        ASSERT_TRUE(peer.Start());
        DCall("SetLoginName", "Mira");
        LogCapture log;
        int port = peer.Port();
        CallStatic(DProbe(), "StartConnection", {&port, &scale});
        for (int i = 0; i < 2; ++i)
        {
            int one = 1, wait = 20000;
            ASSERT_TRUE(*static_cast<bool*>(mono_object_unbox(CallStatic(DProbe(), "WaitIncoming", {&one, &wait}))));
            DCall("Pump");
        }
        ASSERT_TRUE(peer.WaitForFrames(7));
        const std::string device = DStr("DeviceIdentifier");
        const std::vector<Frame> expected = {
            {kKeyCommand, {}},
            {-1, {8}},
            {-17, Body().Byte(0).Int(10000).String("mirel-game").Int(10000).Int(960).Int(640).Byte(1).Byte(scale - 1)},
            {-79, Body().String("Agent")},
            {-86, Body().Byte(2).Byte(0).String(device)},
            {-11, {}},
            {-70, Body().Int(0x01020304)},
        };
        EXPECT_EQ(peer.Snapshot().FramesOf(1), expected);
        EXPECT_EQ(DStr("Player"), "id 16909060 'Mira' balance 50 counter2 0 calmness 0 badge -1 icon -1 items [{name='cap' count=1 itemId=12}]");
        EXPECT_EQ(DStr("SubHandler"), "DataRecordHandler");
        EXPECT_EQ(DStr("LoginText"), "Channel 0 / Agent");
        EXPECT_TRUE(log.Contains("Game server 'Game server' at 127.0.0.1:" + std::to_string(port)));
        if (!device.empty())
        {
            EXPECT_EQ(log.CountContaining(device), 0u) << "the device identifier is never logged";
        }
        DCall("Disconnect");
    }
}

// (call, frame): each builder's command and body as the peer decodes them, in the order sent;
// the unguarded builders hand a missing text's failure to their caller and send nothing; a
// guarded one logs it and sends the fields before it. No log line holds the texts of -2.
TEST_F(MessageDispatcherTest, TheMainBuildersWriteTheirFieldsInOrder)
{
    const struct
    {
        const char* call;
        Frame frame;
        size_t errors;
    } cases[] = {
        {"M92(-1)", {-92, {}}, 0},
        {"M92(0)", {-92, {0}}, 0},
        {"M55(3,null)", {-55, {3, 0, 0}}, 0},
        {"M55(3,ab)", {-55, {3, 0, 2, 'a', 'b'}}, 0},
        {"M35(no items)", {-35, {0, 0}}, 0},
        {"M35(two items)", {-35, {5, 2, 0x01, 0x02, 0xFF, 0xFE}}, 0},
        {"M1(9)", {-1, {9}}, 0},
        {"18(1,2,hi)", {18, {1, 2, 0, 2, 'h', 'i'}}, 0},
        {"57(text,recipient)", {57, {0, 1, 't', 0, 1, 'r'}}, 0},
        {"M2(name,secret,extra)", {-2, Body().String("name-text").String("secret-text").String("extra-text")}, 0},
        {"M36(-2,7)", {-36, {0xFF, 0xFE, 7}}, 0},
        {"M81(1,2,770,4)", {-81, {0, 0, 0, 1, 2, 0x03, 0x02, 4}}, 0},
        {"M83(5,6)", {-83, {0, 5, 0, 0, 0, 6}}, 0},
        {"M88(x,3)", {-88, {3, 0, 1, 'x'}}, 0},
        {"M88Variant2(a,b)", {-88, {1, 0, 1, 'a', 0, 1, 'b'}}, 0},
        {"M89(1,2,3)", {-89, {1, 0, 2, 0, 3}}, 0},
        {"M95(9)", {-95, {4, 6, 0, 9}}, 0},
        {"M97(300)", {-97, {0x01, 0x2C}}, 0},
        {"M30(a,b,c)", {-30, {0, 1, 'a', 0, 1, 'b', 0, 1, 'c'}}, 0},
        {"M30Variant2(t)", {-30, {0, 1, 't'}}, 0},
        {"M60(1,2,null)", {-60, {0, 0, 0, 1, 2}}, 1},
        {"M23()", {-23, {}}, 0},
        {"19(1,2,0x01020304)", {19, {1, 2, 1, 2, 3, 4}}, 0},
        {"20(3,4)", {20, {3, 4}}, 0},
        {"34(0x0A0B0C0D)", {34, {0x0A, 0x0B, 0x0C, 0x0D}}, 0},
        {"61(7)", {61, {7}}, 0},
        {"M6(258,z)", {-6, {0, 0, 1, 2, 0, 1, 'z'}}, 0},
        {"M47(5)", {-47, {0, 0, 0, 5}}, 0},
        {"M48(513,9)", {-48, {2, 1, 9}}, 0},
        {"M49(3)", {-49, {3}}, 0},
        {"M52(6)", {-52, {0, 0, 0, 6}}, 0},
        {"M53(-1)", {-53, {0xFF}}, 0},
        {"M59(7,8,9)", {-59, {0, 0, 0, 7, 8, 9}}, 0},
        {"M61(256)", {-61, {0, 0, 1, 0}}, 0},
        {"M56(a,b,c)", {-56, {0, 1, 'a', 0, 1, 'b', 0, 1, 'c'}}, 0},
        {"M62(a,b)", {-62, {0, 1, 'a', 0, 1, 'b'}}, 0},
        {"M64(258,60)", {-64, {1, 2, 0, 60}}, 0},
        {"M72(2,q)", {-72, {0, 0, 0, 2, 0, 1, 'q'}}, 0},
        {"M58(4)", {-58, {4}}, 0},
        {"M90(5)", {-90, {5}}, 0},
        {"M87()", {-87, {}}, 0},
        {"M96()", {-96, {}}, 0},
        {"M94(6)", {-94, {6}}, 0},
        {"M93(1,2)", {-93, {1, 2}}, 0},
        {"M98(301)", {-98, {0x01, 0x2D}}, 0},
        {"M91(t)", {-91, {0, 1, 't'}}, 0},
        {"M20(9)", {-20, {0, 0, 0, 9}}, 0},
    };
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(DProbe(), "Connect", {&port});
    LogCapture log;
    std::vector<Frame> expected = {{kKeyCommand, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const size_t before = Errors(log);
        DCall("Build", std::string(c.call));
        EXPECT_EQ(Errors(log) - before, c.errors);
        expected.push_back(c.frame);
    }
    for (const char* raising : {"M30(null,b,c)", "M91(null)"})
    {
        SCOPED_TRACE(raising);
        EXPECT_EQ(DText(CallStatic(DProbe(), "BuildRaising", {NewString(raising)})), "ArgumentNullException");
    }
    DCall("Build", std::string("M23()"));
    expected.push_back({-23, {}});
    ASSERT_TRUE(peer.WaitForFrames(expected.size()));
    const std::vector<Frame> got = peer.Snapshot().FramesOf(1);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i == 0 ? "key request" : cases[std::min(i - 1, std::size(cases) - 1)].call);
        EXPECT_EQ(got[i], expected[i]);
    }
    for (const char* secret : {"name-text", "secret-text", "extra-text"})
        EXPECT_EQ(log.CountContaining(secret), 0u) << secret;
}

// -84: a placement whose definition the cache lacks asks for it (one -84 request with the
// identifier) and still reaches the screen; once the definition has come, a placement asks
// nothing.
TEST_F(MessageDispatcherTest, APlacementAsksForAMissingSpriteDefinition)
{
    const Wire placement = Body().Byte(0).Byte(9).Byte(1).Byte(7).Short(300).Byte(0).Short(5).Short(6);
    LogCapture log;
    Dispatch(-84, placement);
    EXPECT_EQ(DInt("SendQueued"), 1);
    Dispatch(-84, Body().Byte(1).Byte(9).Short(0).Byte(1).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(0).Byte(2).Byte(-1).Byte(1));
    Dispatch(-84, placement);
    EXPECT_EQ(DInt("SendQueued"), 1) << "the definition is cached";
    const std::vector<std::string> lines = ObservedLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(DStr("SpriteDefinitions"), "[{flags=[-1, 1] frames=[{id=1 x=2 y=3 width=4 height=5 imageId=0}] image=null sequences=[] id=9}]");
}

// -84 with a definition: its rectangles, its sequences (offset x, offset y and rectangle number
// of each position in turn) and its steps, appended to the cache's list; counts below 0 read as
// none; a body that ends before a 16-bit field caches nothing. The cases send no picture bytes:
// each definition read logs that one error and keeps no picture.
TEST_F(MessageDispatcherTest, ASpriteDefinitionIsReadInItsOrder)
{
    const struct
    {
        const char* name;
        Wire body;
        std::string expected;
        size_t errors;
    } cases[] = {
        {"two rectangles, a sequence of two positions and an empty one, three steps",
         Body().Byte(1).Byte(9).Short(0).Byte(2).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(2).Byte(-6).Byte(7).Byte(8).Byte(9).Byte(2)
             .Byte(2).Byte(10).Byte(-11).Byte(1).Byte(-12).Byte(13).Byte(2).Byte(0).Byte(3).Byte(0).Byte(1).Byte(0),
         "[{flags=[0, 1, 0] frames=[{id=1 x=2 y=3 width=4 height=5 imageId=0}, {id=2 x=-6 y=7 width=8 height=9 imageId=0}] image=null "
         "sequences=[{frameIndexes=[1, 2] offsetsA=[10, -12] offsetsB=[-11, 13]}, {frameIndexes=[] offsetsA=[] offsetsB=[]}] id=9}]",
         1},
        {"negative counts read as none", Body().Byte(1).Byte(4).Short(0).Byte(-3).Byte(-1).Byte(-2), "[{flags=[] frames=[] image=null sequences=[] id=4}]", 1},
        {"a negative identifier stays negative", Body().Byte(1).Byte(-3).Short(0).Byte(0).Byte(0).Byte(1).Byte(0),
         "[{flags=[0] frames=[] image=null sequences=[] id=-3}]", 1},
        {"identifier 2 is ignored", Body().Byte(1).Byte(2).Short(0).Byte(0).Byte(0).Byte(1).Byte(0), "[]", 0},
        {"a body ending inside the picture's length caches nothing", Body().Byte(1).Byte(4).Byte(0), "[]", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DCall("Reset");
        LogCapture log;
        Dispatch(-84, c.body);
        EXPECT_EQ(DStr("SpriteDefinitions"), c.expected);
        EXPECT_EQ(Errors(log), c.errors);
        EXPECT_EQ(DInt("SendQueued"), 0);
    }
}

// A placement joins the world's placements and plays its definition there: one sprite every
// value frames at its place, shortA of them; a placement whose definition is not cached yet
// waits for it (after its one request) and plays once it has come.
TEST_F(MessageDispatcherTest, APlacementPlaysItsDefinitionOnceItIsCached)
{
    auto definition = [](int id) { return Body().Byte(1).Byte(id).Short(0).Byte(0).Byte(0).Byte(2).Byte(0).Byte(0); };
    auto placement = [](int id) { return Body().Byte(0).Byte(id).Byte(2).Byte(3).Short(2).Byte(0).Short(5).Short(6); };
    auto sprites = [](int frames, int layer) { return DText(CallStatic(DProbe(), "PlaceSprites", {&frames, &layer})); };
    Dispatch(-84, definition(9));
    Dispatch(-84, placement(9));
    EXPECT_EQ(DInt("SendQueued"), 0);
    EXPECT_EQ(DInt("Placements"), 1);
    EXPECT_EQ(sprites(4, 2), "def 9 at 5,6, def 9 at 5,6");
    EXPECT_EQ(DInt("Placements"), 0) << "shortA 2 reached";

    DCall("Reset");
    Dispatch(-84, placement(11));
    EXPECT_EQ(DInt("SendQueued"), 1);
    EXPECT_EQ(DInt("Placements"), 1);
    EXPECT_EQ(sprites(3, 2), "") << "no definition yet";
    Dispatch(-84, definition(11));
    EXPECT_EQ(sprites(1, 2), "def 11 at 5,6");
    EXPECT_EQ(DInt("SendQueued"), 1);
}

// -92's picture and byte counts are 32-bit: a count beyond what the body holds is refused
// before anything is allocated for it (its bytes would all read 0).
TEST_F(MessageDispatcherTest, AnAssetSetCountBeyondTheBodyIsRefused)
{
    for (int32_t count : {0x7FFFFFFF, 0x10000000, 3})
    {
        SCOPED_TRACE(count);
        LogCapture log;
        Dispatch(-92, Body().Byte(1).Int(count).Byte(1).Byte(2));
        EXPECT_EQ(Errors(log), 1u);
        EXPECT_TRUE(log.Contains("A count of " + std::to_string(count) + " bytes where the body holds 2"));
        EXPECT_EQ(ObservedLines(log), std::vector<std::string> {});
    }
}

// Image bytes become images: -98 stores a picture of the cache under its key text; -92 makes
// the loading screen's sprite sheet of square frames of 16 times the display scale, with the
// reload command, and starts the loading screen; the reload runs -93 with the set's byte and the
// current entry's kind.
// In the player's engine (textures need its graphics device): a level of the tests' own.
class MessageDispatcherImageTest : public GameLevelTest
{
protected:
    void SetUp() override
    {
        SetUpLevel("gamesurface", "SurfaceCaseBehaviour", "SurfaceCases");
        if (!HasFatalFailure())
            DCall("Reset");
    }
    void TearDown() override
    {
        DCall("Disconnect");
        GameLevelTest::TearDown();
    }
};

TEST_F(MessageDispatcherImageTest, ImageBytesBecomeThePicturesAndTheLoadingScreensSheet)
{
    EncodedImages::PNGDescription description;
    description.width = 64;
    description.height = 32;
    description.rows = EncodedImages::PatternRows8(64, 32, 3);
    const EncodedImages::Bytes png = EncodedImages::WritePNG(description);
    ASSERT_FALSE(png.empty());
    const Wire image(png.begin(), png.end());

    LogCapture log;
    Dispatch(-98, Concat(Body().Short(12).Short(static_cast<int>(image.size())), image));
    EXPECT_EQ(ObservedLines(log), std::vector<std::string> {});
    EXPECT_EQ(DText(CallStatic(DProbe(), "Picture", {NewString("12")})), "stamp 0 image 64x32");

    log.Clear();
    DCall("SetReturnTarget");
    Dispatch(-92, Concat(Concat(Body().Byte(4).Int(static_cast<int>(image.size())), image),
                         Body().Int(2).Byte(9).Byte(1).Byte(2).Byte(1).Byte(3).Short(5).String("set").Byte(1).Byte(2)));
    EXPECT_EQ(Errors(log), 0u);
    EXPECT_EQ(ObservedLines(log), std::vector<std::string> {});
    const std::string kept = DStr("LoadingScreen");
    const std::string prepare = "32x32 frames [1, 2] [{name='set' a=1 b=2 kind=3 number=5 phase=";
    EXPECT_EQ(kept.substr(0, prepare.size()), prepare) << kept;
    const std::string end = "}] 9 32 'Reload' return kept";
    ASSERT_GT(kept.size(), prepare.size() + end.size());
    EXPECT_EQ(kept.substr(kept.size() - end.size()), end) << kept;

    ASSERT_EQ(DInt("SendQueued"), 0);
    DCall("RunReload");
    EXPECT_EQ(DInt("SendQueued"), 1);
    EXPECT_EQ(DStr("Pending"), "kind 3 set 4");
}

// -94 hands the custom map's id and sheet to the world (frames of 24 times the display scale
// over the image) and then passes into the overlay presentation through the transition screen,
// counted from 0; bytes that are no image are refused with an error and change nothing.
TEST_F(MessageDispatcherImageTest, ACustomMapIsLoadedAndTheOverlayTransitionShown)
{
    EncodedImages::PNGDescription description;
    description.width = 48;
    description.height = 96;
    description.rows = EncodedImages::PatternRows8(48, 96, 3);
    const EncodedImages::Bytes png = EncodedImages::WritePNG(description);
    ASSERT_FALSE(png.empty());
    const Wire image(png.begin(), png.end());
    const int scale = DInt("DisplayScale");

    DCall("PrepareCustomMap");
    LogCapture refused;
    Dispatch(-94, Body().Byte(7));
    EXPECT_GE(Errors(refused), 1u);
    EXPECT_TRUE(refused.Contains("The custom map's sheet is no image")) << "no clear error";
    EXPECT_EQ(DStr("CustomMap"), "id -1 sheet none frame 0 screen DispatchGameScreen count -1 overlay off");

    LogCapture log;
    Dispatch(-94, Concat(Body().Byte(7), image));
    // The transition's two pictures are not in this test level (their errors are not counted).
    EXPECT_FALSE(log.Contains("Exception"));
    EXPECT_EQ(DStr("CustomMap"), "id 7 sheet 48x96 frame " + std::to_string(24 * scale) + " screen PanelScreen count 0 overlay on");
    DCall("EndCustomMap");
}

// A failed connect keeps its unsent login sequence in the send queue; the retried connection
// start drops it (with a line), so the server sees one login sequence, not two.
TEST_F(MessageDispatcherTest, ARetriedConnectionSendsOneLoginSequence)
{
    int shortTimeout = 300, scale = 2, wait = 20000, one = 1;
    CallStatic(DProbe(), "SetConnectTimeout", {&shortTimeout});
    Options noKey;
    noKey.sendKey = false;
    Peer silent(noKey);
    ASSERT_TRUE(silent.Start());
    int port = silent.Port();
    CallStatic(DProbe(), "StartConnection", {&port, &scale});
    for (int item = 0; item < 2; ++item)   // connected, then the failure (no key came)
    {
        ASSERT_TRUE(*static_cast<bool*>(mono_object_unbox(CallStatic(DProbe(), "WaitIncoming", {&one, &wait}))));
        DCall("Pump");
    }
    ASSERT_NE(DStr("Box").find("cannot be reached"), std::string::npos) << DStr("Box");
    EXPECT_EQ(DInt("SendQueued"), 4) << "the first attempt's login sequence waits";

    Peer peer({});
    ASSERT_TRUE(peer.Start());
    port = peer.Port();
    LogCapture log;
    CallStatic(DProbe(), "StartConnection", {&port, &scale});
    EXPECT_TRUE(log.Contains("Dropped 4 requests queued for an earlier connection attempt"));
    DCall("Build", std::string("M23()"));   // queued last: once it is in, everything before it is
    ASSERT_TRUE(peer.WaitFor([](const Record& r) { return !r.frames.empty() && r.frames.back().frame.command == -23; }));
    std::vector<int> commands;
    for (const Frame& frame : peer.Snapshot().FramesOf(1))
        commands.push_back(frame.command);
    EXPECT_EQ(commands, (std::vector<int> {kKeyCommand, -1, -17, -79, -86, -23}));
}
