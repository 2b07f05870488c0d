// The game character (GameCharacter, C#): level and short name, the worn item layers over the
// data cache's templates, state changes and seats on the world's tiles, hops, the animation
// steps and the two-player interactions (CharacterProbe).
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// The static probe behind these helpers holds one character, one partner and one map, so what a
// call sets stays in force for the following calls until Reset.
MonoClass* CProbe() { return ProbeClass("CharacterProbe"); }

// Turns a returned C# string into a std::string. The UTF-8 buffer is allocated by Mono and belongs
// to the caller, so it is copied before mono_free releases it.
std::string CText(MonoObject* value)
{
    // A null reference becomes "", because building a std::string from a null pointer is
    // undefined.
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string CStr(const char* method) { return CText(CallStatic(CProbe(), method, {})); }
// Integers go to the call by address and strings as the managed object itself. The address of a
// by-value parameter is enough, since the call has returned before it goes out of scope.
std::string CStr(const char* method, int a) { return CText(CallStatic(CProbe(), method, {&a})); }
std::string CStr(const char* method, int a, int b) { return CText(CallStatic(CProbe(), method, {&a, &b})); }
std::string CStr(const char* method, const std::string& a) { return CText(CallStatic(CProbe(), method, {NewString(a)})); }
void CCall(const char* method, const std::string& a) { CallStatic(CProbe(), method, {NewString(a)}); }

// Puts the character at map pixel (x, y) in the given state. The tests rely on the target ending
// up at the same point, so a test that wants a walk sets targetX and targetY afterwards.
void CPlace(bool local, int x, int y, int state)
{
    mono_bool l = local;
    CallStatic(CProbe(), "Place", {&l, &x, &y, &state});
}

void CSet(const char* field, int value) { CallStatic(CProbe(), "SetField", {NewString(field), &value}); }

void CPartner(int x, int y) { CallStatic(CProbe(), "PlacePartner", {&x, &y}); }

// Starts an interaction of the given mode. extra is -1 where no item is involved; in the table of
// interactions it is 16, the item that mode 9 puts on the partner.
void CPair(int mode, bool withPartner, bool onMap, int extra)
{
    mono_bool p = withPartner, m = onMap;
    CallStatic(CProbe(), "Pair", {&mode, &p, &m, &extra});
}

// Five by five tiles: row 1 holds the seats 79, 54, 81, 92 and 67, row 2 is floor.
void CSeatMap()
{
    // Stored row by row, so the tile at (column, row) is element row x 5 + column. The positions
    // in the tests fit tiles of 24 pixels: x 12, 36, 60, 84 and 108 are the column centres, and a
    // figure at y 53 is in row 2 with the seats of row 1 above it.
    std::vector<int8_t> tiles = {0, 0, 0, 0, 0, 79, 54, 81, 92, 67, 80, 80, 80, 80, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<int16_t> base(25, 0);
    // A new managed array is already zeroed, so base only lends its length and nothing has to be
    // copied.
    MonoArray* baseArray = mono_array_new(mono_domain_get(), mono_get_int16_class(), base.size());
    int width = 5;
    CallStatic(CProbe(), "SetMap", {&width, NewSByteArray(tiles), baseArray});
}

// Body 40 (10 plain, 11 a variant), hair 20 (12, 16), 13 an animated layer 30, companions 14, 15.
const char* const kTemplates = "10:40:-2:0,11:40:0:0,12:20:0:0,16:20:0:0,13:30:0:-1,14:-1:0:0,15:-1:0:0";

// The probe's state outlives a test, so each one begins with a Reset. Tests that run a table of
// cases on a placed character reset again in the loop, as a queue, pose or interaction from one
// row would change the next.
class GameCharacterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, because the Reset below is itself a call into the runtime.
        EnsureGameTestRuntime();
        CallStatic(CProbe(), "Reset", {});
    }
};
}

// The expected values put the level bounds at 100, 300 and 600 points, each level 100 points
// longer than the one before. The percentage is the part of the current level: 250 is 150 of the
// 200 points of level 2, so 75%. A name of seven characters stays whole; with eight, six are kept
// and two dots added.
TEST_F(GameCharacterTest, LevelAndShortName)
{
    const struct
    {
        int experience;
        const char* expected;
    } levels[] = {{0, "1 0%"}, {99, "1 99%"}, {100, "2 0%"}, {250, "2 75%"}, {300, "3 0%"}, {600, "4 0%"}};
    for (const auto& c : levels)
    {
        SCOPED_TRACE(c.experience);
        EXPECT_EQ(CStr("Level", c.experience), c.expected);
    }
    EXPECT_EQ(CStr("ShortName", std::string("Abcdefg")), "Abcdefg");
    EXPECT_EQ(CStr("ShortName", std::string("Abcdefgh")), "Abcdef..");
}

