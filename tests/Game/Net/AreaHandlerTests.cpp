// The area message handler and the handlers behind it (AreaMessageHandler, ListAreaMessageHandler,
// AreaObjectMessageHandler, ScrollingAreaMessageHandler, MainAreaMessageHandler,
// MainAreaExtraMessageHandler, C#): each command's body read in its order and handed to the areas
// (seen through the seats, marks, bubbles, floating numbers and table values they change, and the
// log lines of the tests' observers), the zone bytes that make a handler ignore a message,
// what the messages leave in the characters and the areas' values, and bad input logged with the
// rest of its message dropped and the handler still installed. The probe AreaProbe sets up on
// HandlerProbe's reset; messages go through the dispatcher with the area handler installed.
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <functional>
#include <string>
#include <vector>

using namespace gamepeer;

namespace
{
// A message body as plain bytes, without the command number, which goes to AhDispatch separately.
// Body converts to it, so a chain such as Body().Byte(1).Byte(2) can stand wherever a case wants
// an AhWire, and {} is an empty body.
typedef std::vector<uint8_t> AhWire;
// The prefix that marks a log line as written by an observer. AhLines keeps the lines that start
// with it and cuts it off, so the expected lines in the cases are written without it.
const std::string kAhObserved = "[observed] ";

MonoClass* AhProbe() { return ProbeClass("AreaProbe"); }

// Turns a managed string result into a std::string. The caller must pass a string or null, since
// the cast is unchecked; a null result becomes "", so a read-back cannot tell null from an empty
// text.
std::string AhText(MonoObject* value)
{
    if (!value)
        return "";
    // Mono allocates this buffer for the caller. The text is copied into the std::string before
    // mono_free releases it; leaving out the mono_free would leak one buffer per read-back.
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string AhStr(const char* method) { return AhText(CallStatic(AhProbe(), method, {})); }
// CallStatic takes an int argument by address and a managed object as itself (compare AhDispatch).
// The address is that of the parameter, which lives until the call returns.
std::string AhStr(const char* method, int argument) { return AhText(CallStatic(AhProbe(), method, {&argument})); }
void AhCall(const char* method) { CallStatic(AhProbe(), method, {}); }
void AhCall(const char* method, int argument) { CallStatic(AhProbe(), method, {&argument}); }
// Sets the zone the player is in. Most tests use (1, 2), so a body that starts with
// Byte(1).Byte(2) is meant for the current area, while (1, 3) differs in the zone and (0, 2) in
// the map.
void AhZone(int map, int zone) { CallStatic(AhProbe(), "SetZone", {&map, &zone}); }
void AhObject(int id, int speed, int gaugeA, int gaugeB) { CallStatic(AhProbe(), "AddObject", {&id, &speed, &gaugeA, &gaugeB}); }
// The messages the client has queued for sending, one text each: the command and then its bytes in
// brackets, so "6 []" is command 6 with an empty body.
std::vector<std::string> AhQueued() { return StringArray(CallStatic(ProbeClass("HandlerProbe"), "Queued", {})); }
// The handler the dispatcher itself holds, which the tests expect to stay AreaMessageHandler. The
// handler of the area kind sits behind that one and is read with AreaProbe's SecondLevel instead.
std::string AhSubHandler() { return AhText(CallStatic(ProbeClass("DispatchProbe"), "SubHandler", {})); }
std::string AhBox() { return AhText(CallStatic(ProbeClass("DispatchProbe"), "Box", {})); }

void AhDispatch(int command, const AhWire& body)
{
    // Goes through the dispatcher rather than calling the handler directly, so that an exception
    // thrown while a body is read meets the dispatcher's guard and turns into a logged error,
    // which the cases then count.
    CallStatic(ProbeClass("DispatchProbe"), "Dispatch", {&command, NewByteArray(body)});
}

// The observers' lines (without the prefix), leaving out the singletons' GetInstance lines and
// the message box's.
std::vector<std::string> AhLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const CapturedLog& entry : log.Entries())
    {
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a "starts with" test that does not search the rest of the line.
        if (entry.message.rfind(kAhObserved, 0) != 0)
            continue;
        std::string line = entry.message.substr(kAhObserved.size());
        // 12 is the length of ".GetInstance". The size check has to come first: for a shorter line
        // the unsigned subtraction would wrap to a huge position and compare would throw.
        if (line.size() >= 12 && line.compare(line.size() - 12, 12, ".GetInstance") == 0)
            continue;
        if (line.rfind("MessageBox.", 0) == 0)
            continue;
        lines.push_back(line);
    }
    return lines;
}

size_t AhErrors(const LogCapture& log)
{
    // Each comparison adds 0 or 1. Errors and exceptions count alike and warnings do not count, so
    // a case expecting 0 may still have produced other log entries.
    size_t n = 0;
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

// A member record of 8: id, name, balance, items, experience, flag, icon.
Body& AhMember(Body& body, int id, const std::string& name, int balance, std::vector<int> items, int experience, int flag, int icon)
{
    // The item count goes out as one byte, followed by that many shorts. Items {11, 12} become the
    // byte 2 and the shorts 11 and 12; an empty list is the byte 0 and nothing more. The same body
    // is handed back, so further records can be appended to it.
    body.Int(id).String(name).Int(balance).Byte(static_cast<int>(items.size()));
    for (int item : items)
        body.Short(item);
    return body.Int(experience).Byte(flag).Short(icon);
}

// The fixture gives each test a reset probe and closes the connection afterwards. A test that
// loops over several cases has to call Reset itself for each of them, because SetUp runs once per
// test and not once per case.
class AreaHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Mono runtime has to be up before the first probe call: looking up a class or calling
        // a static method needs it.
        EnsureGameTestRuntime();
        AhCall("Reset");
    }
    void TearDown() override { CallStatic(ProbeClass("DispatchProbe"), "Disconnect", {}); }
};

// One message to an area of a kind (0: the area handler alone, -1: with the recording handler
// behind it), in zone (1, 2), after the case's set-up.
struct AreaCase
{
    // Shown by SCOPED_TRACE when an expectation fails. The expectations are shared by all the
    // cases, so this text is what tells which case went wrong.
    const char* name;
    int kind;
    // Runs after the area is entered and the zone is set, but before the log is captured. A set-up
    // may therefore dispatch messages of its own, as the "joined" ones do, without adding to the
    // lines or errors of the case.
    std::function<void()> setUp;
    int command;
    AhWire body;
    std::vector<std::string> lines;
    // How many error or exception entries the message must log: 0 for a message that is handled or
    // ignored, 1 for one that is dropped.
    size_t errors;
    // The probe's texts after the message (method, expected); none when the method is null.
    const char* readBack = nullptr;
    // Must be given whenever readBack is, because it is compared as text and a null pointer cannot
    // be. It is a bare pointer, so the text it points to has to outlive the AhRunCases call.
    const char* expected = nullptr;
    const char* readBack2 = nullptr;
    const char* expected2 = nullptr;
};

void AhRunCases(const std::vector<AreaCase>& cases)
{
    for (const AreaCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset probe, so the cases do not depend on one another and can
        // be reordered. Whatever a case needs from an earlier message has to come from its own
        // setUp.
        AhCall("Reset");
        // Enter attaches the handler and makes the area of this kind current. With kind 0 or -1
        // there is no area, and the area handler is installed by itself, with the recording
        // handler added for -1.
        if (c.kind > 0)
            AhCall("Enter", c.kind);
        else
        {
            CallStatic(ProbeClass("DispatchProbe"), "Install", {NewString("AreaMessageHandler")});
            if (c.kind < 0)
                CallStatic(ProbeClass("AreaRecorderHandler"), "Install", {});
        }
        AhZone(1, 2);
        if (c.setUp)
            c.setUp();
        // Taken after the set-up and before the message, so the later comparison shows that this
        // one message did not replace or remove the second-level handler, whichever one the case
        // has, or none.
        const std::string second = AhStr("SecondLevel");
        // Created as the last thing before the dispatch, so that what Enter and the set-up logged
        // is left out of the counts.
        LogCapture log;
        AhDispatch(c.command, c.body);
        // The log is read right after the dispatch and before the probe is asked for anything
        // else, so lines caused by the read-backs cannot be mistaken for the message's own.
        EXPECT_EQ(AhLines(log), c.lines);
        EXPECT_EQ(AhErrors(log), c.errors);
        EXPECT_EQ(AhSubHandler(), "AreaMessageHandler");
        EXPECT_EQ(AhStr("SecondLevel"), second) << "the handler stays installed";
        if (c.readBack)
        {
            EXPECT_EQ(AhStr(c.readBack), c.expected);
        }
        if (c.readBack2)
        {
            EXPECT_EQ(AhStr(c.readBack2), c.expected2);
        }
    }
}

