// The map screen's server side on the host level's controller (probe ServerMessagesProbe): the
// map entry (50), the custom map (-93), the characters' messages, questions, invitations, stat
// changes, chat, the world map's places, bad input and the connection lost under a question.
// Requests go to a recording transport (each "command(hex body)"). The player Mira has id 7 at
// (100, 100); Bren, id 8, stands idle at (200, 100) wearing item 41; map 26 is shown.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>

// Named, not anonymous: the area's tests are compiled as one unit.
namespace ServerMessagesCases
{
using ServerMessagesTest = HostLevelTest;

// An id that no map character has.
const int kStranger = 99;

MonoClass* SProbe() { return ProbeClass("ServerMessagesProbe"); }

std::string SText(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

std::string SCall(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(SProbe(), method, arguments, &raised);
    EXPECT_EQ(raised, "") << method;
    return SText(result);
}

std::string MapEntry(int number, int variant, const std::string& setup) { return SCall("MapEntry", {&number, &variant, NewString(setup)}); }
std::string Character(const std::string& kind, int id) { return SCall("Character", {NewString(kind), &id}); }

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return bytes;
}

std::string CustomMap(const std::vector<uint8_t>& cells, int columns, int customId)
{
    return SCall("CustomMap", {NewByteArray(cells), &columns, &customId});
}

std::string Chat(const std::string& text, int mode, bool selected, bool bubble)
{
    MonoBoolean s = selected, b = bubble;
    return SCall("Chat", {NewString(text), &mode, &s, &b});
}

std::string Dispatched(int command, const std::vector<uint8_t>& body) { return SCall("Dispatched", {&command, NewByteArray(body)}); }

bool Contains(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }
}

using namespace ServerMessagesCases;