// The second number of a template is its layer. Item 16 takes the place of 12 because both have
// layer 20, while 12 joins 11 (layer 40) as a new entry. Sorting 13, 11, 12 compares 30, 40, 20
// and gives 12, 13, 11. Items 14 and 15 have layer -1 and leave the list as companions.
TEST_F(GameCharacterTest, WornItemsReplaceSortAndGiveUpTheirCompanion)
{
    CCall("SetTemplates", kTemplates);
    const struct
    {
        const char* name;
        const char* worn;
        const char* method;
        int argument;
        const char* expected;
    } cases[] = {
        {"a plain template replaces nothing", "11 12", "Replace", 10, "11 12"},
        {"no record replaces nothing", "11 12", "Replace", 99, "11 12"},
        {"the hair layer is replaced", "11 12", "Replace", 16, "11 16"},
        {"a new layer is appended", "11", "Replace", 12, "11 12"},
        {"ascending by layer, an animated layer asks for a resort", "13 11 12", "Sort", 0, "12 13 11 resort"},
        {"sorted without animation clears the resort", "11 12", "Sort", 0, "12 11"},
        {"an item without record keeps its place", "11 99 12", "Sort", 0, "12 99 11"},
        {"companions leave, the last one wins", "14 11 15", "ExtractCompanion", 0, "11 companion 15"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCall("Wear", c.worn);
        // Only Replace takes the argument; the 0 in the other rows is not passed on.
        EXPECT_EQ(std::string(c.method) == "Replace" ? CStr("Replace", c.argument) : CStr(c.method), c.expected);
    }
}

// The seat offset is -6 for tiles 79, 54 and 81 and -10 for 92 and 67, times the scale, so 81 at
// scale 2 gives -12. A change is applied at once for both kinds of player, but only a remote one
// also leaves an entry in the queue for its next update.
TEST_F(GameCharacterTest, ChangeStateTakesTheSeatOffsetOfTheTileAbove)
{
    CSeatMap();
    const struct
    {
        const char* name;
        bool local;
        int x, state, change, unit;
        std::string expected;
    } cases[] = {
        {"79, remote: at once and queued", false, 12, 0, 2, 1, "state 2 seat -6 at 12,53 target 12,53 queue 1"},
        {"54, local: at once only", true, 36, 0, 13, 1, "state 13 seat -6 at 36,53 target 36,53 queue 0"},
        {"81", false, 60, 0, 4, 1, "state 4 seat -6 at 60,53 target 60,53 queue 1"},
        {"81 at scale 2", false, 60, 0, 2, 2, "state 2 seat -12 at 60,53 target 60,53 queue 1"},
        {"92", false, 84, 0, 2, 1, "state 2 seat -10 at 84,53 target 84,53 queue 1"},
        {"67", false, 108, 0, 4, 1, "state 4 seat -10 at 108,53 target 108,53 queue 1"},
        {"another state stands", false, 12, 2, 5, 1, "state 0 seat 0 at 12,53 target 12,53 queue 1"},
        {"a local state is taken as it is", true, 12, 2, 5, 1, "state 5 seat 0 at 12,53 target 12,53 queue 0"},
        {"10 jumps", false, 12, 0, 10, 1, "state 10 seat 0 at 12,53 target 12,53 queue 0"},
        {"nothing in the air", false, 12, 10, 2, 1, "state 10 seat 0 at 12,53 target 12,53 queue 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset also drops the tiles, so the map has to be set after it and before the change
        // looks for a seat.
        CallStatic(CProbe(), "Reset", {});
        CSeatMap();
        CPlace(c.local, c.x, 53, c.state);
        // The call takes untyped, non-const pointers while the rows are const, hence the casts.
        // This is valid only as long as the called method does not write through them.
        std::string result = CText(CallStatic(CProbe(), "ChangeStateAtUnit", {const_cast<int*>(&c.change), const_cast<int*>(&c.unit)}));
        // Compares only as much of the result as the row spells out; the action, pair and facing
        // behind it are left open.
        EXPECT_EQ(result.substr(0, c.expected.size()), c.expected);
    }
}

// The queued change of another player is reached on its next update: the target snaps to the
// position and the seat under the figure becomes occupied (90).
TEST_F(GameCharacterTest, AQueuedStateChangeSnapsTheTargetAndOccupiesTheSeat)
{
    CSeatMap();
    CPlace(false, 12, 53, 0);
    CStr("ChangeState", 2);
    // The 50 characters end inside the word "action", so position, target and the emptied queue
    // are checked but not the action's number.
    EXPECT_EQ(CStr("Update", 1).substr(0, 50), "state 2 seat -6 at 12,53 target 12,53 queue 0 acti");
    EXPECT_EQ(CStr("Tiles"), "0 0 0 0 0 90 54 81 92 67 80 80 80 80 80 0 0 0 0 0 0 0 0 0 0");
}

// The seat's move goes out as 54 (x, the request's y, the facing) and the pose as 57, in a game
// mode that sends both (9); the player's target takes the request's point.
TEST_F(GameCharacterTest, SittingOnATouchedSeatMovesThereAndTellsTheServer)
{
    // The numbers in the messages are hexadecimal with the high byte first. A touch at (78, 30) is
    // in column 3, whose centre is 84, or 00 54; the y of 30 is 00 1E. For tile 79 the y is the
    // bottom of row 1, 47 or 00 2F. A touch at x 130 falls in column 5, one past the last, and y
    // 200 in row 8 of 5. States 0 and 1 may sit and state 2 may not; pair mode -5 does not prevent
    // it, 9 does.
    const struct
    {
        const char* name;
        int state, pair, tx, ty;
        std::string expected;
        std::vector<std::string> sent;
    } cases[] = {
        {"79: the tile's centre and bottom", 0, 0, 14, 30, "sat state 2 seat -6 at 12,47 target 12,47", {"54(00 0C 00 2F 02)", "57(02)"}},
        {"54", 1, 0, 30, 30, "sat state 2 seat -6 at 36,47 target 36,47", {"54(00 24 00 2F 02)", "57(02)"}},
        {"81", 0, -5, 54, 30, "sat state 2 seat -6 at 60,47 target 60,47", {"54(00 3C 00 2F 02)", "57(02)"}},
        {"92: the request has the touched y", 0, 0, 78, 30, "sat state 2 seat -10 at 84,47 target 84,30", {"54(00 54 00 1E 02)", "57(02)"}},
        {"67: the stool keeps y", 0, 0, 102, 30, "sat state 4 seat -10 at 108,60 target 108,30", {"54(00 6C 00 1E 02)", "57(04)"}},
        {"floor", 0, 0, 60, 60, "no state 0 seat 0 at 60,60 target 60,60", {}},
        {"outside the tile array", 0, 0, 130, 30, "no state 0 seat 0 at 60,60 target 60,60", {}},
        {"below the map", 0, 0, 60, 200, "no state 0 seat 0 at 60,60 target 60,60", {}},
        {"seated already", 2, 0, 14, 30, "no state 2 seat 0 at 60,60 target 60,60", {}},
        {"in an interaction", 0, 9, 14, 30, "no state 0 seat 0 at 60,60 target 60,60", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(CProbe(), "Reset", {});
        CSeatMap();
        CPlace(true, 60, 60, c.state);
        CSet("pairMode", c.pair);
        int mode = 9;
        // Installed before the touch so that the messages Sit sends are recorded, and read before
        // Remove.
        CallStatic(ProbeClass("ScreenRequests"), "Install", {&mode});
        EXPECT_EQ(CStr("Sit", c.tx, c.ty).substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(StringArray(CallStatic(ProbeClass("ScreenRequests"), "Sent", {})), c.sent);
        CallStatic(ProbeClass("ScreenRequests"), "Remove", {});
    }
}

TEST_F(GameCharacterTest, SeatOperationsOutsideTheMapDoNothing)
{
    // No tile array at all: a queued seat change occupies nothing, standing up finds no tile.
    CPlace(false, 12, 53, 0);
    CStr("ChangeState", 2);
    EXPECT_EQ(CStr("Update", 1).substr(0, 46), "state 2 seat 0 at 12,53 target 12,53 queue 0 a");
    CPlace(false, 12, 53, 4);
    EXPECT_EQ(CStr("StandUp", 1, 0).substr(0, 7), "state 4");
    // On the map: toward the floor below it stands up, toward the seat beside it stays.
    CSeatMap();
    CPlace(false, 12, 53, 4);
    // The refused direction is tried first: it leaves state 4, so the next call still starts from
    // a seated figure. After standing up a refusal could no longer be seen.
    EXPECT_EQ(CStr("StandUp", 1, 0).substr(0, 7), "state 4");
    EXPECT_EQ(CStr("StandUp", 0, 1).substr(0, 7), "state 0");
}

// 'j' a frame in the air, '.' standing.
TEST_F(GameCharacterTest, HopsEndBySpeedOrHeightAndASpellHopsEverySixthFrameUpTo30)
{
    // Maximum speed 2: three frames up, then standing; the spell's counter runs in the standing
    // frames and jumps again at 6, 12, 18, 24 and 30, then stops.
    EXPECT_EQ(CStr("HopTrace", 2, 50), "jjj.....jjjj.....jjjj.....jjjj.....jjjj.....jjjj..");
    // The first trace runs until the spell has stopped, so the character is placed afresh for the
    // second.
    CPlace(false, 60, 60, 0);
    // Maximum speed 20: the offset passes 28 in the second frame.
    EXPECT_EQ(CStr("HopTrace", 20, 7), "j.....j");
}

TEST_F(GameCharacterTest, AWalkStepRoundsBothAxesTowardsMinusInfinity)
{
    // The step is (speed x cos) >> 10 across and (-(speed x sin)) >> 10 down: at 45 degrees the
    // 2896/1024 parts round down on both axes, so a step up or left is 3 pixels and a step down
    // or right 2, the same way across and down.
    const struct
    {
        // The point walked to from (100, 100). Shifting 2896 right by 10 gives 2 and shifting
        // -2896 gives -3, where a division by 1024 would give -2 and make the steps symmetric. The
        // two vertical rows move exactly 4 pixels, so no rounding shows in them.
        int toX, toY;
        const char* at;
    } cases[] = {
        {200, 0, "at 102,97 "},
        {200, 200, "at 102,102 "},
        {0, 0, "at 97,97 "},
        {0, 200, "at 97,102 "},
        {100, 0, "at 100,96 "},
        {100, 200, "at 100,104 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.toX) + "," + std::to_string(c.toY));
        CallStatic(CProbe(), "Reset", {});
        CPlace(false, 100, 100, 0);
        // The target is set after placing, because placing sets it to the character's own
        // position.
        CSet("targetX", c.toX);
        CSet("targetY", c.toY);
        const std::string result = CStr("Update", 1);
        // The position stands behind the state and seat, so it is searched for. The space ending
        // each expected text closes the number, so 97 cannot match the start of a longer one.
        EXPECT_NE(result.find(c.at), std::string::npos) << result;
    }
}

// Each pair is the step counter and the frame shown. The counter runs to 9 and returns to 0, and
// the eleventh pair of state 3 repeats the first. States 14 and 40 leave the frame alone, which
// the start value 99 makes visible, as no other row produces it.
TEST_F(GameCharacterTest, TheAnimationStepWrapsAndHighStatesKeepTheFrame)
{
    const struct
    {
        int state, frames;
        const char* expected;
    } cases[] = {
        {3, 11, "1:10 2:11 3:10 4:9 5:10 6:11 7:10 8:9 9:9 0:9 1:10"},
        {-1, 2, "1:0 2:0"},
        {13, 10, "1:7 2:7 3:7 4:7 5:7 6:7 7:7 8:7 9:8 0:7"},
        {14, 3, "1:99 2:99 3:99"},
        {40, 2, "1:99 2:99"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        CallStatic(CProbe(), "Reset", {});
        int state = c.state, start = 99, frames = c.frames;
        EXPECT_EQ(CText(CallStatic(CProbe(), "AnimTrace", {&state, &start, &frames})), c.expected);
    }
}

TEST_F(GameCharacterTest, InteractionsResolveAndAMissingPartnerEndsThem)
{
    CCall("SetTemplates", kTemplates);
    {
        SCOPED_TRACE("-2: both sit down with action 20 after 20 frames");
        CPlace(false, 36, 60, 0);
        CPartner(60, 60);
        CPair(-2, true, true, -1);
        // Frame 19 still shows pair -2, and the single update after it crosses the limit of 20.
        // The word "partner" at the end is there only while the interaction holds one.
        EXPECT_EQ(CStr("Update", 19), "state 0 seat 0 at 36,60 target 36,60 queue 0 action 4 pair -2 ids -1,-1 facing 0 partner");
        EXPECT_EQ(CStr("Update", 1), "state 4 seat 0 at 36,60 target 36,60 queue 0 action 20 pair 0 ids -1,-1 facing 0");
        EXPECT_EQ(CStr("Partner"), "state 4 action 20 pair 0 facing 2 items ");
    }
    {
        SCOPED_TRACE("11: action 107 and an effect, then 12 after 30 frames");
        CallStatic(CProbe(), "Reset", {});
        CPlace(false, 60, 60, 0);
        // The partner is on the left this time, so the facings are the reverse of the block above:
        // 2 for the character and 0 for the partner.
        CPartner(36, 60);
        CPair(11, true, true, -1);
        LogCapture log;
        EXPECT_EQ(CStr("Update", 29), "state 0 seat 0 at 60,60 target 60,60 queue 0 action 107 pair 11 ids -1,-1 facing 2 effect at 60,60 partner");
        EXPECT_FALSE(log.Contains("[stand-in]"));
        EXPECT_EQ(CStr("Update", 1), "state 0 seat 0 at 60,60 target 60,60 queue 0 action 12 pair 0 ids -1,-1 facing 2");
        EXPECT_EQ(CStr("Partner"), "state 0 action 12 pair 0 facing 0 items ");
    }
    // In mode 9 the partner receives item 16 of layer 20. Wearing 12, also layer 20, it ends with
    // 16 alone; wearing 11 of layer 40 it ends with 16,11, the new item sorted in front.
    const struct
    {
        const char* name;
        int mode;
        bool local, onMap;
        const char* partnerWears;
        std::string partner;
        std::vector<std::string> calls;
    } cases[] = {
        {"9 dresses the worn layer", 9, false, true, "12", "state 0 action 4 pair 0 facing 2 items 16", {}},
        {"9 adds a new layer and sorts", 9, false, true, "11", "state 0 action 4 pair 0 facing 2 items 16,11", {}},
        {"9 from the local player sends its state", 9, true, true, "", "state 0 action 4 pair 0 facing 2 items 16", {"57(09)"}},
        {"12 ends for both", 12, false, true, "", "state 0 action 4 pair 0 facing 2 items ", {}},
        {"-3 starts a burst", -3, false, true, "", "state 0 action 4 pair 0 facing 2 items ", {"effects 1"}},
        {"a missing partner ends it", 10, false, false, "", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallStatic(CProbe(), "Reset", {});
        // Set for each row, since mode 9 needs the layers of 11, 12 and 16 to tell replacing from
        // adding.
        CCall("SetTemplates", kTemplates);
        CPlace(c.local, 36, 60, 0);
        CPartner(60, 60);
        CPair(c.mode, false, c.onMap, 16);
        // An empty text means the partner is left without items.
        if (*c.partnerWears)
            CallStatic(CProbe(), "WearPartner", {NewString(c.partnerWears)});
        int mode = 9;
        CallStatic(ProbeClass("ScreenRequests"), "Install", {&mode});
        std::string result = CStr("Update", 1);
        std::vector<std::string> calls = StringArray(CallStatic(ProbeClass("ScreenRequests"), "Sent", {}));
        CallStatic(ProbeClass("ScreenRequests"), "Remove", {});
        const int effects = UnboxInt(CallStatic(CProbe(), "EffectCount", {}));
        // Added only when there are effects, so rows without any can expect an empty list;
        // messages come before the count.
        if (effects != 0)
            calls.push_back("effects " + std::to_string(effects));
        EXPECT_EQ(calls, c.calls);
        // Both outcomes end with pair 0. With the partner on the map the ids are cleared to -1,-1;
        // without it they stay 1,2, and there is no partner to compare.
        if (c.onMap)
        {
            EXPECT_NE(result.find("pair 0 ids -1,-1"), std::string::npos) << result;
            EXPECT_EQ(CStr("Partner"), c.partner);
        }
        else
            EXPECT_NE(result.find("pair 0 ids 1,2"), std::string::npos) << result;
    }
}