// The table of the current area joined with ready marks (AreaProbe.SeatTable); with the bubble
// font when a participant speaks (a leave or a seat text): the bubble shows in the seat's entry.
void AhSeatTable() { AhCall("SeatTable"); }
void AhSeatTableWithBubbles()
{
    // The font is there before any seat can speak, since the leave and seat texts are laid out
    // with it. Cases in which no seat speaks use AhSeatTable, which leaves it out.
    AhCall("GiveBubbleFont");
    AhCall("SeatTable");
}
}

// 61 attaches the kind's handler, makes its area current, shows the wait box and sends 6; kind 2
// only logs.
TEST_F(AreaHandlerTest, CommandSixtyOneChoosesTheAreaKind)
{
    // Empty handler and area names stand for the kinds that attach nothing. The loop branches on
    // that to choose between the two groups of expectations.
    const struct
    {
        int kind;
        const char* handler;
        const char* area;
    } kinds[] = {
        {1, "AreaObjectMessageHandler", "FiveInRowArea"},
        {5, "AreaObjectMessageHandler", "TileArea"},
        {3, "MainAreaExtraMessageHandler", "ExtraArea"},
        {7, "MainAreaMessageHandler", "MainArea"},
        {21, "ScrollingAreaMessageHandler", "ScrollingArea"},
        {22, "ListAreaMessageHandler", "ListArea"},
        {2, "", ""},
        {0, "", ""},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        AhCall("Reset");
        // Only the area handler is installed here and Enter is not used: the second level is empty
        // before the message, so the handler found afterwards was attached by 61 itself.
        CallStatic(ProbeClass("DispatchProbe"), "Install", {NewString("AreaMessageHandler")});
        LogCapture log;
        AhDispatch(61, Body().Byte(k.kind));
        EXPECT_EQ(AhErrors(log), 0u);
        EXPECT_EQ(AhStr("SecondLevel"), k.handler);
        EXPECT_EQ(AhStr("CurrentArea"), k.area);
        if (*k.handler)
        {
            // The whole queue is compared, so 61 must send command 6 exactly once, with an empty
            // body, and nothing else.
            EXPECT_EQ(AhQueued(), std::vector<std::string>({"6 []"}));
            EXPECT_EQ(AhBox(), "shown mode 1 'Entering the area...'");
        }
        else
        {
            EXPECT_TRUE(AhQueued().empty());
            // Checks only the start of the box's text, which has to begin with "closed"; the full
            // text is printed on a failure. So no wait box may be left open for a kind that enters
            // no area.
            EXPECT_EQ(AhBox().rfind("closed", 0), 0u) << AhBox();
        }
    }
}

// The attach operations' modes, area kinds and titles (the list and scrolling areas' titles are
// area titles 3 and 2: the hall mode is off).
TEST_F(AreaHandlerTest, TheAttachOperationsSetTheAreasModeKindAndTitle)
{
    // The state text is compared whole, so these rows also fix the starting values: both flags 0,
    // no winner (-1), no transition (-1) and no screen. Kind 22 has mode 5, kinds 21, 1 and 5 have
    // mode 2, and kinds 7 and 3 have mode 4.
    const struct
    {
        int kind;
        const char* state;
    } kinds[] = {
        {22, "mode 5 kind 2 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Dice table transition -1 screen -"},
        {21, "mode 2 kind 0 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Gem duel transition -1 screen -"},
        {1, "mode 2 kind 0 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Five in a row transition -1 screen -"},
        {5, "mode 2 kind 0 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Xiangqi transition -1 screen -"},
        {7, "mode 4 kind 1 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Rummy transition -1 screen -"},
        {3, "mode 4 kind 1 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Shedding game transition -1 screen -"},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        AhCall("Reset");
        AhCall("Enter", k.kind);
        EXPECT_EQ(AhStr("AreaState"), k.state);
    }
}

// After the login (the player record makes the client mode 1) the list and scrolling areas read
// area titles 1 and 0, which name the dice table and the gem duel too.
TEST_F(AreaHandlerTest, AfterTheLoginTheDiceAndDuelTitlesNameTheirTables)
{
    // The space at the end of each title belongs to the check. It marks the end of the title in
    // the state text, so a longer title that merely begins with the same words would not match.
    const struct
    {
        int kind;
        const char* title;
    } kinds[] = {{22, "title Dice table "}, {21, "title Duel arena "}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.kind);
        AhCall("Reset");
        // The client mode has to be set before Enter, because the title is chosen when the area is
        // attached. Changing the mode afterwards would test nothing.
        AhCall("SetClientMode", 1);
        AhCall("Enter", k.kind);
        const std::string state = AhStr("AreaState");
        // The mode goes back to 0 as soon as the state is read and before the expectation, so that
        // the next round and later tests do not start in the logged-in mode.
        AhCall("SetClientMode", 0);
        EXPECT_NE(state.find(k.title), std::string::npos) << state;
    }
}