// Variant -1: only the failure box with the retry command 52; the map, the selection, the camera
// and the lists stay. The same map (not 14 to 16, no tutorial) is kept: its lists are emptied,
// the player put back with the entry's characters, and the position still goes out. Otherwise
// the map loads (the player at the entry's point, among its objects) and the screen becomes
// current.
TEST_F(ServerMessagesTest, AMapEntryFailsKeepsOrLoadsTheMapAsItsBytesSay)
{
    const struct
    {
        const char* name;
        int number, variant;
        const char* setup;
        std::vector<std::string> fragments;
    } cases[] = {
        {"variant -1 fails", 12, -1, "shown",
         {"map 26 world 26 selected yes,yes camera kept player 100,100 objects 7@100,100 8@200,100 fishing 1 effects 1 visitor facing - ",
          "| nothing | box 'The map could not be entered.' | - | ", "/id 52 | -"}},
        {"the same map is kept", 26, 0, "shown",
         {"map 26 world 26 selected no,no ", " player 100,101 objects 7@100,101 9@60,80 fishing 0 effects 0 visitor facing 2 target 60,80 current game ready 1",
          "| 54(00 64 00 65 02) 57(68) | no box"}},
        {"the same map from another screen is kept and the screen becomes current", 26, 0, "other screen",
         {" objects 7@100,101 9@60,80 fishing 0 effects 0 ", " current game ", "| 54(00 64 00 65 02) 57(68) | no box"}},
        {"the same map in tutorial mode loads again", 26, 0, "tutorial", {"map 26 world 26 ", " player 300,121 ", " 9@60,80 ", " current game "}},
        {"another map loads", 26, 0, "other map", {"map 26 world 26 ", " player 300,121 ", " 9@60,80 ", " current game ", "| 54(01 2C 00 79 02) 57(68) | no box"}},
        // A map that loads again empties the lists: the player is back among the objects.
        {"another map loads with the player on it", 26, 0, "other map", {" objects 7@300,121 9@60,80 fishing 0 "}},
        {"the same map in tutorial mode loads with the player on it", 26, 0, "tutorial", {" objects 7@300,121 9@60,80 fishing 0 "}},
        {"a new player's first entry onto the shown map without its sheet takes the entry's point", 26, 0, "new player",
         {"map 26 world 26 ", " player 300,121 objects 7@300,121 9@60,80 fishing 0 ", " current game ", "| 54(01 2C 00 79 02) 57(68) | no box"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string result = MapEntry(c.number, c.variant, c.setup);
        for (const std::string& fragment : c.fragments)
            EXPECT_TRUE(Contains(result, fragment)) << fragment << "\nin: " << result;
    }
}

// What else the entry does: its map objects (kind 5) rest where they lie and join the map's
// objects; its people take the variant of their kind-50 record and their layers in order; back
// on map 10 the player stands at the place an exit saved; in lesson mode maps 9 (first lesson
// started), 10 and 25 (second lesson started) go on with their lessons on a new guide; map 13
// starts track 81.
TEST_F(ServerMessagesTest, AMapEntryPlacesItsObjectsCompletesItsPeopleAndGoesOnWithTheMap)
{
    const struct
    {
        const char* name;
        int number;
        const char* setup;
        std::vector<std::string> fragments;
    } cases[] = {
        {"a map object rests where it lies and joins the objects", 26, "kept",
         {"objects 7@100,101 9@60,80 AreaObjectRecord | item aim 40,50 kind 5 | ", "| vera variant 2 items [52,51] |"}},
        {"back on map 10 the player stands at the saved exit", 10, "exit", {"| player 150,61 saved -1,-1 |"}},
        {"map 10 without a saved exit keeps the player's place", 10, "kept", {"| player 100,101 saved -1,-1 |"}},
        {"another map keeps the saved exit", 12, "exit", {"| player 100,101 saved 150,60 |"}},
        {"map 13 starts track 81", 13, "kept", {"| music 81 started"}},
        {"map 12 starts no track", 12, "kept", {"| music 81 no"}},
        {"no lesson outside lesson mode", 10, "kept", {"| lessons 0,0,0 guide none |"}},
        {"map 9 before the first lesson", 9, "lesson", {"| lessons 0,0,0 guide none |"}},
        {"map 9 goes on with the first lesson", 9, "lesson started", {"| lessons 2,1,0 guide new |"}},
        {"map 10 goes on with the map lesson", 10, "lesson", {"| lessons 0,0,1 guide new |"}},
        {"map 25 before the second lesson", 25, "lesson", {"| lessons 0,0,0 guide none |"}},
        {"map 25 goes on with the second lesson", 25, "lesson started", {"| lessons 1,2,0 guide new |"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int number = c.number;
        const std::string result = SCall("EntryExtras", {&number, NewString(c.setup)});
        for (const std::string& fragment : c.fragments)
            EXPECT_TRUE(Contains(result, fragment)) << fragment << "\nin: " << result;
    }
}

// Cells are read unsigned; the height is the cell count over the columns (integer division);
// the sky colour is the sky picture's pixel at column 0, row height - 1. A new custom map id
// asks for its sheet (-94) and waits; the shown one is entered at once. A map of 0 columns is
// dropped and leaves everything as it was.
TEST_F(ServerMessagesTest, ACustomMapTakesItsCellsUnsignedAndAsksForANewSheet)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> cells;
        int columns, customId;
        std::string expected;
    } cases[] = {
        {"a new id asks for its sheet", Bytes({1, 200, 255, 3, 0, 7}), 3, 6, "size 3x2 cells 6 [1,200,255,3] sky 1,0,0 number 30 world 26 ready 0 | -94(06)"},
        {"the height rounds down", Bytes({1, 2, 3, 4, 5, 6, 7}), 3, 6, "size 3x2 cells 7 [1,2,3,4] sky 1,0,0 number 30 world 26 ready 0 | -94(06)"},
        {"no cells", Bytes({}), 3, 6, "size 3x0 cells 0 [] sky 1,0,0 number 30 world 26 ready 0 | -94(06)"},
        {"0 columns is dropped", Bytes({1, 2, 3}), 0, 6, "size 20x10 cells 200 [0,0,0,0] sky unchanged number 26 world 26 ready 1 | nothing"},
        {"negative columns are dropped", Bytes({1, 2, 3}), -3, 6, "size 20x10 cells 200 [0,0,0,0] sky unchanged number 26 world 26 ready 1 | nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CustomMap(c.cells, c.columns, c.customId), c.expected);
    }
    // The shown custom map is entered at once: the map takes the message's number.
    const std::string same = CustomMap(Bytes({0, 1, 2, 3, 4, 5}), 3, 5);
    EXPECT_TRUE(Contains(same, " number 30 world 30 ")) << same;
    EXPECT_FALSE(Contains(same, "-94")) << same;
}

// Every message about a character that is not on the map changes nothing: the same state as
// when no message came.
TEST_F(ServerMessagesTest, MessagesAboutCharactersNotOnTheMapChangeNothing)
{
    const std::string untouched = Character("none", kStranger);
    for (const char* kind : {"-36", "-48", "-70", "-82", "-85", "move", "speech", "invite 0", "invite 1", "pair request", "pair result 0", "pair result 100",
                             "pair result 102"})
    {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Character(kind, kStranger), untouched);
    }
    // A joint action with a partner that is not idle changes nothing either.
    EXPECT_EQ(Character("pair request, busy partner", 8), Character("busy partner", 8));
}

// The messages about Bren (and the player's companion value): what each one changes.
TEST_F(ServerMessagesTest, MessagesAboutMapCharactersSetWhatTheySay)
{
    const struct
    {
        const char* name;
        const char* kind;
        int id;
        std::vector<std::string> fragments;
    } cases[] = {
        {"-36 takes an item off", "-36", 8, {"| 8@200,100 items [] mode 0"}},
        {"-36 for the player does nothing", "-36", 7, {"| 8@200,100 items [41] mode 0"}},
        {"-48 takes a worn item off", "-48", 8, {"| 8@200,100 items [] mode 0"}},
        {"-70 for Bren", "-70", 8, {"| 8@200,100 items [41] mode 0 busy False queue 0 companion 12 "}},
        {"-70 for the player", "-70", 7, {"| 7@100,100 items [] mode 0 busy False queue 0 companion 12 "}},
        {"-82", "-82", 8, {" companion 0 second 300 list -1 "}},
        {"-85", "-85", 8, {" second 0 list 1 bubble "}},
        {"a move of an idle character is queued", "move", 8, {"| 8@200,100 items [41] mode 0 busy False queue 1 "}},
        {"the first move of an arrival places it", "busy move", 8, {"| 8@150,90 items [41] mode 0 busy False queue 1 "}},
        {"speech", "speech", 8, {" bubble hello pair "}},
        {"an invitation asks", "invite 0", 8, {"| box 'Bren", "InviteAcceptAction", "| nothing | 0 announcements | invite -1"}},
        {"an invitation in mode 1 answers at once", "invite 1", 8, {"| waiting '", "| -1(0B) | 0 announcements | invite 8"}},
        {"a joint action asked for", "pair request", 8,
         {"| 7@100,100 items [] mode 8 ", "| 8@200,100 items [41] mode 9 ", " pair 8,7 | no box | 54(00 64 00 64 00) | 1 announcements"}},
        {"a joint walk beside the partner", "pair result 100", 8,
         {"| 7@100,100 items [] mode -2 ", "| 8@200,100 items [41] mode -2 ", "| 0 announcements | invite -1 | bren target 100,105 partner 7 "}},
        {"a joint walk to face the partner, from its right", "pair result 101", 8,
         {"| 7@100,100 items [] mode 11 ", "| 8@200,100 items [41] mode 11 ", "| bren target 120,102 partner 7 "}},
        {"a joint pose", "pair result 102", 8,
         {"| 7@100,100 items [] mode 12 ", "| 8@200,100 items [41] mode 12 ", "| 1 announcements | invite -1 | bren target ", " extra 33"}},
        {"another result code only pairs the two", "pair result 7", 8,
         {"| 7@100,100 items [] mode 0 ", "| 8@200,100 items [41] mode 0 ", " pair 8,7 | no box | ", "| 0 announcements | invite -1"}},
        {"a joint action started by code 0", "pair result 0", 8,
         {"| 7@100,100 items [] mode -3 ", "| 8@200,100 items [41] mode -3 ", " pair 8,7 | no box | 54(00 64 00 64 00) | 1 announcements"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string result = Character(c.kind, c.id);
        for (const std::string& fragment : c.fragments)
            EXPECT_TRUE(Contains(result, fragment)) << fragment << "\nin: " << result;
    }
}

// An arrival stands at the player's place and replaces the character of its id; its first
// move places it at once.
TEST_F(ServerMessagesTest, AnArrivalReplacesItsIdAndItsFirstMovePlacesIt)
{
    EXPECT_EQ(SCall("Arrival", {}), "7@100,100 8@100,100 busy True | 7@100,100 8@150,90 busy False queue 1");
}

// An arrival takes the variant of its kind-50 record and its layers in order.
TEST_F(ServerMessagesTest, AnArrivalTakesItsVariantAndSortsItsLayers)
{
    EXPECT_EQ(SCall("ArrivalRecord", {}), "variant 2 items [52,51]");
}

// Every server move sets the walk-mode argument to -1 and ends a walk state of -3; other walk
// states stay, also for an arrival's first move.
TEST_F(ServerMessagesTest, AServerMoveEndsWalkStateMinus3)
{
    const struct
    {
        int state;
        bool busy;
        const char* expected;
    } cases[] = {{-3, false, "state 0 arg -1"}, {-3, true, "state 0 arg -1"}, {1, false, "state 1 arg -1"}, {-1, false, "state -1 arg -1"}, {0, false, "state 0 arg -1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.state) + (c.busy ? " busy" : ""));
        int state = c.state;
        MonoBoolean busy = c.busy;
        EXPECT_EQ(SCall("MoveState", {&state, &busy}), c.expected);
    }
}

// Speech shows the bubble; only ids below 2000000000 also give the conversation screen's system
// tab the line name, separator, text.
TEST_F(ServerMessagesTest, ServerSpeechShowsTheBubbleWithoutAConversationLine)
{
    const struct
    {
        int id;
        const char* expected;
    } cases[] = {{8, "bubble hello style 0 | system [Bren: hello]"},
                 {1999999999, "bubble hello style 0 | system [Server: hello]"},
                 {2000000000, "bubble hello style 1 | system"},
                 {2100000000, "bubble hello style 1 | system"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        int id = c.id;
        EXPECT_EQ(SCall("Speech", {&id}), c.expected);
    }
}

// One, two and three options have a box form each (the centre command alone, left and right,
// all three); four show nothing. The first answer sends -77 with the question id, the kind and
// option 0.
TEST_F(ServerMessagesTest, AQuestionShowsOneOfThreeBoxFormsAndItsAnswerSendsMinus77)
{
    const struct
    {
        int options;
        std::string expected;
    } cases[] = {
        {1, "box 'Which?' | - | o0/QuestionAnswerAction | - | -77(00 01 11 70 03 00)"},
        {2, "box 'Which?' | o0/QuestionAnswerAction | - | o1/QuestionAnswerAction | -77(00 01 11 70 03 00)"},
        {3, "box 'Which?' | o0/QuestionAnswerAction | o1/QuestionAnswerAction | o2/QuestionAnswerAction | -77(00 01 11 70 03 00)"},
        {4, "no box"},
        {0, "no box"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        int n = c.options;
        EXPECT_EQ(SCall("Question", {&n}), c.expected);
    }
}

// Requests join the conversation screen's one request entry (id -2), made unread once; each adds
// an accept and a decline answer; the unread count grows only while the conversation screen is
// not current. The first answers send -19 with the sender and true, then false.
TEST_F(ServerMessagesTest, RequestsShareOneConversationEntryAndCountAsUnreadElsewhere)
{
    const struct
    {
        bool current;
        const char* unread;
    } cases[] = {{false, " unread +2 "}, {true, " unread +0 "}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        MonoBoolean current = c.current;
        const std::string result = SCall("Requests", {&current});
        // After the system tab, unread, one row and an accept and decline answer per request.
        EXPECT_TRUE(Contains(result, "entries 2 'Requests' at 1 unread [Bren asks to trade] [Vera asks to join] options 2,2")) << result;
        EXPECT_TRUE(Contains(result, c.unread)) << result;
        EXPECT_TRUE(Contains(result, "| -19(00 00 00 08 01) -19(00 00 00 08 00) | box 'Requests accepted: Bren is now on your list.'")) << result;
    }
}

// The player's stat changes float over the player (x, y - 40) in the order of stat bytes 6, 0,
// 1, 4, 2, 3, signed; an unchanged stat and byte 5 show nothing; the record is kept.
TEST_F(ServerMessagesTest, ThePlayersStatChangesFloatInTheirOrder)
{
    EXPECT_EQ(SCall("Stats", {}), "+7@100,60 +1@100,60 -2@100,60 +5@100,60 +4@100,60 | kept True");
}

// Blanks send nothing; a private line goes only to a selected character (-72); a quote carries
// the selected bubble's lines, and without a selection (or bubble) it is an ordinary line: 77 in
// game mode 10, else 55.
TEST_F(ServerMessagesTest, ChatTextsGoWhereTheirMarkersSay)
{
    const struct
    {
        const char* name;
        const char* text;
        int mode;
        bool selected, bubble;
        std::string expected;
    } cases[] = {
        {"blanks", "   ", 9, true, false, "nothing"},
        {"empty", "", 9, false, false, "nothing"},
        {"ordinary, mode 9", "hi", 9, false, false, "55(00 02 68 69)"},
        {"ordinary, mode 10", "hi", 10, false, false, "77(00 02 68 69)"},
        {"private without a selection", "@hi", 9, false, false, "nothing"},
        {"private to the selected", "@hi", 9, true, false, "-72(00 00 00 08 00 03 40 68 69)"},
        {"a quote without a selection, mode 10", ">hi", 10, false, false, "77(00 03 3E 68 69)"},
        {"a quote without a selection, mode 9", ">hi", 9, false, false, "55(00 03 3E 68 69)"},
        {"a quote of a character without a bubble", ">hi", 9, true, false, "55(00 03 3E 68 69)"},
        // ">hi" + " <<" + " one" + " two" + ">>": 16 bytes
        {"a quote of the bubble", ">hi", 9, true, true, "-72(00 00 00 08 00 10 3E 68 69 20 3C 3C 20 6F 6E 65 20 74 77 6F 3E 3E)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Chat(c.text, c.mode, c.selected, c.bubble), c.expected);
    }
}

// The world map's place command: place 0 sends -1 with 11, 1 to 6 with 9, 7 with 10, 8 nothing;
// every place shows the waiting text with its name.
TEST_F(ServerMessagesTest, TheSelectedPlaceDecidesTheRequestAndTheWaitingTextStays)
{
    const struct
    {
        int place;
        std::string sent;
    } cases[] = {{0, "-1(0B)"}, {1, "-1(09)"}, {3, "-1(09)"}, {6, "-1(09)"}, {7, "-1(0A)"}, {8, "nothing"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.place);
        int place = c.place;
        const std::string result = SCall("Place", {&place});
        EXPECT_EQ(result.substr(0, result.find(" | ")), c.sent) << result;
        EXPECT_TRUE(Contains(result, "| waiting 'On the way to ")) << result;
    }
}

// Client state 9: a pending sub-area asks for the current map's area list (50 with the map and
// -1) and is forgotten; else place 2 asks for the overview (-92 with -1) and the other places of
// the table enter their maps.
TEST_F(ServerMessagesTest, StateNineAsksForTheAreaListOrTheSelectedPlacesMap)
{
    const struct
    {
        int pending, place;
        std::string expected;
    } cases[] = {
        // 50 also carries the saved position (0, 0); -92's -1 is its empty body.
        {3, 0, "50(1A FF 00 00 00 00) pending -1"},
        {-1, 2, "-92 pending -1"},
        {-1, 0, "50(19 FF 00 00 00 00) pending -1"},
        {-1, 1, "50(01 FF 00 00 00 00) pending -1"},
        {-1, 7, "nothing pending -1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pending) + " " + std::to_string(c.place));
        int pending = c.pending, place = c.place;
        EXPECT_EQ(SCall("StateNine", {&pending, &place}), c.expected);
    }
}

// Through the real dispatcher while another screen is current: a message updates the map
// screen's state and shows nothing out of place; a truncated or malformed body is logged and
// reaches no handler; an unknown command is ignored. Nothing throws.
TEST_F(ServerMessagesTest, BadInputIsLoggedAndReachesNoHandler)
{
    using gamepeer::Body;
    const std::string untouched = "8@200,100 items [41] mode 0 busy False queue 0 companion 0 second 0 list -1 bubble - pair -1,-1 | no box | current other";
    const struct
    {
        const char* name;
        int command;
        std::vector<uint8_t> body;
        std::string expected;
        size_t errors;
    } cases[] = {
        {"-82 for another screen", -82, Body().Int(8).Short(300), "8@200,100 items [41] mode 0 busy False queue 0 companion 0 second 300 list -1 bubble - pair -1,-1 | no box | current other", 0},
        {"a move for another screen", 54, Body().Int(8).Short(150).Short(90).Byte(0), "8@200,100 items [41] mode 0 busy False queue 1 companion 0 second 0 list -1 bubble - pair -1,-1 | no box | current other", 0},
        {"-82 cut in its value", -82, Body().Int(8).Byte(1), untouched, 1},
        {"-36 cut in its id", -36, Bytes({0, 0, 8}), untouched, 1},
        {"-77 cut in its options", -77, Body().Int(1).Byte(0).String("Which?").Byte(2).String("yes"), untouched, 1},
        {"a move cut in its place", 54, Body().Int(8).Short(150), untouched, 1},
        {"-85 cut in a mark", -85, Body().Int(8).Byte(2).Byte(1).Short(3), untouched, 1},
        {"-19 cut in its text's length", -19, Body().Int(8).String("x").Byte(1).Byte(0), untouched, 1},
        {"-93 cut in its cells", -93, Body().Byte(30).Byte(6).Short(0).Byte(3).Short(6).Byte(1).Byte(2).Byte(3), untouched, 1},
        {"an unknown command", 121, Bytes({1, 2, 3}), untouched, 0},
        {"another unknown command", -120, Bytes({}), untouched, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(Dispatched(c.command, c.body), c.expected);
        size_t errors = 0;
        for (const CapturedLog& entry : log.Entries())
            errors += entry.type == kLogTypeError || entry.type == kLogTypeException;
        EXPECT_EQ(errors, c.errors) << "logged failures";
    }
}

// The connection lost under a question box: on the next frame the lost connection's text takes
// the box's place, the reset shows the server list, the player is a new one and no second-level
// handler is left.
TEST_F(ServerMessagesTest, TheConnectionLostUnderAQuestionReplacesTheBoxAndShowsTheServerList)
{
    LogCapture log;
    const std::string result = SCall("LostDuringQuestion", {});
    EXPECT_TRUE(Contains(result, "box 'Which?' | yes/QuestionAnswerAction | - | no/QuestionAnswerAction | queued ConnectionLostAction")) << result;
    // The loss's text, then the server list's command 0 logs in again: its box is the last one.
    EXPECT_TRUE(Contains(result, "| box 'Logging in...' | - | Cancel/id -1 | - | current ServerSelectScreen | player 0 handler none mode 8")) << result;
    EXPECT_EQ(log.CountContaining("Exception"), 0u);
}
