// The map screen's map effects and item replies through the real dispatcher (probe
// MapEffectsProbe on the map of ServerMessagesProbe): flying items (89), sprite placements
// (-84), a character that leaves (53), poses and actions (57), the area menu's icon grid (60),
// item info (-24), entry results (-38), companions of -48 and the facility answer of client
// state 3. Mira, the player, is id 7 at (100, 100); Bren, id 8, stands at (200, 100) wearing 41.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>

// Named, not anonymous: the area's tests are compiled as one unit.
namespace MapEffectsCases
{
using MapEffectsTest = HostLevelTest;
using gamepeer::Body;

MonoClass* EProbe() { return ProbeClass("MapEffectsProbe"); }

std::string EText(MonoObject* result) { return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>"; }

std::string Message(int command, const std::vector<uint8_t>& body, const std::string& setup)
{
    std::string raised;
    MonoObject* result = CallStatic(EProbe(), "Message", {&command, NewByteArray(body), NewString(setup)}, &raised);
    EXPECT_EQ(raised, "") << command;
    return EText(result);
}

// What the map looks like after a message that no handler takes: the state the setup made.
std::string Untouched(const std::string& setup) { return Message(121, {}, setup); }

size_t Failures(const LogCapture& log)
{
    size_t errors = 0;
    for (const CapturedLog& entry : log.Entries())
        errors += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return errors;
}

bool EContains(const std::string& text, const std::string& fragment) { return text.find(fragment) != std::string::npos; }

struct FragmentCase
{
    const char* name;
    int command;
    std::vector<uint8_t> body;
    const char* setup;
    std::vector<std::string> fragments;
};

void RunFragmentCases(const std::vector<FragmentCase>& cases)
{
    for (const FragmentCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string result = Message(c.command, c.body, c.setup);
        for (const std::string& fragment : c.fragments)
            EXPECT_TRUE(EContains(result, fragment)) << fragment << "\nin: " << result;
        EXPECT_EQ(Failures(log), 0u);
    }
}

// 89, first byte 0: kind, value (16-bit), effect id, source id, x, y.
Body AddEffect(int kind, int value, int effectId, int sourceId, int x, int y)
{
    return Body().Byte(0).Byte(kind).Short(value).Int(effectId).Int(sourceId).Short(x).Short(y);
}

Body RemoveEffect(int effectId, int targetId) { return Body().Byte(1).Int(effectId).Int(targetId); }
}

using namespace MapEffectsCases;

// A new flying item leaves its source character for the point; from -2 it rests at the point at
// once, from a character that is not on the map it falls there from the sky. A removal sends the
// first item of its id to the target character (or up and away when the target is not on the
// map).
TEST_F(MapEffectsTest, FlyingItemsStartAtTheirSourceAndLeaveForTheirTarget)
{
    RunFragmentCases({
        {"an item from Bren", 89, AddEffect(1, 3, 500, 8, 40, 50), "", {"objects 7@100,100 8@200,100 fx500@200,100>40,50 m0 h0 f1 n3 k5 | "}},
        {"an item resting at once", 89, AddEffect(0, 9, 501, -2, 40, 50), "", {"objects 7@100,100 8@200,100 fx501@40,50>40,50 m2 h0 f0 n9 k5 | "}},
        {"an item from someone not on the map falls", 89, AddEffect(0, 9, 501, 99, 40, 50), "", {" fx501@40,50>40,50 m4 h100 f0 n9 k5 | "}},
        {"an item appended after the others", 89, AddEffect(0, 9, 501, -2, 1, 2), "effect", {" fx500@40,50>40,50 m2 h0 f1 n3 k5 fx501@1,2>1,2 m2 "}},
        {"removed to Bren", 89, RemoveEffect(500, 8), "effect", {" fx500@40,50>200,100 m1 h0 "}},
        {"removed to someone not on the map rises away", 89, RemoveEffect(500, 99), "effect", {" fx500@40,50>40,50 m3 h0 "}},
        {"only the first item of the id", 89, RemoveEffect(500, 8), "effect, second effect", {" fx500@40,50>200,100 m1 h0 f1 n3 k5 fx500@60,70>60,70 m2 "}},
    });
}

// An effect id that no item has, and bodies cut short, change nothing; a cut body is logged.
TEST_F(MapEffectsTest, AnUnknownEffectOrACutBodyChangesNothing)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
        size_t failures;
    } cases[] = {
        {"an unknown effect id", RemoveEffect(777, 8), 0},
        {"an addition cut in its place", Body().Byte(0).Byte(1).Short(3).Int(500).Int(8).Short(40), 1},
        {"a removal cut in its target", Body().Byte(1).Int(500).Short(0), 1},
    };
    const std::string untouched = Untouched("effect");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(Message(89, c.body, "effect"), untouched);
        EXPECT_EQ(Failures(log), c.failures);
    }
}