// The area handler's own commands.
TEST_F(AreaHandlerTest, AreaMessagesReadTheirBodiesInOrder)
{
    // Two objects with the same speed and gauges, so that only the id tells them apart in the
    // read-backs. Id 100 is the player throughout these tests; 5 is somebody else.
    const auto objects = [] {
        AhObject(5, 4, 1000, 300);
        AhObject(100, 4, 1000, 300);
    };
    // Some layouts by example. 7 packs two values in one byte: 0x2B gives low 11 and high 2, and
    // 0xF0 gives 0 and 15; its flag byte 3 sets both marks and 2 only the second. 12 sends a seat
    // and then a member without the flag byte that 8 has, so the new member is not ready. 14 and
    // 16 carry no zone bytes. 52 does, yet its (9, 9) case still changes the balance, so another
    // zone does not stop it. The cut 9 has one byte where the text's length needs more.
    AhRunCases({
        {"6 with an empty body shows the text screen with an empty list and turns the hall mode on", 22, nullptr, 6, {}, {}, 0,
         "Shown", "screen AreaTextScreen entries [] records 0 - overlay True"},
        {"6 with the overlay open keeps it on", 22, [] { AhCall("SetOverlayOn"); }, 6, Body().Byte(-1).Byte(2).Byte(3).Byte(4), {}, 0,
         "Shown", "screen AreaTextScreen entries [{b0=-1 b1=2 b2=3 b3=4}] records 0 - overlay True"},
        {"7 unpacks its record", 22, nullptr, 7, Body().Byte(3).Byte(5).Byte(0x2B).Byte(3).Int(10), {}, 0,
         "Shown", "screen AreaRecordScreen entries - records 3 [{valueText='10' id=5 low=11 high=2 first=1 second=1 value=10}] overlay False"},
        {"7 with flags 2 sets only the second", 22, nullptr, 7, Body().Byte(0).Byte(-1).Byte(0xF0).Byte(2).Int(-3), {}, 0,
         "Shown", "screen AreaRecordScreen entries - records 0 [{valueText='-3' id=-1 low=0 high=15 first=0 second=1 value=-3}] overlay False"},
        {"9 for another zone does nothing", 22, nullptr, 9, Body().Byte(1).Byte(3).Int(5).String("hi"), {}, 0},
        {"9 for another map does nothing", 22, nullptr, 9, Body().Byte(0).Byte(2).Int(5).String("hi"), {}, 0},
        {"9 for the area reaches it: no bubble for an id not seated, nothing logged", 5, nullptr, 9, Body().Byte(1).Byte(2).Int(5).String("hi"), {}, 0},
        {"19 for another zone does nothing", 22, AhSeatTable, 19, Body().Byte(2).Byte(2).Int(5), {}, 0, "Seats", "5 'p5' xp 150 ready 1 at 0,0, 100 'p100' xp 150 ready 1 at 0,0, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 50; lists 0/0"},
        {"19 for the area sets the table value and clears every ready mark", 22, AhSeatTable, 19, Body().Byte(1).Byte(2).Int(5), {}, 0,
         "Seats", "5 'p5' xp 150 ready 0 at 0,0, 100 'p100' xp 150 ready 0 at 0,0, 7 'p7' xp 150 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 5; lists 0/0"},
        {"11 for another zone only clears the dialog", 22, nullptr, 11, Body().Byte(1).Byte(1).Int(5), {}, 0},
        {"11 for the area empties the member's seat, which says so for 30 frames", 22, AhSeatTableWithBubbles, 11, Body().Byte(1).Byte(2).Int(5),
         {}, 0, "Seats", "-1 '' xp 0 ready 0 at 0,0: p5 has left the table. for 30, 100 'p100' xp 150 ready 1 at 0,0, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 0 2 0 0 0; value 50; lists 0/0"},
        {"11 naming the player offers the reload", 22, AhSeatTableWithBubbles, 11, Body().Byte(1).Byte(2).Int(100), {}, 0,
         "BoxAction", "'You have left the area.' AreaReloadAction", "Seats", "5 'p5' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0: p100 has left the table. for 30, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 0 2 0 0 0; value 50; lists 0/0"},
        {"11 for an id not seated changes no seat", 22, AhSeatTable, 11, Body().Byte(1).Byte(2).Int(9), {}, 0, "Seats", "5 'p5' xp 150 ready 1 at 0,0, 100 'p100' xp 150 ready 1 at 0,0, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 50; lists 0/0"},
        {"11 before the table's seats is logged and dropped", 22, nullptr, 11, Body().Byte(1).Byte(2).Int(5), {}, 1},
        {"12 seats a new member at its anchor", 22, AhSeatTable, 12, Body().Byte(3).Int(9).String("Kim").Int(30).Byte(1).Short(44).Int(150).Short(6),
         {}, 0, "Seats", "5 'p5' xp 150 ready 1 at 40,380, 100 'p100' xp 150 ready 1 at 480,-10, 7 'p7' xp 150 ready 1 at 932,380, 9 'Kim' xp 150 ready 0 at 932,110, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 50; lists 0/0"},
        {"12 for a seat outside the list is logged and dropped", 22, AhSeatTable, 12, Body().Byte(5).Int(9).String("Kim").Int(30).Byte(0).Int(150).Short(6),
         {}, 1, "Seats", "5 'p5' xp 150 ready 1 at 0,0, 100 'p100' xp 150 ready 1 at 0,0, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 50; lists 0/0"},
        {"12 for seat -1 is logged and dropped", 22, AhSeatTable, 12, Body().Byte(-1).Int(9).String("Kim").Int(30).Byte(0).Int(150).Short(6),
         {}, 1, "Seats", "5 'p5' xp 150 ready 1 at 0,0, 100 'p100' xp 150 ready 1 at 0,0, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 50; lists 0/0"},
        {"12 before the table's seats is logged and dropped", 22, nullptr, 12, Body().Byte(2).Int(9).String("Kim").Int(30).Byte(0).Int(150).Short(6),
         {}, 1},
        {"14 without the state flag removes the member without the message", 1, AhSeatTableWithBubbles, 14, Body().Int(5).Int(6),
         {}, 0, "Seats", "-1 '' xp 0 ready 0 at 0,0: p5 has left the table. for 30, 100 'p100' xp 150 ready 1 at 0,0; anchors 0 2; value 50; lists 0/0"},
        {"14 with the state flag in mode 2 shows the message first", 1, [] { AhSeatTableWithBubbles(); AhCall("SetFlagB", 1); }, 14, Body().Int(5).Int(6),
         {}, 0, "RoundEnd", "'A player has left the table.' 50", "Seats", "-1 '' xp 0 ready 0 at 0,0: p5 has left the table. for 30, 100 'p100' xp 150 ready 1 at 0,0; anchors 0 2; value 50; lists 0/0"},
        {"14 during a game places the remaining seats", 1, [] { AhSeatTableWithBubbles(); AhCall("SetPlaying"); }, 14, Body().Int(5).Int(6),
         {}, 0, "Seats", "-1 '' xp 0 ready 0 at 0,0: p5 has left the table. for 30, 100 'p100' xp 150 ready 1 at 480,630; anchors 0 2; value 50; lists 0/0"},
        {"14 with the state flag in mode 5 shows no message", 22, [] { AhSeatTableWithBubbles(); AhCall("SetFlagB", 1); }, 14, Body().Int(5).Int(6),
         {}, 0, "Seats", "-1 '' xp 0 ready 0 at 0,0: p5 has left the table. for 30, 100 'p100' xp 150 ready 1 at 0,0, 7 'p7' xp 150 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 0 2 0 0 0; value 50; lists 0/0"},
        {"16 for an id not seated marks nobody ready", 5, nullptr, 16, Body().Int(5).Byte(1), {}, 0, "Table", "owner 0 seat 0 anchors 0 0 0 0 ready not current"},
        {"52 with amount 0 shows nothing", 1, objects, 52, Body().Byte(1).Byte(2).Int(5).Int(0).String("x"), {}, 0, "Balances", "5:0,100:0"},
        {"52 for no object shows nothing", 1, objects, 52, Body().Byte(1).Byte(2).Int(6).Int(7).String("x"), {}, 0},
        {"52 with an amount grows the object's balance; no seat, so no number rises in the lobby", 1, objects, 52,
         Body().Byte(9).Byte(9).Int(5).Int(7).String("x"), {}, 0, "Balances", "5:7,100:0", "FloatingTexts", ""},
        {"52 for the player also sets the player's balance", 1, objects, 52, Body().Byte(1).Byte(2).Int(100).Int(-7).String("y"),
         {}, 0, "Player", "'Me' balance -7 experience 0 level 0 items 1 flag 0 icon -1"},
        {"52 in the lobby raises the number from the seat's anchor", 1, AhSeatTableWithBubbles, 52, Body().Byte(1).Byte(2).Int(5).Int(7).String("x"),
         {}, 0, "FloatingTexts", "+7 at 480,110/-1/-1"},
        {"52 during a game raises the number from the participant", 1, [] { AhSeatTableWithBubbles(); AhCall("SetPlaying"); }, 52,
         Body().Byte(1).Byte(2).Int(5).Int(-7).String("x"), {}, 0, "FloatingTexts", "-7 at 0,0/-1/-1"},
        {"52 during a game for an object of the area raises it from the object", 1, [objects] { objects(); AhCall("SetPlaying"); }, 52,
         Body().Byte(1).Byte(2).Int(5).Int(7).String("x"), {}, 0, "FloatingTexts", "+7 at 0,0/-1/-1"},
        {"30 reaches the second-level handler unread", -1, nullptr, 30, Body().Byte(1).Byte(2).Byte(3), {"second level 30, 3 bytes unread"}, 0},
        {"61 does not reach it", -1, nullptr, 61, Body().Byte(2), {}, 0},
        {"a 9 cut inside its text's length is logged and dropped", 22, nullptr, 9, Body().Byte(1).Byte(2).Int(5).Byte(0), {}, 1},
    });
}

// 8: the member list to the current area; the player's own record fills the player's object
// (which keeps its items), the member with id a ends with its area flag set, the others keep
// their records' flags; the objects are reset by the area kind; the area is shown. (The tile
// area joins the table from the list itself, so only the reset and the showing are logged.)
TEST_F(AreaHandlerTest, TheMemberListFillsThePlayersOwnObjectAndFlagsMemberA)
{
    const struct
    {
        // The reset differs by area kind, so the same message is sent once per kind. The tile area
        // stays current in all four rounds and only its kind value is changed, after Enter has set
        // it.
        int areaKind;
    } kinds[] = {{0}, {1}, {2}, {7}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.areaKind);
        AhCall("Reset");
        AhCall("Enter", 5);
        AhCall("SetAreaKind", k.areaKind);
        AhCall("SetFlagB", 1);
        // Puts entries in the table's lists beforehand, so that "lists 0/0" in the read-back shows
        // the message emptied them and not merely that they started empty.
        AhCall("FillTableLists");
        Body body;
        // The fixed start of 8: two bytes, the id that ends flagged (7) and the table value (-4,
        // read back as "value -4"). No member count follows; records run on to the end of the
        // body.
        body.Byte(1).Byte(2).Int(7).Int(-4);
        // The player's own record. Its one item, 9, does not replace what the player's object
        // holds, while name, balance, experience and icon do arrive in the player's read-back.
        AhMember(body, 100, "Mira", 500, {9}, 250, 0, 3);
        // Sent with flag 0, yet expected ready 1, because its id is the 7 named at the start. The
        // next record, id 8, is ready through its own flag 1, and the player's stays 0.
        AhMember(body, 7, "Ola", 20, {}, 0, 0, 1);
        AhMember(body, 8, "Per", 30, {11, 12}, 100, 1, 2);
        // An empty seat is the id -1 alone: none of the other fields of a member follow it.
        // Writing them would shift whatever comes next.
        body.Int(-1);
        LogCapture log;
        AhDispatch(8, body);
        EXPECT_EQ(AhErrors(log), 0u);
        EXPECT_TRUE(AhLines(log).empty());
        // Two anchors exist, so only the first two seats get places: the player at the bottom
        // (480,630) and id 7 at the top (480,110). Id 8 is beyond them and stays at 0,0.
        EXPECT_EQ(AhStr("Seats"), "100 'Mira' xp 250 ready 0 at 480,630, 7 'Ola' xp 0 ready 1 at 480,110, 8 'Per' xp 100 ready 1 at 0,0, -1 '' xp 0 ready 0 at 0,0; anchors 2 0; value -4; lists 0/0") << "the table's lists are emptied and the seats placed, whatever the kind";
        // "=player" says that the member with id 100 is the player's own object and not a second
        // object holding the same values.
        EXPECT_EQ(AhStr("Members"), "100:0=player,7:1,8:1,-1:0");
        EXPECT_EQ(AhStr("Player"), "'Mira' balance 500 experience 250 level 2 items 1 flag 0 icon 3");
        EXPECT_EQ(AhStr("AreaState"), "mode 2 kind " + std::to_string(k.areaKind) + " flags 0/0 refresh 1 list 0 hit 0 winner -1 title Xiangqi transition 1 screen TileArea");
    }
}

