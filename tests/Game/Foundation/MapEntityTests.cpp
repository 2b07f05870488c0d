// Map entities and actors (MapEntity, MapActor), pen animals (PenAnimal), map labels (MapLabel)
// and timed map items (TimedMapItem), C#: sprites from table records, the status display, the
// countdown, the idle walk and its cap, the pause, the kinds the tables cannot draw, the hop,
// the pen's item choice, the label's mirrored offsets and the timed item's panel (EntityProbe,
// drawn on a recording surface: map coordinates before translation).
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// Drives one managed probe class through static calls and compares its answers, mostly draw lists
// and counters written as text, with literal strings. The helpers pass no object handle: Make and
// MakeItem leave the current object on the managed side, and the later Set, SetItem, Paint and Run
// calls act on it. That state outlives a call, so the fixture resets the probe with a fixed seed
// before each test. Within a test the usual order is table record, icons and map, then the object,
// then its fields, and painting or running last.
MonoClass* EnProbe() { return ProbeClass("EntityProbe"); }

// A null result becomes an empty string, so a probe method that returns null and one that returns
// "" look the same to a comparison.
std::string EnText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    // The text is copied before the buffer is released: mono_string_to_utf8 allocates memory that
    // the caller has to give back with mono_free.
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

void EnRecord(int kind, int frameCount, int anchorKind, int timeLimit)
{
    // The runtime takes value arguments as pointers to their storage and strings as the object
    // itself. The parameters are local copies, so their addresses stay valid for the whole call.
    CallStatic(EnProbe(), "SetRecord", {&kind, &frameCount, &anchorKind, &timeLimit});
}
void EnIcon(int id, int width, int height) { CallStatic(EnProbe(), "SetIcon", {&id, &width, &height}); }
void EnMap(int width, int height, int tile) { CallStatic(EnProbe(), "SetMap", {&width, &height, &tile}); }
// The default follow of 5 is the entity's own id, which means it follows nobody; another number
// names a leader.
void EnMake(const char* what, int kind, int follow = 5) { CallStatic(EnProbe(), "Make", {NewString(what), &kind, &follow}); }
void EnSet(const char* field, int value) { CallStatic(EnProbe(), "Set", {NewString(field), &value}); }
std::string EnPaint(bool at)
{
    // A managed bool argument is read as a MonoBoolean, so the C++ bool is converted before its
    // address is passed.
    MonoBoolean flag = at;
    return EnText(CallStatic(EnProbe(), "Paint", {&flag}));
}
std::string EnStr(const char* method) { return EnText(CallStatic(EnProbe(), method, {})); }
std::string EnStr(const char* method, int a) { return EnText(CallStatic(EnProbe(), method, {&a})); }

class MapEntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        int seed = 11;
        // The seed makes the random walks, turns and item picks repeat from run to run. It runs
        // after the runtime is started, since the probe class cannot be called before that.
        CallStatic(EnProbe(), "Reset", {&seed});
        // Kind 60: 4 frames, standing on its position, 2 minutes.
        EnRecord(60, 4, 0, 2);
    }
};
}