// -84 placements join the world's placement list (a cut one does not); 53 lets a character walk
// off the map and drops its fishing line; 57 gives a pose (the player at once, another after its
// queued moves) or from 100 on restarts an action; 60 shows the icon grid over the current screen
// and closes the box.
TEST_F(MapEffectsTest, PlacementsDeparturesPosesAndTheIconGrid)
{
    RunFragmentCases({
        {"-84 joins the placements", -84, Body().Byte(0).Byte(9).Byte(1).Byte(7).Short(300).Byte(0).Short(5).Short(6), "", {"| placements 1 def 9 mode 1 |"}},
        {"53 lets Bren leave and drops his line", 53, Body().Int(8), "lines", {" leaves True | lines 1 bren's gone | "}},
        {"57 a pose for Bren waits behind his moves", 57, Body().Int(8).Byte(2), "", {"| bren items [41] companion -1 queue 1 action 4 "}},
        {"57 a pose for the player", 57, Body().Int(7).Byte(2), "", {"| mira items [] companion -1 state 2 action 4 "}},
        {"57 an action for Bren", 57, Body().Int(8).Byte(105), "", {" queue 0 action 5 saved 5 leaves False"}},
        {"60 shows the grid", 60, Body().Byte(3).Byte(4).Byte(-1).Byte(7), "box", {"| no box | current ListOverlayScreen [4,-1,7] back RecordingScreen | "}},
        {"60 over the map screen", 60, Body().Byte(0), "game", {"| current ListOverlayScreen [] back GameScreen | "}},
    });
}