// A body that ends inside a member record: logged, the rest dropped, no member list handed on.
TEST_F(AreaHandlerTest, AMemberRecordCutShortIsLoggedAndDropped)
{
    AhCall("Enter", 22);
    Body body;
    body.Byte(1).Byte(2).Int(7).Int(0);
    // This record is complete, and still nothing of it may be handed on: the list goes to the area
    // once it has been read to its end, so the failure in the next record loses both.
    AhMember(body, 7, "Ola", 20, {}, 0, 0, 1);
    // After the name come four bytes of balance, but only these two are left, so the read runs off
    // the end of the body there.
    body.Int(8).String("Per").Short(1);
    LogCapture log;
    AhDispatch(8, body);
    EXPECT_EQ(AhErrors(log), 1u);
    EXPECT_TRUE(AhLines(log).empty());
    EXPECT_EQ(AhStr("SecondLevel"), "ListAreaMessageHandler");
    EXPECT_EQ(AhSubHandler(), "AreaMessageHandler");
}

// The dice table: two zone bytes first (another zone: ignored), then its commands, read back
// from the table (seconds, each seat's bets with + once they arrived, the dice, the chips on the
// squares as amount@square, the payouts, the current actor and the flights). The table is
// joined with the player at seat 0, the owner 11 at seat 1, 12 at seat 2 and two empty seats.
TEST_F(AreaHandlerTest, DiceTableMessagesFillTheSeatTable)
{
    const auto seated = [] { AhCall("SeatDice"); };
    // Builds a set-up that adds n members. The inner lambda has to hold n by value, because it
    // runs later, inside AhRunCases, when the call to members(n) has long returned.
    const auto members = [](int n) { return [n] { AhCall("AddMembers", n); }; };
    // One group for each of the five seats, each with six squares. The expected texts below share
    // it, so a change of the table's size has to be made here and in the texts written out in
    // full.
    const std::string noBets = " bets 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0";
    // The table as it is before any message: no dice (-1), no payouts, no actor. Cases that are
    // ignored or dropped read this back to show that nothing was stored before the message failed.
    const std::string untouched = "seconds 0" + noBets + " dice -1,-1,-1 chips payouts none actor -1 flights 0";
    const std::string dice456 = "seconds 0" + noBets + " dice 4,5,6 chips payouts none actor -1 flights 0";
    // Seat 3's row after 21. The + marks the row as arrived, and each amount shows as chips on its
    // own square, from 1@0 to -6@5. The last byte is sent as -6, so the amounts are read as
    // signed.
    const std::string seat3 = "seconds 0 bets 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 +1,2,3,4,5,-6 0,0,0,0,0,0 dice -1,-1,-1 "
                              "chips 1@0 2@1 3@2 4@3 5@4 -6@5 payouts none actor -1 flights 0";
    // After 62 with two members: 5 seconds, then six bytes for each member, stored in rows 0 and
    // 1. No + appears, and the chips shown are those of row 0, one on each square.
    const std::string closed = "seconds 5 bets 1,1,1,1,1,1 2,2,2,2,2,2 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 dice -1,-1,-1 "
                               "chips 1@0 1@1 1@2 1@3 1@4 1@5 payouts none actor -1 flights 0";
    // After 65 with seat 1, from 3, to 4, count 2: the 2 is stored in row 1 at square 4, the
    // source square stays 0, and the chips are reported as moving 3>4 instead of as an amount on a
    // square.
    const std::string moved = "seconds 0 bets 0,0,0,0,0,0 0,0,0,0,2,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 dice -1,-1,-1 "
                              "chips moving 3>4 payouts none actor -1 flights 0";
    // Several expected texts are c_str() of temporaries. They stay valid because temporaries live
    // until the end of this whole call; moving the cases into a named vector would leave dangling
    // pointers. The ranges show in the numbers: seats 0 to 4, squares 0 to 5. For 37 the dice
    // 4,5,6 are accepted although the third is 6, while a first die of 6 fails.
    AhRunCases({
        {"another zone is ignored", 22, seated, 20, Body().Byte(1).Byte(3).Byte(9), {}, 0, "DiceTable", untouched.c_str()},
        {"20 starts the game and clears every ready mark", 22, [seated] { seated(); AhCall("MarkAllReady"); }, 20, Body().Byte(1).Byte(2).Byte(9), {}, 0,
         "AreaState", "mode 5 kind 2 flags 0/0 refresh 0 list 9 hit 0 winner -1 title Dice table transition -1 screen -", "Members", "100:0,11:0,12:0,-1:0,-1:0"},
        {"20 before the table's seats is logged and dropped", 22, nullptr, 20, Body().Byte(1).Byte(2).Byte(9), {}, 1},
        {"21 with seat -1 opens the bets again", 22, [] { AhCall("SeatDice"); AhCall("SetListWaiting"); }, 21, Body().Byte(1).Byte(2).Byte(-1), {}, 0,
         "AreaState", "mode 5 kind 2 flags 0/0 refresh 0 list 0 hit 0 winner -1 title Dice table transition -1 screen -"},
        {"21 fills a seat's row and shows its chips", 22, seated, 21, Body().Byte(1).Byte(2).Byte(3).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(-6),
         {}, 0, "DiceTable", seat3.c_str()},
        {"21 for seat 5 is logged and dropped", 22, seated, 21, Body().Byte(1).Byte(2).Byte(5).Byte(1), {}, 1, "DiceTable", untouched.c_str()},
        {"21 for a seat beyond the table is logged and dropped", 22, nullptr, 21, Body().Byte(1).Byte(2).Byte(8).Byte(1), {}, 1},
        {"37 keeps the results and throws the dice", 22, seated, 37, Body().Byte(1).Byte(2).Byte(4).Byte(5).Byte(6), {}, 0, "DiceTable", dice456.c_str()},
        {"37 whose first die is past the squares is logged and dropped", 22, seated, 37, Body().Byte(1).Byte(2).Byte(6).Byte(5).Byte(6), {}, 1,
         "DiceTable", untouched.c_str()},
        {"100 grants seat 2 its move", 22, seated, 100, Body().Byte(1).Byte(2).Byte(2), {}, 0, "DiceTable",
         ("seconds 0" + noBets + " dice -1,-1,-1 chips payouts none actor 12 flights 0").c_str()},
        {"100 for seat -3 is logged and dropped", 22, seated, 100, Body().Byte(1).Byte(2).Byte(-3), {}, 1, "DiceTable", untouched.c_str()},
        {"60 starts a flight", 22, seated, 60, Body().Byte(1).Byte(2).Byte(0).Byte(2).Int(70000), {}, 0, "DiceTable",
         ("seconds 0" + noBets + " dice -1,-1,-1 chips payouts none actor -1 flights 1").c_str()},
        {"60 of 0 starts none", 22, seated, 60, Body().Byte(1).Byte(2).Byte(0).Byte(2).Int(0), {}, 0, "DiceTable", untouched.c_str()},
        {"60 from seat 7 is logged and dropped", 22, seated, 60, Body().Byte(1).Byte(2).Byte(7).Byte(2).Int(5), {}, 1, "DiceTable", untouched.c_str()},
        {"62 fills one row per member", 22, members(2), 62, Body().Byte(1).Byte(2).Byte(5).Byte(1).Byte(1).Byte(1).Byte(1).Byte(1).Byte(1).Byte(2).Byte(2).Byte(2).Byte(2).Byte(2).Byte(2),
         {}, 0, "DiceTable", closed.c_str()},
        {"62 with more members than seat rows is logged and dropped", 22, members(6), 62, Body().Byte(1).Byte(2).Byte(5), {}, 1, "DiceTable", untouched.c_str()},
        {"65 with from equal to to does nothing", 22, seated, 65, Body().Byte(1).Byte(2).Byte(0).Byte(3).Byte(3).Byte(2), {}, 0, "DiceTable", untouched.c_str()},
        {"65 with count 0 does nothing", 22, seated, 65, Body().Byte(1).Byte(2).Byte(0).Byte(3).Byte(4).Byte(0), {}, 0, "DiceTable", untouched.c_str()},
        {"65 with a negative count does nothing", 22, seated, 65, Body().Byte(1).Byte(2).Byte(0).Byte(3).Byte(4).Byte(-1), {}, 0, "DiceTable", untouched.c_str()},
        {"65 stores the count at (seat, to) and moves the chips", 22, seated, 65, Body().Byte(1).Byte(2).Byte(1).Byte(3).Byte(4).Byte(2), {}, 0,
         "DiceTable", moved.c_str()},
        {"65 to square 6 is logged and dropped", 22, seated, 65, Body().Byte(1).Byte(2).Byte(1).Byte(3).Byte(6).Byte(2), {}, 1, "DiceTable", untouched.c_str()},
        {"51 reads one value per member", 22, [] { AhCall("AddEmptySeats", 2); }, 51, Body().Byte(1).Byte(2).Int(5).Int(-6), {}, 0, "DiceTable",
         ("seconds 0" + noBets + " dice -1,-1,-1 chips payouts 5,-6 actor -1 flights 0").c_str()},
        {"51 without members", 22, nullptr, 51, Body().Byte(1).Byte(2), {}, 0, "DiceTable",
         ("seconds 0" + noBets + " dice -1,-1,-1 chips payouts  actor -1 flights 0").c_str()},
        {"51 with fewer values than members is logged and dropped", 22, members(2), 51, Body().Byte(1).Byte(2).Int(5), {}, 1, "DiceTable", untouched.c_str()},
        {"49 does nothing", 22, nullptr, 49, Body().Byte(1).Byte(2), {}, 0},
        {"an unknown code is ignored", 22, nullptr, 120, Body().Byte(1).Byte(2).Int(1), {}, 0},
    });
}