TEST_F(MapEntityTest, AnEntityIsDrawnOnceItsSpriteHasLoadedAndTakesItsFrameHeightThen)
{
    EnMake("entity", 60);
    EnSet("counter", 1);
    // An icon of 0 x 0 stands for a sprite that has not arrived. The same entity is painted before
    // and after the real size is set, which shows that the height is taken at a later paint and
    // not when the entity is made.
    EnIcon(360, 0, 0);
    EXPECT_EQ(EnPaint(false), " | height 0") << "a placeholder sprite";
    EXPECT_EQ(EnPaint(true), " | height 0");
    EnIcon(360, 32, 64);
    // Frame = frame table [mode 0][counter 1] = 1: the second 16-pixel strip frame, anchored at
    // its bottom centre (33).
    EXPECT_EQ(EnPaint(false), "region 0 16 32 16 t0 at 100 100 a33 | height 16");

    const struct
    {
        const char* name;
        int anchorKind, stage, sprite;
        std::string expected;
    } cases[] = {
        {"anchor kind 4 hangs from the top (17)", 4, 0, 360, "region 0 16 32 16 t0 at 100 100 a17 | height 16"},
        {"stage 2 takes its own sprite", 0, 2, 362, "region 0 8 20 8 t0 at 100 100 a33 | height 8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int seed = 11;
        // SetUp runs once for the whole test, so each case resets the probe itself and then has to
        // set the record and icons again.
        CallStatic(EnProbe(), "Reset", {&seed});
        EnRecord(60, 4, c.anchorKind, 2);
        EnIcon(360, 32, 64);
        // Stage 2 reads this icon instead of 360. Its 32 pixels over 4 frames give a frame height
        // of 8, so counter 1 selects the region starting at y = 8.
        EnIcon(362, 20, 32);
        EnMake("entity", 60);
        EnSet("counter", 1);
        EnSet("stage", c.stage);
        EXPECT_EQ(EnPaint(false), c.expected);
    }
}

TEST_F(MapEntityTest, TheStatusShowsOnlyForTheSelectedObjectAndAlwaysInPaintAt)
{
    EnIcon(360, 32, 64);
    const std::string sprite = "region 0 16 32 16 t0 at 100 100 a33";
    // h = 16 + 2; the flags 24 + h above, the bar 18 + h, its fill 17 + h (progress 50 of 20).
    const std::string status = "; region 0 0 9 13 t0 at 90 58 a3; region 0 13 9 13 t0 at 110 58 a3; color 000001; rect 89 64 22 4; color 00FF00; rect 90 65 10 2";
    // The same layout around (50, 60): with h = 18 the flags are at 60 - 42 = 18, the bar at 60 -
    // 36 = 24 and its fill at 60 - 35 = 25. The fill is 10 wide, half of 20.
    const std::string statusAt = "; region 0 0 9 13 t0 at 40 18 a3; region 0 13 9 13 t0 at 60 18 a3; color 000001; rect 39 24 22 4; color 00FF00; rect 40 25 10 2";
    const struct
    {
        const char* name;
        // The entity stands at x = 100, so camera 130 puts it at -30 on the screen, still drawn,
        // and 131 at -31, culled. On the other side -410 gives 510, drawn, and -411 gives 511,
        // culled.
        int selected, camera, radial;
        bool at;
        std::string expected;
    } cases[] = {
        {"not selected: the sprite only", 0, 0, 0, false, sprite + " | height 16"},
        {"selected", 1, 0, 0, false, sprite + status + " | height 16"},
        {"PaintAt, not selected", 0, 0, 0, true, "region 0 16 32 16 t0 at 50 60 a33" + statusAt + " | height 16"},
        {"PaintAt, selected", 1, 0, 0, true, "region 0 16 32 16 t0 at 50 60 a33" + statusAt + " | height 16"},
        {"30 left of the camera: culled", 1, 131, 0, false, " | height 0"},
        {"just inside the left edge", 1, 130, 0, false, sprite + status + " | height 16"},
        {"30 right of the view: culled", 1, -411, 0, false, " | height 0"},
        {"just inside the right edge", 1, -410, 0, false, sprite + status + " | height 16"},
        {"under the ring menu", 1, 0, 1, false, " | height 0"},
        {"PaintAt under the ring menu", 0, 0, 1, true, "region 0 16 32 16 t0 at 50 60 a33" + statusAt + " | height 16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new entity for each case starts with height 0, so a culled or hidden one still reports
        // 0 and not the height of the case before.
        EnMake("entity", 60);
        EnSet("counter", 1);
        EnSet("flag0", 1);
        EnSet("flag1", 1);
        EnSet("progress", 50);
        EnSet("selected", c.selected);
        EnSet("camera", c.camera);
        EnSet("radial", c.radial);
        EXPECT_EQ(EnPaint(c.at), c.expected);
    }
    // The last case leaves the ring menu open, and the setting belongs to the probe, not to the
    // entity, so it is closed again here.
    EnSet("radial", 0);
}

TEST_F(MapEntityTest, TheCountdownRunsToTheTimeLimitAndIsGoneBeyondIt)
{
    // The limit of 2 minutes is 120 seconds. After 59 seconds 61 are left, written "1:1" because
    // seconds are not padded; at 120 the text is still "0:0", and one second later there is none.
    const struct
    {
        int elapsed;
        const char* expected;
    } cases[] = {{0, "2:0"}, {59, "1:1"}, {119, "0:1"}, {120, "0:0"}, {121, "none"}, {5000, "none"}};
    EnMake("entity", 60);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        EnSet("elapsed", c.elapsed);
        EXPECT_EQ(EnStr("Countdown"), c.expected);
    }
}

TEST_F(MapEntityTest, AnActorFollowingNobodyNeverPlansAWalkLongerThan150)
{
    EnMap(100, 100, 80);
    int n = 300;
    EnMake("actor", 60, 5);
    // Equality asks for two things: no plan among the 300 exceeds the cap, and at least one
    // reaches it.
    EXPECT_EQ(CallInt(EnProbe(), "LongestPlan", {&n}), 150) << "its own id: wandering, capped";
    // One that follows a leader who is not there wanders uncapped (its tile is floor).
    EnMake("actor", 60, 9);
    EXPECT_GT(CallInt(EnProbe(), "LongestPlan", {&n}), 150);
}

TEST_F(MapEntityTest, APausedEntityNeitherWalksNorAnimatesForTenSeconds)
{
    EnMap(100, 100, 80);
    const struct
    {
        const char* name;
        int pausedFor, frames;
        const char* expected;
    } cases[] = {
        {"just paused", 0, 300, "moved 0 animated 0 turned 0"},
        {"paused 9 seconds ago", 9, 300, "moved 0 animated 0 turned 0"},
        {"past 10 seconds: the pause ends and nothing else that frame", 11, 1, "moved 0 animated 0 turned 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnMake("actor", 60, 5);
        EnSet("state", 0);
        // The value is how many seconds ago the pause began, so no case has to wait in real time.
        EnSet("paused", c.pausedFor);
        EXPECT_EQ(EnStr("Run", c.frames), c.expected);
    }
    // The last one runs on.
    const std::string after = EnStr("Run", 50);
    // The 11 characters are "animated 50": once the pause is over, each of the 50 frames animates.
    EXPECT_EQ(after.substr(after.find("animated"), 11), "animated 50") << after;
    // Searching backwards from position 0 can match only at the start of the text, so this fails
    // just when the report begins with a count of 0 moves.
    EXPECT_NE(after.rfind("moved 0 ", 0), 0u) << "it walks again: " << after;
}

// The turn is drawn from random((kind - 50) x 5 + 5) every twelfth idle frame: kind 50 turns
// about every fifth time, kind 49 and below have a bound of 0 or less and never turn.
TEST_F(MapEntityTest, KindsOf49AndBelowNeverTurn)
{
    const struct
    {
        int kind;
        bool turns;
    } cases[] = {{50, true}, {49, false}, {0, false}, {-100, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Each kind needs its own record with frames, because a kind without one is not animated
        // and would pass the "never turns" cases for the wrong reason.
        EnRecord(c.kind, 4, 0, 2);
        EnMake("entity", c.kind);
        // The wait is far longer than the 1200 frames run, so the entity stays idle throughout.
        // That gives 100 draws: for kind 50 the bound is 5, for kind 49 it is 0 and for kind 0 it
        // is -245.
        EnSet("wait", 1000000);
        const std::string run = EnStr("Run", 1200);
        EXPECT_EQ(run.find("turned 0") == std::string::npos, c.turns) << run;
    }
}

TEST_F(MapEntityTest, AKindTheTablesCannotDrawIsNeitherDrawnNorAnimatedAndLoggedOnce)
{
    EnRecord(71, 0, 0, 2);
    // Both kinds have a loaded sprite, so the empty drawing comes from the table record and not
    // from a missing icon.
    EnIcon(370, 32, 64);
    EnIcon(371, 32, 64);
    const struct
    {
        const char* name;
        int kind;
        const char* line;
    } cases[] = {
        {"no table record", 70, "Map entity 5: kind 70 has no table record; it is neither drawn nor animated"},
        {"frame count 0", 71, "Map entity 5: kind 71 has a frame count of 0; it is neither drawn nor animated"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnMake("entity", c.kind);
        EnSet("selected", 1);
        // The capture starts after the entity is made, so the counted line comes from painting or
        // running. Ten paints and 100 frames must add up to one line.
        LogCapture log;
        for (int i = 0; i < 5; i++)
        {
            EXPECT_EQ(EnPaint(false), " | height 0");
            EXPECT_EQ(EnPaint(true), " | height 0");
        }
        EXPECT_EQ(EnStr("Run", 100), "moved 0 animated 0 turned 0");
        EXPECT_EQ(log.CountContaining(c.line), 1u);
    }
}

TEST_F(MapEntityTest, AHopLastsEightFramesOfLiftAndFrames)
{
    EnMake("pen", 60, 0);
    EnSet("hop", 8);
    const std::string hops = EnStr("Hops", 9);
    // The lift grows by one pixel to -9 in the fourth frame and shrinks to -5 in the eighth, while
    // the frame number goes from 2 through 3 to 4. The last space cuts off the ninth entry.
    EXPECT_EQ(hops.substr(0, hops.rfind(' ')), "-6,2 -7,2 -8,2 -9,3 -8,3 -7,3 -6,4 -5,4");
    // After eight frames the lift is back at 0; the frame number of this entry is not compared.
    EXPECT_EQ(hops.substr(hops.rfind(' ') + 1, 2), "0,");
}

TEST_F(MapEntityTest, APenAnimalNeverPicksAnItemOnABlockingTileOrAMarkedOne)
{
    EnMap(10, 10, 80);
    int tx = 1, ty = 1, blocking = 0;
    // Tiles are 24 pixels wide, so the item at (36, 36) lies on tile (1, 1), the one changed here,
    // while (60, 60) and (84, 84) lie on (2, 2) and (3, 3).
    CallStatic(EnProbe(), "SetTile", {&tx, &ty, &blocking});
    EnMake("pen", 60, 0);
    int n = 300;
    const struct
    {
        const char* name;
        // Triples of x, y and mark, where a mark other than 0 excludes the item.
        const char* items;
        // The distinct results of 300 picks, as item indexes, with "-" for no item. "2 -" shows
        // that a pick can come back empty although item 2 is free.
        const char* picked;
    } cases[] = {
        {"on a blocking tile, marked, free", "36,36,0,60,60,1,84,84,0", "2 -"},
        {"only free ones", "60,60,0,84,84,0", "0 1"},
        {"only a blocking one", "36,36,0", "-"},
        {"only a marked one", "60,60,5", "-"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EnText(CallStatic(EnProbe(), "PickItems", {NewString(c.items), &n})), c.picked);
    }
}

// Icon 3 at offset (4, 2) units of (100, 50): a frame rectangle of 10 x 6 units at (1, 2) of
// image 9, or for a large template the picture of 12 x 7 pixels; the mirroring facing 2 puts it
// at x - offset - width.
TEST_F(MapEntityTest, AMapLabelMirrorsItsIconOffsetsForTheMirroringFacing)
{
    const struct
    {
        const char* name;
        int templateId, facing, unit;
        bool loaded;
        // At unit 1 the icon goes to 100 + 4 = 104, or mirrored to 100 - 4 - 10 = 86. At unit 2
        // offset and frame width double: 108, or 100 - 8 - 20 = 72. A large template's picture
        // keeps its 12 pixels while its offset is still scaled: 100 - 8 - 12 = 80.
        const char* expected;
    } cases[] = {
        {"frame icon", 5, 0, 1, true, "region 1 2 10 6 t0 at 104 52 a0"},
        {"frame icon mirrored", 5, 2, 1, true, "region 1 2 10 6 t2 at 86 52 a0"},
        {"frame icon at unit 2", 5, 0, 2, true, "region 2 4 20 12 t0 at 108 54 a0"},
        {"frame icon mirrored at unit 2", 5, 2, 2, true, "region 2 4 20 12 t2 at 72 54 a0"},
        {"large template", 2001, 0, 2, true, "region 0 0 12 7 t0 at 108 54 a0"},
        {"large template mirrored", 2001, 2, 2, true, "region 0 0 12 7 t2 at 80 54 a0"},
        {"large template still loading", 2001, 0, 2, false, ""},
        {"the placeholder of a large template", -1, 0, 1, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int ox = 4, oy = 2;
        MonoBoolean loaded = c.loaded;
        EXPECT_EQ(EnText(CallStatic(EnProbe(), "PaintLabel", {const_cast<int*>(&c.templateId), &ox, &oy, const_cast<int*>(&c.facing), const_cast<int*>(&c.unit), &loaded})),
                  c.expected);
    }
}

// ---- Timed map items ----

void EnItem(int recordId, int hours, int extraHours, int textIndex = 0)
{
    // Has to precede EnItemState, which names no item and sets the state of the current one.
    CallStatic(EnProbe(), "MakeItem", {&recordId, &hours, &extraHours, &textIndex});
}
void EnItemState(int minutes, int stage, int percent, int markers, bool cursor)
{
    MonoBoolean on = cursor;
    CallStatic(EnProbe(), "SetItem", {&minutes, &stage, &percent, &markers, &on});
}

// An item at (120, 96) on tile (5, 4) of a 2-hour record; markers: 1 A, 2 B, 4 C. An item with a
// record draws the record's frame textIndex standing on its point after marker C (frame k is
// the region (10 k, 20, 6, 5) of the item image), and its panel starts with the record's frame 7
// above the tile.
TEST_F(MapEntityTest, ATimedItemDrawsItsRecordsFramesItsMarkersAndItsPanelUnderTheCursor)
{
    const std::string c = "region 0 0 6 6 t0 at 107 78 a0";
    const std::string frame2 = "; region 20 20 6 5 t0 at 120 96 a33";
    const std::string frame5 = "; region 50 20 6 5 t0 at 120 96 a33";
    const std::string ab = "; region 0 0 5 5 t0 at 125 94 a3; region 0 0 4 4 t0 at 113 96 a3";
    const std::string panel = "; region 70 20 6 5 t0 at 117 56 a33";
    // The fill is 50 percent of 30 = 15 pixels. The outline follows it as four one-pixel lines,
    // top, left, right and bottom, so that it lies over the fill.
    const std::string progress = "; color 000001; rect 116 58 31 4; color 00FF00; rect 117 59 15 3; color 26582A; rect 116 58 31 1; rect 116 58 1 4; rect 147 58 1 4; rect 116 62 31 1";
    // The time bar sits 6 pixels lower. Its fill is also 15, since 60 of 120 minutes have passed;
    // the colour tells the two bars apart.
    const std::string timeBar = "; color 000001; rect 116 64 31 4; color FFFF00; rect 117 65 15 3; color 26582A; rect 116 64 31 1; rect 116 64 1 4; rect 147 64 1 4; rect 116 68 31 1";
    const std::string sheet = "; region 0 8 8 8 t0 at 131 74 a0; region 0 0 8 8 t0 at 118 74 a0";
    const struct
    {
        const char* name;
        // Markers are bits, so 7 asks for A, B and C and 3 leaves C out. A stage of 100 means
        // finished. With one extra hour the item runs up to 120 + 60 = 180 minutes inclusive, and
        // 181 is past the end.
        int recordId, extraHours, textIndex, minutes, stage, markers;
        bool cursor;
        std::string expected;
    } cases[] = {
        {"record -1: only marker C", -1, 0, 2, 60, 0, 7, true, c},
        {"record -1 without marker C: nothing", -1, 0, 2, 60, 0, 3, true, ""},
        {"a record missing from the tables: only marker C", 8, 0, 2, 60, 0, 7, true, c},
        {"finished: its frame, no markers, no panel", 7, 0, 2, 60, 100, 7, true, c + frame2},
        {"negative minutes", 7, 0, 2, -1, 0, 7, true, c + frame2},
        {"past the hours and the extra hours", 7, 1, 2, 181, 0, 7, true, c + frame2},
        {"at the end of the extra hours it still runs", 7, 1, 5, 180, 0, 7, false, c + frame5 + ab},
        {"a frame the frame table lacks is left out", 7, 0, 6, 60, 0, 7, false, c + ab},
        {"running, away from the cursor", 7, 0, 2, 60, 0, 7, false, c + frame2 + ab},
        {"running under the cursor", 7, 0, 2, 60, 0, 7, true, c + frame2 + ab + panel + progress + timeBar + sheet},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EnItem(k.recordId, 2, k.extraHours, k.textIndex);
        EnItemState(k.minutes, k.stage, 50, k.markers, k.cursor);
        EXPECT_EQ(EnStr("PaintItem"), k.expected);
    }
}

TEST_F(MapEntityTest, AtExactlyTheHoursTheFixedTextReplacesTheTimeAndTheBarIs29Wide)
{
    const struct
    {
        int minutes, stage;
        const char* text;
        // The width is minutes x 30 / 120, rounded down and kept between 1 and 29 until the hours
        // are exceeded: 1 minute gives 0, raised to 1; 119 gives 29; 120 would give 30 but is held
        // at 29; 121 is over and gives the full 30.
        int bar;
    } cases[] = {
        {0, 0, "2:0", 1}, {1, 0, "1:59", 1}, {60, 0, "1:0", 15}, {119, 0, "0:1", 29},
        {120, 0, "Ready", 29}, {120, 1, "Done", 29}, {121, 0, "Ready", 30}, {500, 3, "Done", 30},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.minutes);
        EnItem(7, 2, 0);
        EnItemState(k.minutes, k.stage, 0, 0, true);
        // Before the hours are reached this is the time left, as 120 - 1 = 119 minutes or "1:59".
        // From 120 on the stage chooses the text: "Ready" at 0, "Done" at 1 and 3.
        EXPECT_EQ(EnStr("ItemTime", 2), k.text);
        int minutes = k.minutes, hours = 2;
        EXPECT_EQ(CallInt(EnProbe(), "BarWidth", {&minutes, &hours}), k.bar);
    }
    int minutes = 5, hours = 0;
    EXPECT_EQ(CallInt(EnProbe(), "BarWidth", {&minutes, &hours}), 30) << "hours of 0 are over at once";
}