// Messages about characters that are not on the map, and cut bodies, change nothing.
TEST_F(MapEffectsTest, CharacterMessagesForOthersOrCutChangeNothing)
{
    const struct
    {
        const char* name;
        int command;
        std::vector<uint8_t> body;
        size_t failures;
    } cases[] = {
        {"53 for someone not on the map", 53, Body().Int(99), 0},
        {"53 for the player, who never leaves its own map this way", 53, Body().Int(7), 0},
        {"57 for someone not on the map", 57, Body().Int(99).Byte(105), 0},
        {"-48 for someone not on the map", -48, Body().Int(99).Short(63), 0},
        {"53 cut in its id", 53, Body().Short(8), 1},
        {"57 cut in its id", 57, Body().Short(0), 1},
        {"-84 cut in its frames", -84, Body().Byte(0).Byte(9).Byte(0).Byte(7).Short(300).Byte(2).Byte(3).Short(11), 1},
        {"60 cut in its cells", 60, Body().Byte(3).Byte(4), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string untouched = Untouched("lines, bren companion, box");
        LogCapture log;
        const std::string result = Message(c.command, c.body, "lines, bren companion, box");
        if (c.command == 60)
            // Single bytes past the end read 0: the grid shows what came.
            EXPECT_TRUE(EContains(result, "current ListOverlayScreen [4,0,0]")) << result;
        else
            EXPECT_EQ(result, untouched);
        EXPECT_EQ(Failures(log), c.failures);
    }
}

// After a cut body the next message is handled as if none had come before it.
TEST_F(MapEffectsTest, TheMessageAfterACutOneIsHandled)
{
    const struct
    {
        const char* name;
        int command;
        std::vector<uint8_t> cut;
        std::vector<uint8_t> whole;
        const char* setup;
    } cases[] = {
        {"89", 89, Body().Byte(0).Byte(1).Short(3).Int(500).Int(8).Short(40), AddEffect(1, 3, 500, 8, 40, 50), ""},
        {"53", 53, Body().Short(8), Body().Int(8), "lines"},
        {"57", 57, Body().Short(8), Body().Int(8).Byte(105), ""},
        {"-24", -24, Body().Short(61).Int(500), Body().Short(61).Int(500).Byte(1).String("hi"), ""},
        {"-38", -38, Body().Short(4).Short(0), Body().Short(4).Int(700), "entries, box"},
        {"-48", -48, Body().Int(8).Byte(0), Body().Int(8).Short(64), "bren companion"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string alone = Message(c.command, c.whole, c.setup);
        LogCapture log;
        int command = c.command;
        std::string raised;
        const std::string afterCut =
            EText(CallStatic(EProbe(), "Messages", {&command, NewByteArray(c.cut), &command, NewByteArray(c.whole), NewString(c.setup)}, &raised));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(afterCut, alone);
        EXPECT_NE(alone, Untouched(c.setup)) << "the whole message changes something";
        EXPECT_EQ(Failures(log), 1u) << "the cut body's failure";
    }
}

// -24: the text, the balance of its kind and the item: the worn item of its layer takes the id, a
// first companion leaves the items and follows the player (-70 asks for the values), a new one
// replaces the old; a plain template, an id without a record and the text-only form (-1) show
// only the text.
TEST_F(MapEffectsTest, ItemInfoShowsItsTextAndGivesThePlayerItsItem)
{
    RunFragmentCases({
        {"the text-only form", -24, Body().Short(-1).String("hi"), "",
         {"| mira items [] companion -1 state 0 action 4 balance 0 third 0 leaves False | ", "| box 'hi' | ", "| nothing"}},
        {"kind 1 sets the balance, a new hat is worn", -24, Body().Short(61).Int(500).Byte(1).String("hi"), "",
         {"| mira items [61] companion -1 state 0 action 11 balance 500 third 0 leaves False | ", "| box 'hi' | ", "| nothing"}},
        {"kind 2 sets the third counter", -24, Body().Short(61).Int(500).Byte(2).String("hi"), "", {" action 11 balance 0 third 500 leaves False | "}},
        {"the worn hat takes the new id", -24, Body().Short(62).Int(0).Byte(0).String("hi"), "mira hat", {"| mira items [62] companion -1 state 0 action 11 "}},
        {"a first companion follows the player", -24, Body().Short(63).Int(0).Byte(0).String("hi"), "",
         {"| mira items [] companion 63 state 0 action 11 ", "| -70(00 00 00 07)"}},
        {"a new companion replaces the old", -24, Body().Short(64).Int(0).Byte(0).String("hi"), "mira companion",
         {"| mira items [] companion 64 state 0 action 11 ", "| -70(00 00 00 07)"}},
        {"a plain template only shows the text", -24, Body().Short(65).Int(0).Byte(0).String("hi"), "",
         {"| mira items [] companion -1 state 0 action 4 ", "| box 'hi' | ", "| nothing"}},
        {"an id without a record only shows the text", -24, Body().Short(66).Int(500).Byte(1).String("hi"), "",
         {"| mira items [] companion -1 state 0 action 4 balance 500 ", "| box 'hi' | ", "| nothing"}},
        {"an id past the records only shows the text", -24, Body().Short(1999).Int(0).Byte(0).String("hi"), "",
         {"| mira items [] companion -1 state 0 action 4 ", "| box 'hi' | ", "| nothing"}},
        {"a negative id only shows the text", -24, Body().Short(-7).Int(0).Byte(0).String("hi"), "",
         {"| mira items [] companion -1 state 0 action 4 ", "| box 'hi' | ", "| nothing"}},
        // The list record of -47 is dropped in every case, also when only the text shows.
        {"a new hat drops the held list record", -24, Body().Short(61).Int(0).Byte(0).String("hi"), "list reply", {"| list reply none"}},
        {"the text-only form drops it too", -24, Body().Short(-1).String("hi"), "list reply", {"| list reply none"}},
    });
}

// -38 closes the box; a known entry's value becomes the balance (category 5 also sends -70); an
// unknown entry changes nothing more.
TEST_F(MapEffectsTest, AnEntryResultSetsTheBalanceOfAKnownEntry)
{
    RunFragmentCases({
        {"an entry of category 5", -38, Body().Short(4).Int(700), "entries, box", {" balance 700 ", "| no box | ", "| -70(00 00 00 07)"}},
        {"an entry of another category", -38, Body().Short(6).Int(700), "entries, box", {" balance 700 ", "| no box | ", "| nothing"}},
        {"an unknown entry", -38, Body().Short(9).Int(700), "entries, box", {" balance 0 ", "| no box | ", "| nothing"}},
        {"no entry (-1)", -38, Body().Short(-1), "entries, box", {" balance 0 ", "| no box | ", "| nothing"}},
        {"no entries at all", -38, Body().Short(4).Int(700), "box", {" balance 0 ", "| no box | ", "| nothing"}},
    });
}

// -48 with a companion record: the character's own companion leaves it, another one replaces it
// and -70 asks for the character's values; for the player the box closes.
TEST_F(MapEffectsTest, ACompanionRecordOfMinus48ReplacesOrEndsTheCompanion)
{
    RunFragmentCases({
        {"Bren's companion leaves him", -48, Body().Int(8).Short(63), "bren companion", {"| bren items [41] companion -1 queue 0 ", "| nothing"}},
        {"Bren takes a new companion", -48, Body().Int(8).Short(64), "bren companion", {"| bren items [41] companion 64 queue 0 ", "| -70(00 00 00 08)"}},
        {"Bren's first companion", -48, Body().Int(8).Short(63), "", {"| bren items [41] companion 63 queue 0 ", "| -70(00 00 00 08)"}},
        {"the player's companion, the box closes", -48, Body().Int(7).Short(63), "mira companion, box", {"| mira items [] companion -1 ", "| no box | "}},
        {"the player wears a hat, the box closes", -48, Body().Int(7).Short(61), "box", {"| mira items [61] companion -1 ", "| no box | ", "| nothing"}},
        {"Bren's hat leaves the box up", -48, Body().Int(8).Short(61), "box", {"| bren items [41,61] ", "| box 'before' "}},
        // The player's change drops the list record of -47; another character's keeps it.
        {"the player's hat drops the held list record", -48, Body().Int(7).Short(61), "list reply", {"| list reply none"}},
        {"Bren's hat keeps it", -48, Body().Int(8).Short(61), "list reply", {"| list reply held"}},
    });
}

// Client state 3 answers the requested facility: 3, 1 or 5 for facilities 0, 1 and 2, else 0.
TEST_F(MapEffectsTest, TheFacilityAnswerFollowsThePendingFacility)
{
    const struct
    {
        int pending;
        const char* sent;
    } cases[] = {{-1, "61(00)"}, {0, "61(03)"}, {1, "61(01)"}, {2, "61(05)"}, {3, "61(00)"}, {100, "61(00)"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pending);
        int pending = c.pending;
        std::string raised;
        const std::string sent = EText(CallStatic(EProbe(), "Facility", {&pending}, &raised));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(sent, c.sent);
    }
}

namespace MapEffectsCases
{
std::string Overview(const std::string& setup)
{
    std::string raised;
    const std::string result = EText(CallStatic(ProbeClass("OverviewProbe"), "Overview", {NewString(setup)}, &raised));
    EXPECT_EQ(raised, "") << setup;
    return result;
}

std::string Grid(const std::vector<uint8_t>& bytes)
{
    std::string raised;
    const std::string result = EText(CallStatic(ProbeClass("OverviewProbe"), "Grid", {NewByteArray(bytes)}, &raised));
    EXPECT_EQ(raised, "");
    return result;
}

// 884 cell bytes of '0' with '1' at the given cell indexes.
std::vector<uint8_t> GridWithPlaces(std::initializer_list<int> places, size_t size = 34 * 26)
{
    std::vector<uint8_t> bytes(size, '0');
    for (int i : places)
        bytes[static_cast<size_t>(i)] = '1';
    return bytes;
}
}

// A look of variant 0 is chosen first: the appearance screen shows (unless a link offer's box
// must stay up) and nothing else changes. Otherwise the world map is built the first time only
// (the custom map forgotten, detail mode, the frame action, the grid of 34 columns of 16-pixel
// cells with the overview pack's tiles and the place command "Go"/3) and opens on place 3: it
// becomes the current screen, the map is ready again, the map id is -1 and the box closes.
TEST_F(MapEffectsTest, TheOverviewChoosesTheLookFirstThenOpensTheWorldMap)
{
    const std::string built = " | setup tiles 16 884 cells 9 places 34 columns 16 Go/3";
    const struct
    {
        const char* setup;
        std::string expected;
    } cases[] = {
        {"variant 0, box", "current AppearanceScreen | no box | ready 1 map 26 custom 5 | first True detail False frame none place 0 | nothing"},
        {"variant 0, link, box",
         "current WorldMapScreen | no box | ready 1 map -1 custom -1 | first False detail True frame LoadingEntryNoAction place 3 | nothing" + built},
        {"variant 1, box",
         "current WorldMapScreen | no box | ready 1 map -1 custom -1 | first False detail True frame LoadingEntryNoAction place 3 | nothing" + built},
        {"variant 1, again", "current WorldMapScreen | no box | ready 1 map -1 custom 5 | first False detail False frame none place 3 | nothing"},
        {"variant 1, again, conversation", "current WorldMapScreen | no box | ready 1 map -1 custom 5 | first False detail False frame none place 3 | nothing"},
        {"variant 1, again, notice", "current WorldMapScreen | no box | ready 1 map -1 custom 5 | first False detail False frame none place 3 | nothing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setup);
        EXPECT_EQ(Overview(c.setup), c.expected);
    }
}

// The overview's grid: 34 columns by 26 rows, each '1' a place at its column and row with icon
// 819 + k and the k-th place name; a grid that ends early keeps the cells read (the rest 0),
// places beyond the names are left out.
TEST_F(MapEffectsTest, TheOverviewGridNamesItsPlacesInReadingOrder)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string expected;
    } cases[] = {
        {"three places", GridWithPlaces({0, 33, 34 + 5}),
         "places 0,0 819 'the harbour' 33,0 820 'the market' 5,1 821 'the square' | cells 884 set, first 49, last 48"},
        {"no places", GridWithPlaces({}), "places | cells 884 set, first 48, last 48"},
        {"a grid that ends early", GridWithPlaces({35}, 40), "places 1,1 819 'the harbour' | cells 40 set, first 48, last 0"},
        {"no bytes", {}, "places | cells 0 set, first 0, last 0"},
        {"more places than names", GridWithPlaces({0, 1, 2, 3, 4, 5, 6, 7, 8, 883}),
         "places 0,0 819 'the harbour' 1,0 820 'the market' 2,0 821 'the square' 3,0 822 'the garden' 4,0 823 'the hall' 5,0 824 'the park' "
         "6,0 825 'the beach' 7,0 826 'the tower' 8,0 827 'the hills' | cells 884 set, first 49, last 49"},
        {"longer than the grid", GridWithPlaces({883}, 900), "places 33,25 819 'the harbour' | cells 884 set, first 48, last 49"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Grid(c.bytes), c.expected);
    }
}