// The object areas: every command but 37 starts with the zone bytes.
TEST_F(AreaHandlerTest, ObjectAreaMessagesReachTheCurrentObjectArea)
{
    // The start's notice bubble is laid out with the speech font.
    const auto bubbleFont = [] { AhCall("GiveBubbleFont"); };
    // Gives the area the two objects that 22 and 37 name by id, shown as p5 and p6. Id 7 is left
    // out on purpose: the case that names it expects the error.
    const auto objects = [] {
        AhObject(5, 4, 1000, 300);
        AhObject(6, 4, 1000, 300);
    };
    // 37 is read as groups to the end of its body: a result byte, an id, an experience int and an
    // amount int. Result 1 reads "wins", -1 "loses", 0 "draws", and 2 gives the bare name. A group
    // with both numbers 0 becomes "No change.", while one with experience 10 and amount 0 still
    // gets its full line. Where ready marks are to be cleared, the set-up first seats members who
    // are ready, so that the zeros mean something.
    AhRunCases({
        {"20 for another zone is ignored", 1, nullptr, 20, Body().Byte(2).Byte(2).Byte(3).Int(4), {}, 0},
        {"20 on the tile area starts a game and shows the area", 5, bubbleFont, 20, Body().Byte(1).Byte(2).Byte(3).Int(4), {}, 0,
         "TileGame", "playing True turn 4 seconds 3 game True", "Shown", "screen TileArea entries - records 0 - overlay False"},
        {"21 is a five-in-a-row move", 1, nullptr, 21, Body().Byte(1).Byte(2).Int(3).Byte(4).Byte(5).Int(6), {}, 0},
        {"22 names the object and clears every ready mark", 1, [objects] { AhCall("SeatTable"); objects(); }, 22, Body().Byte(1).Byte(2).Int(6).Byte(4).Byte(5),
         {}, 0, "RoundEnd", "'p6 has made the final move.' 50", "Members", "5:0,100:0"},
        {"22 naming no object is logged after the move", 1, objects, 22, Body().Byte(1).Byte(2).Int(7).Byte(4).Byte(5), {}, 1},
        {"23 shows its text and clears every ready mark", 1, [] { AhCall("SeatTable"); }, 23, Body().Byte(1).Byte(2).Int(3).String("done"), {}, 0,
         "RoundEnd", "'done' 50", "Members", "5:0,100:0"},
        {"25 with an empty body shows its message and clears every ready mark", 1, [] { AhCall("SeatTable"); }, 25, Body().Byte(1).Byte(2), {}, 0,
         "RoundEnd", "'No move is possible.' 50", "Members", "5:0,100:0"},
        {"25 for another zone is ignored", 1, nullptr, 25, Body().Byte(1).Byte(0), {}, 0},
        {"37 has no zone bytes and is always taken", 1, objects, 37,
         Body().Byte(1).Int(5).Int(150).Int(-20).Byte(-1).Int(6).Int(0).Int(0).Byte(0).Int(5).Int(-50).Int(3).Byte(2).Int(6).Int(10).Int(0),
         {"ListPopup.SetItems ['p5: wins', 'Experience +75%, amount -20 coins.', 'p6: loses', 'No change.', 'p5: draws', "
          "'Experience -25%, amount +3 coins.', 'p6', 'Experience +10%, amount +0 coins.']"}, 0},
        {"37 with an empty body hands an empty list", 1, nullptr, 37, {}, {"ListPopup.SetItems []"}, 0},
        {"24 is ignored", 1, nullptr, 24, Body().Byte(1).Byte(2), {}, 0},
    });
}

// Five-in-a-row's table from the server: 8 joins it (the player, id 100, at the bottom), 16
// confirms a ready mark; a seat list shorter than the two seats is the runtime's index error,
// logged, and that message dropped with the area still current.
TEST_F(AreaHandlerTest, FiveInRowJoinsTheTableTheServerReports)
{
    // Appends one member in the field order of 8. The explicit Body& return type is needed: a
    // deduced one would be a copy, and the nested calls below could not write into the same body.
    const auto member = [](Body& body, int id, bool ready) -> Body& {
        return body.Int(id).String("p").Int(10).Byte(0).Int(0).Byte(ready ? 1 : 0).Short(-1);
    };
    Body two = Body().Byte(1).Byte(2).Int(7).Int(50);
    // The inner call runs first, so id 7 takes seat 0 and the player, 100, seat 1. Both are sent
    // not ready; 7 still ends ready because the start of the message names it.
    member(member(two, 7, false), 100, false);
    // One member for a table of two seats: a well-formed body, so the failure comes from joining
    // the table and not from reading the message.
    Body one = Body().Byte(1).Byte(2).Int(7).Int(50);
    member(one, 100, false);
    // Joins the table inside the set-up, before the capture starts. The case for 16 then has two
    // seated members and counts only what 16 itself logs.
    const auto joined = [two] { AhDispatch(8, two); };
    AhRunCases({
        {"8 with both seats", 1, [] { AhCall("FillTableLists"); }, 8, two, {}, 0, "Table",
         "owner 7 seat 1 anchors 0 2 ready 1 0 current", "Seats", "7 'p' xp 0 ready 1 at 480,110, 100 'p' xp 0 ready 0 at 480,630; anchors 0 2; value 50; lists 0/0"},
        {"16 confirms the player's ready mark", 1, joined, 16, Body().Int(100).Byte(1), {}, 0, "Table",
         "owner 7 seat 1 anchors 0 2 ready 1 1 current"},
        {"8 with fewer seats than the table has", 1, nullptr, 8, one, {}, 1, "Table", "owner 0 seat 0 anchors 0 0 0 0 ready current"},
    });
}

// The duel's and the dice table's table from the server: 8 joins it (the player, id 100, at
// the bottom anchor), 16 confirms a ready mark; a seat list shorter than the seats is the
// runtime's index error, logged, and that message dropped. (The read-back's last word says
// whether five-in-a-row is the current area: it is not.)
TEST_F(AreaHandlerTest, TheDuelAndTheDiceTableJoinTheTableTheServerReports)
{
    // An empty seat is its id -1 alone.
    const auto member = [](Body& body, int id) -> Body& { return id == -1 ? body.Int(-1) : body.Int(id).String("p").Int(10).Byte(0).Int(0).Byte(0).Short(-1); };
    Body duel = Body().Byte(1).Byte(2).Int(7).Int(50);
    member(member(duel, 7), 100);
    // Five seats for the dice table, written from the innermost call outwards: 7, the player, an
    // empty seat, 8 and another empty seat. The gap in the middle shows that an empty seat keeps
    // its position and that 8 still lands in seat 3.
    Body dice = Body().Byte(1).Byte(2).Int(7).Int(50);
    member(member(member(member(member(dice, 7), 100), -1), 8), -1);
    // One member for the duel's two seats, the same shortage as in the five-in-a-row test.
    Body short2 = Body().Byte(1).Byte(2).Int(7).Int(50);
    member(short2, 100);
    const auto joinedDice = [dice] { AhDispatch(8, dice); };
    // A seat's place follows its anchor: seats 0 to 4 have anchors 1 2 3 4 0, so 7 stands at
    // 40,380, the player at 480,-10 and 8, in seat 3, at 932,110. Empty seats are not placed and
    // stay at 0,0.
    AhRunCases({
        {"8 at the duel", 21, [] { AhCall("FillTableLists"); }, 8, duel, {}, 0, "Table",
         "owner 7 seat 1 anchors 0 2 ready 1 0 not current", "Seats", "7 'p' xp 0 ready 1 at 0,110, 100 'p' xp 0 ready 0 at 0,630; anchors 0 2; value 50; lists 0/0"},
        {"8 at the dice table", 22, [] { AhCall("FillTableLists"); }, 8, dice, {}, 0, "Table",
         "owner 7 seat 1 anchors 1 2 3 4 0 ready 1 0 0 0 0 not current", "Seats", "7 'p' xp 0 ready 1 at 40,380, 100 'p' xp 0 ready 0 at 480,-10, -1 '' xp 0 ready 0 at 0,0, 8 'p' xp 0 ready 0 at 932,110, -1 '' xp 0 ready 0 at 0,0; anchors 1 2 3 4 0; value 50; lists 0/0"},
        {"16 at the dice table confirms the ready mark", 22, joinedDice, 16, Body().Int(100).Byte(1), {}, 0, "Table",
         "owner 7 seat 1 anchors 1 2 3 4 0 ready 1 1 0 0 0 not current"},
        {"8 at the duel with one seat", 21, nullptr, 8, short2, {}, 1},
    });
}

// A five-in-a-row move outside the board from the server: the runtime's index error is logged,
// that message dropped, and the area stays current and takes the next move.
TEST_F(AreaHandlerTest, FiveInRowMovesOutsideTheBoardAreDropped)
{
    // Both coordinates are tried past the upper edge and below 0. They travel as signed bytes, so
    // -128 is the lowest value a message can carry.
    const struct
    {
        const char* name;
        int x, y;
    } cases[] = {{"x 20", 20, 3}, {"y 25", 3, 25}, {"x -1", -1, 3}, {"y -128", 3, -128}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The read-back shows the current turn and then the stones. A dropped move leaves turn -1
        // and no stone; the move to 4,5 gives "6 4,5:3", the last int of the body as the turn and
        // the first as the value on the square.
        AhRunCases({{"the bad move", 1, nullptr, 21, Body().Byte(1).Byte(2).Int(3).Byte(c.x).Byte(c.y).Int(6), {}, 1,
                     "FiveInRow", "current turn -1"},
                    {"the next move", 1, nullptr, 21, Body().Byte(1).Byte(2).Int(3).Byte(4).Byte(5).Int(6), {}, 0,
                     "FiveInRow", "current turn 6 4,5:3"}});
    }
}

namespace
{
Body& AhBoard(Body& body, int first)
{
    // 64 cells: the given value first, -1 last and 0 between. The two ends differ, so a board read
    // one byte too early or too late shows up in the read-back, as "cells 7 0 -1" for a first
    // value of 7.
    for (int i = 0; i < 64; i++)
        body.Byte(i == 0 ? first : i == 63 ? -1 : 0);
    return body;
}

const char* const kAhBoardText = "[[7, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], "
                                 "[0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, -1]]";
}

// The scrolling area: 20 starts the game (gauges, speed doubled, action 4), 51 ends it (speed
// halved, state 0, balances, floating amounts and result lines for amounts that are not 0), so
// that after both each player's speed is as before.
TEST_F(AreaHandlerTest, ScrollingAreaStartAndResultsRestoreTheSpeed)
{
    AhCall("Enter", 21);
    AhZone(1, 2);
    // The two speeds differ and one is odd, so doubling and halving can be checked for each player
    // separately: 4 goes to 8 and back, 7 to 14 and back.
    AhObject(5, 4, 1000, 300);
    AhObject(6, 7, 1000, 300);
    Body start;
    // The zone, then the 3 that reads back as the timer and the 9 that reads back as the turn. The
    // board follows, and after it the two players.
    start.Byte(1).Byte(2).Byte(3).Int(9);
    AhBoard(start, 7);
    // For each player an id and four shorts. Player 5's 11, 900, 250, 800 read back as "11 900/900
    // 250/800": the second short fills the first gauge and is also its maximum, while the second
    // gauge gets its value and maximum from separate shorts.
    start.Int(5).Short(11).Short(900).Short(250).Short(800).Int(6).Short(12).Short(700).Short(200).Short(600);
    {
        LogCapture log;
        AhDispatch(20, start);
        EXPECT_EQ(AhErrors(log), 0u);
        EXPECT_TRUE(AhLines(log).empty());
        EXPECT_EQ(AhStr("Duel"), "turn 9 selection -1 cursor 0 cells 7 0 -1 busy timer 3 winner -1 effects 0");
    }
    EXPECT_EQ(AhStr("Object", 5), "speed 8 state 3 balance 0 experience 0 level 0 gauges 11 900/900 250/800 deltas 0 0 mark 0 hit 0 action 4");
    EXPECT_EQ(AhStr("Object", 6), "speed 14 state 3 balance 0 experience 0 level 0 gauges 12 700/700 200/600 deltas 0 0 mark 0 hit 0 action 4");

    const struct
    {
        const char* name;
        // What 51 sends for each player. The first pair, 0 and 0, is the case where no result
        // line, floating number or winner may appear; in the second the player with the positive
        // amount is the winner.
        int amount5, amount6;
        const char* lines;
        const char* state;
    } results[] = {
        {"both amounts 0: no lines, no winner", 0, 0, "ListPopup.SetItems []", "winner -1"},
        {"a winner and a loser", 5, -3,
         "ListPopup.SetItems [' and gives up ', 'p5: wins and gains 5 coins', ' and gives up ', 'p6: loses and gives up -3 coins']", "winner 5"},
    };
    for (const auto& r : results)
    {
        SCOPED_TRACE(r.name);
        AhCall("Reset");
        AhCall("Enter", 21);
        AhZone(1, 2);
        AhObject(5, 4, 1000, 300);
        AhObject(6, 7, 1000, 300);
        // The game is started again for each result, since the reset dropped the earlier one.
        // Without it the speeds would not be doubled, and the halving would leave 2 instead of 4.
        // It comes before the capture, so its log entries are not counted.
        AhDispatch(20, start);
        // Two seats without a member (id -1) whose ready marks are set. That makes the zeros in
        // the Members text below a change brought about by 51.
        AhCall("AddReadySeats", 2);
        LogCapture log;
        AhDispatch(51, Body().Byte(1).Byte(2).Int(5).Int(r.amount5).Int(6).Int(r.amount6));
        EXPECT_EQ(AhErrors(log), 0u);
        EXPECT_EQ(AhLines(log), std::vector<std::string>({r.lines}));
        EXPECT_EQ(AhStr("Members"), "-1:0,-1:0") << "every ready mark cleared";
        EXPECT_NE(AhStr("Duel").find(" over "), std::string::npos) << AhStr("Duel");
        // Speed 4 is the value from before the start, so the doubling has been undone exactly. The
        // amount has been added to a balance that was 0 after the reset.
        EXPECT_EQ(AhStr("Walker", 5), "speed 4 state 0 balance " + std::to_string(r.amount5));
        EXPECT_EQ(AhStr("Walker", 6), "speed 7 state 0 balance " + std::to_string(r.amount6));
        EXPECT_NE(AhStr("AreaState").find(r.state), std::string::npos) << AhStr("AreaState");
        // Testing the first amount is enough, because the table has either both amounts 0 or
        // neither. The numbers carry their signs, +5 and -3, in the order of the body.
        EXPECT_EQ(AhStr("FloatingTexts"), r.amount5 ? "+5 at 0,0/-1/30; -3 at 0,0/-1/30" : "");
    }
}

TEST_F(AreaHandlerTest, ScrollingAreaMessagesReadTheirBodiesInOrder)
{
    // The gauges are the base for the deltas: 5 starts with 1000 and 300, 6 with 900 and 200.
    // Changing them changes the Deltas texts expected below.
    const auto players = [] {
        AhObject(5, 4, 1000, 300);
        AhObject(6, 4, 900, 200);
    };
    const auto board0 = [] { AhCall("DuelBoard"); };
    // Cases that send cells of the board need both the players and a filled board; the one with n
    // 0 needs only the players.
    const auto playersOnBoard = [players] {
        players();
        AhCall("DuelBoard");
    };
    Body board;
    // The -8 is the turn that comes before the 64 cells of 24. Being negative, it shows that the
    // turn is read as a signed int.
    board.Byte(1).Byte(2).Int(-8);
    AhBoard(board, 7);
    // A copy with the last cell taken off, so 63 cells remain and everything before the cut is
    // valid.
    AhWire shortBoard = board;
    shortBoard.pop_back();
    // The count 2, then two triples: the cell to clear, a cell to change and its new kind (10, 11,
    // 12 and 20, 21, 22). After -4, the 0 says no text follows. Each player sends an id, a mark, a
    // value, both gauges and a hit byte. Player 5 goes from 1000 to 990 and from 300 to 310, so
    // the deltas are -10 and 10; player 6 stays at 900 and falls from 200 to 150, so they are 0
    // and -50.
    const AhWire twoCells = Body().Byte(1).Byte(2).Byte(2).Byte(10).Byte(11).Byte(12).Byte(20).Byte(21).Byte(22).Byte(-4).Byte(0)
                                .Int(5).Byte(0).Short(0).Short(990).Short(310).Byte(1).Int(6).Byte(0).Short(0).Short(900).Short(150).Byte(0);
    // DuelBoard's kinds, row by row: each is (row + column) modulo 5, and cell n lies in row n /
    // 8, column n % 8. Cell 10 is row 1, column 2, so kind 3. Cases that must leave the board
    // alone read back exactly this.
    const char* const initialKinds =
        "0,1,2,3,4,0,1,2/1,2,3,4,0,1,2,3/2,3,4,0,1,2,3,4/3,4,0,1,2,3,4,0/4,0,1,2,3,4,0,1/0,1,2,3,4,0,1,2/1,2,3,4,0,1,2,3/2,3,4,0,1,2,3,4";
    // Cells run from 0 to 63, so 64 is the first bad one. In the refill case, clearing cell 10
    // moves the 2 above it down one row and puts -2 on top of column 2; cell 20 does the same over
    // two rows in column 4. Only then are kinds 12 and 22 set at cells 11 and 21, and they appear
    // unmoved in the result.
    AhRunCases({
        {"another zone is ignored", 21, players, 51, Body().Byte(1).Byte(1).Int(5).Int(1).Int(6).Int(1), {}, 0},
        {"64 with n 0 hands empty arrays and equal gauges store deltas of 0", 21, players, 64,
         Body().Byte(1).Byte(2).Byte(0).Byte(4).Byte(1).String("t").Int(5).Byte(2).Short(3).Short(1000).Short(300).Byte(0).Int(6).Byte(1).Short(4).Short(900).Short(200).Byte(0),
         {}, 0, "Deltas", "5: 0 0 mark 2 value 3 hit 0; 6: 0 0 mark 1 value 4 hit 0; area hit 0"},
        {"64 reads its cells and slots and sets the hit flag", 21, playersOnBoard, 64, twoCells, {}, 0, "Deltas",
         "5: -10 10 mark 0 value 0 hit 1; 6: 0 -50 mark 0 value 0 hit 0; area hit 1"},
        // Cells 10 and 20 go, their columns close up with new gems (-2) at the top, and the
        // pairs give cells 11 and 21 their kinds.
        {"64 clears, refills and sets the new kinds", 21, playersOnBoard, 64, twoCells, {}, 0, "DuelKinds",
         "0,1,-2,3,-2,0,1,2/1,2,2,12,4,1,2,3/2,3,4,0,0,22,3,4/3,4,0,1,2,3,4,0/4,0,1,2,3,4,0,1/0,1,2,3,4,0,1,2/1,2,3,4,0,1,2,3/2,3,4,0,1,2,3,4"},
        {"64 with a cell past the board is logged and leaves the board", 21, playersOnBoard, 64,
         Body().Byte(1).Byte(2).Byte(1).Byte(64).Byte(11).Byte(12).Byte(0).Byte(0)
             .Int(5).Byte(0).Short(0).Short(990).Short(310).Byte(0).Int(6).Byte(0).Short(0).Short(900).Short(150).Byte(0),
         {}, 1, "DuelKinds", initialKinds},
        {"21 replays the opponent's swap", 21, board0, 21, Body().Byte(1).Byte(2).Int(3).Byte(4).Byte(5), {}, 0, "Duel",
         "turn -1 selection 4 cursor 5 cells 0 2 4 busy timer 0 winner -1 effects 0"},
        {"21 with a cell past the board is logged and dropped", 21, board0, 21, Body().Byte(1).Byte(2).Int(3).Byte(4).Byte(64), {}, 1, "Duel",
         "turn -1 selection 0 cursor 0 cells 0 2 4 busy timer 0 winner -1 effects 0"},
        {"49 passes the turn", 21, nullptr, 49, Body().Byte(1).Byte(2).Int(3), {}, 0, "Duel",
         "turn 3 selection -1 cursor 0 cells none none none timer 0 winner -1 effects 0"},
        {"24 reads a board", 21, nullptr, 24, board, {}, 0, "Duel", "turn -8 selection 0 cursor 0 cells 7 0 -1 busy timer 0 winner -1 effects 0"},
        {"24 of 63 bytes is logged and dropped", 21, board0, 24, shortBoard, {}, 1, "DuelKinds", initialKinds},
        {"50 is ignored", 21, nullptr, 50, Body().Byte(1).Byte(2).Int(3), {}, 0},
        {"51 for a player not in the area is logged", 21, players, 51, Body().Byte(1).Byte(2).Int(7).Int(1), {}, 1},
        {"a cut 20 is logged and dropped", 21, players, 20, Body().Byte(1).Byte(2).Byte(3).Int(9).Byte(1), {}, 1},
    });
}

namespace
{
// The message's observed lines with each card record shortened to its value ("card V").
std::vector<std::string> AhCardLines(const LogCapture& log)
{
    std::vector<std::string> lines = AhLines(log);
    for (std::string& line : lines)
    {
        size_t at;
        // A line can hold several records. Each round replaces one by text without the searched
        // opening, so the loop ends when none are left.
        while ((at = line.find("{frameTable=")) != std::string::npos)
        {
            const size_t value = line.find(" value=", at);
            const size_t end = line.find('}', at);
            // A record without a value or a closing brace cannot be shortened. The break is
            // needed, since the same record would otherwise be found again without end; the line
            // then stays partly long and fails the comparison visibly.
            if (value == std::string::npos || end == std::string::npos)
                break;
            // 7 is the length of " value=". The number runs up to the next space, so "value=12 "
            // inside a record gives "card 12" in place of everything from the opening to the
            // closing brace.
            const size_t valueEnd = line.find(' ', value + 7);
            line.replace(at, end - at + 1, "card " + line.substr(value + 7, valueEnd - value - 7));
        }
    }
    return lines;
}
}

// The card tables: the zone bytes first (another zone: nothing more is read), then each
// command's body; a failure drops the rest of the message and the handler stays. What each body
// does to the two tables is checked with seated players in tests/Game/Areas/CardTableTests.cpp.
TEST_F(AreaHandlerTest, CardTableMessagesReadTheirBodiesInOrder)
{
    // All the cases expect no observed lines and an empty queue; they differ in whether an error
    // is logged. An ignored message logs none, and a body that is too long for its target or cut
    // short logs one.
    const struct
    {
        const char* name;
        int kind;
        int command;
        AhWire body;
        std::vector<std::string> lines;
        size_t errors;
        std::vector<std::string> queued;
    } cases[] = {
        {"another zone ends the message unread", 7, 51, Body().Byte(1).Byte(3).Byte(5), {}, 0, {}},
        {"another zone on the second table", 3, 20, Body().Byte(0).Byte(2).Byte(5), {}, 0, {}},
        {"51: more than 11 cards for a seat are logged and dropped", 7, 51,
         Body().Byte(1).Byte(2).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0)
             .Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(6).Byte(7).Byte(8).Byte(9).Byte(10).Byte(11).Byte(12).Byte(13),
         {}, 1, {}},
        {"65 with more than twelve values is logged and dropped", 7, 65,
         Body().Byte(1).Byte(2).Int(7).Byte(0).Byte(0).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Byte(6).Byte(7).Byte(8).Byte(9).Byte(10).Byte(11).Byte(12).Byte(13),
         {}, 1, {}},
        {"a cut 49 is logged and dropped", 7, 49, Body().Byte(1).Byte(2).Int(1).Short(2), {}, 1, {}},
        {"second table 50 without bytes only resets", 3, 50, Body().Byte(1).Byte(2), {}, 0, {}},
        {"second table 53 with fewer than thirteen values is logged", 3, 53, Body().Byte(1).Byte(2).Int(4).Byte(1).Byte(2).Byte(3), {}, 1, {}},
        {"an unknown code is ignored", 3, 99, Body().Byte(1).Byte(2).Int(1), {}, 0, {}},
    };
    // Follows the same steps as AhRunCases, with two differences: the card records are shortened
    // before the comparison, and the queue is checked, so a dropped message must not make the
    // client answer.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AhCall("Reset");
        AhCall("Enter", c.kind);
        AhZone(1, 2);
        const std::string second = AhStr("SecondLevel");
        LogCapture log;
        AhDispatch(c.command, c.body);
        EXPECT_EQ(AhCardLines(log), c.lines);
        EXPECT_EQ(AhErrors(log), c.errors);
        EXPECT_EQ(AhQueued(), c.queued);
        EXPECT_EQ(AhStr("SecondLevel"), second);
    }
}

// The second table's flags: 21 sets the second, 50 and 53 the third and 50 clears the waiting flag.
TEST_F(AreaHandlerTest, TheSecondTablesCommandsSetTheAreasFlags)
{
    const struct
    {
        int command;
        AhWire body;
        // Only this part of the state text is searched for. The first number is the flag that 21
        // sets, the second the one that 50 and 53 set; as the pair is matched together, the other
        // flag must still be 0.
        const char* flags;
    } cases[] = {
        {21, Body().Byte(1).Byte(2).Int(1).Byte(0).Int(3), "flags 1/0"},
        {50, Body().Byte(1).Byte(2), "flags 0/1"},
        {53, Body().Byte(1).Byte(2).Int(1), "flags 0/1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        AhCall("Reset");
        AhCall("Enter", 3);
        AhZone(1, 2);
        // The waiting flag is switched on before each command, so "no" after 50 is a change and
        // "yes" after 21 and 53 shows that they leave it alone.
        AhCall("SetExtraWaiting");
        AhDispatch(c.command, c.body);
        EXPECT_NE(AhStr("AreaState").find(c.flags), std::string::npos) << AhStr("AreaState");
        EXPECT_EQ(AhStr("ExtraWaiting"), c.command == 50 ? "no" : "yes");
    }
}

// Each kind of bad input from the server, then a good message: the bad one is the runtime's
// error, logged by the dispatcher's guard and dropped; the area stays installed and handles the
// next message.
TEST_F(AreaHandlerTest, BadDuelAndDiceMessagesAreDroppedAndTheNextIsHandled)
{
    Body shortBoard;
    shortBoard.Byte(1).Byte(2).Int(6);
    // One cell fewer than the 64 a board needs; the zone and the turn before it are complete, so
    // the failure comes at the very end of the read.
    for (int i = 0; i < 63; i++)
        shortBoard.Byte(0);
    const struct
    {
        const char* name;
        int kind;
        const char* setUp;
        int badCommand;
        AhWire bad;
        int goodCommand;
        AhWire good;
        const char* readBack;
        // Null in the one case that is checked through the player object instead of a table text;
        // the end of the loop tells the two apart.
        const char* expected;
    } cases[] = {
        {"a duel board of 63 bytes", 21, "DuelBoard", 24, shortBoard, 49, Body().Byte(1).Byte(2).Int(6), "Duel",
         "turn 6 selection -1 cursor 0 cells 0 2 4 busy timer 0 winner -1 effects 0"},
        {"a duel cell past the board", 21, "DuelBoard", 21, Body().Byte(1).Byte(2).Int(6).Byte(0).Byte(70), 49, Body().Byte(1).Byte(2).Int(6), "Duel",
         "turn 6 selection -1 cursor 0 cells 0 2 4 busy timer 0 winner -1 effects 0"},
        {"a duel 64 with a cell past the board", 21, "DuelBoard", 64,
         Body().Byte(1).Byte(2).Byte(1).Byte(64).Byte(11).Byte(12).Byte(0).Byte(0)
             .Int(5).Byte(3).Short(7).Short(990).Short(310).Byte(1).Int(6).Byte(0).Short(0).Short(900).Short(150).Byte(0),
         49, Body().Byte(1).Byte(2).Int(6), "Object", nullptr},
        {"a duel 51 with one seat's ints", 21, "DuelBoard", 51, Body().Byte(1).Byte(2).Int(5).Int(1), 49, Body().Byte(1).Byte(2).Int(6), "Duel",
         "turn 6 selection -1 cursor 0 cells 0 2 4 busy timer 0 winner -1 effects 0"},
        {"a dice seat past the seats", 22, "SeatDice", 21, Body().Byte(1).Byte(2).Byte(5).Byte(1), 37, Body().Byte(1).Byte(2).Byte(1).Byte(2).Byte(3), "DiceTable",
         "seconds 0 bets 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 dice 1,2,3 chips payouts none actor -1 flights 0"},
        {"a dice square past the squares", 22, "SeatDice", 65, Body().Byte(1).Byte(2).Byte(0).Byte(1).Byte(9).Byte(2), 37, Body().Byte(1).Byte(2).Byte(1).Byte(2).Byte(3), "DiceTable",
         "seconds 0 bets 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 dice 1,2,3 chips payouts none actor -1 flights 0"},
        {"a die past the squares", 22, "SeatDice", 37, Body().Byte(1).Byte(2).Byte(9).Byte(2).Byte(3), 37, Body().Byte(1).Byte(2).Byte(1).Byte(2).Byte(3), "DiceTable",
         "seconds 0 bets 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 dice 1,2,3 chips payouts none actor -1 flights 0"},
        {"a dice 51 with fewer ints than seats", 22, "SeatDice", 51, Body().Byte(1).Byte(2).Int(5).Int(6), 37, Body().Byte(1).Byte(2).Byte(1).Byte(2).Byte(3), "DiceTable",
         "seconds 0 bets 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 0,0,0,0,0,0 dice 1,2,3 chips payouts none actor -1 flights 0"},
    };
    // The good message is dispatched right after the bad one, with no reset between them, so its
    // read-back also shows what the bad message left behind. In the duel cases turn 6 comes from
    // the good 49, and "cells 0 2 4" is still the board from the set-up.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AhCall("Reset");
        AhCall("Enter", c.kind);
        AhZone(1, 2);
        // Only the duel's messages name players 5 and 6. The dice table gets its members from
        // SeatDice instead.
        if (c.kind == 21)
        {
            AhObject(5, 4, 1000, 300);
            AhObject(6, 4, 900, 200);
        }
        AhCall(c.setUp);
        {
            // The two messages have a capture each, in its own scope, so the one error of the bad
            // message cannot be counted against the good one.
            LogCapture log;
            AhDispatch(c.badCommand, c.bad);
            EXPECT_EQ(AhErrors(log), 1u);
        }
        {
            LogCapture log;
            AhDispatch(c.goodCommand, c.good);
            EXPECT_EQ(AhErrors(log), 0u);
        }
        EXPECT_EQ(AhSubHandler(), "AreaMessageHandler");
        if (c.expected)
            EXPECT_EQ(AhStr(c.readBack), c.expected);
        else
            EXPECT_EQ(AhStr("Object", 5), "speed 4 state 3 balance 0 experience 0 level 0 gauges 0 1000/1000 300/1000 deltas 0 0 mark 0 hit 0 action 4")
                << "the seats stay as they were";
    }
}
