// The small elements, effects and records (probe EffectsProbe): rising particles, the text
// block, the counter element, marker modes and keyed lookups; the companion's pace, animation,
// waypoints, wander, map edges and step; the two-page panel's drawing and its tab sheet.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tools/databuilder/GamePictures.h"

#include <string>
#include <vector>

namespace small_elements_tests
{
// Puts back the class-wide values the probe changed.
class SmallElementsTest : public ScreensFrameTest
{
protected:
    void TearDown() override
    {
        CallStatic(ProbeClass("ProbeStatics"), "Restore", {});
        ScreensFrameTest::TearDown();
    }
};

MonoObject* Call(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("EffectsProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result;
}

std::string Text(MonoObject* value)
{
    return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
}

int Int(MonoObject* value) { return *static_cast<int32_t*>(mono_object_unbox(value)); }

MonoArray* Ints(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The three particles start 0, 20 and 40 px up with life 6, their phases and directions drawn
// from the game's shared random source.
TEST_F(SmallElementsTest, NewParticlesDrawTheirPhasesAndDirectionsFromTheSharedSource)
{
    for (int seed : {1, 7, 12345})
    {
        SCOPED_TRACE(seed);
        int s = seed;
        const std::vector<int> r = IntArray(Call("NewParticles", {&s}));
        ASSERT_EQ(r.size(), 26u);
        EXPECT_EQ(std::vector<int>(r.begin(), r.begin() + 12), std::vector<int>(r.begin() + 12, r.begin() + 24));
        EXPECT_EQ(r[24], 3);
        EXPECT_EQ(r[25], 4);
    }
}

TEST_F(SmallElementsTest, ParticlesRiseRestartAndSwayWithinTheirLimit)
{
    struct Case
    {
        const char* name;
        int offsetY, offsetX, direction, life;
        std::vector<int> after;  // offsetY, life, direction, offsetX
    };
    const Case cases[] = {
        {"-60 goes to -61 and restarts", -60, 0, 1, 2, {0, 6, 1, 2}},
        {"-59 stays at -60", -59, 0, 1, 2, {-60, 2, 1, 2}},
        {"right past the limit turns and loses life", 0, 9, 1, 3, {-1, 2, -1, 11}},
        {"right turn at life 0", 0, 9, 1, 0, {-1, 0, -1, 11}},
        {"left inside the limit loses life", 0, 0, -1, 3, {-1, 2, -1, -2}},
        {"left past the limit 7 at -35 turns", -34, -6, -1, 3, {-35, 2, 1, -8}},
        {"left at life 0", 0, 0, -1, 0, {-1, 0, -1, -2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int y = c.offsetY, x = c.offsetX, d = c.direction, l = c.life;
        EXPECT_EQ(IntArray(Call("Particle", {&y, &x, &d, &l})), c.after);
    }
    const std::pair<int, int> limits[] = {{-35, 7}, {0, 10}, {-9, 10}, {-60, 4}};
    for (const auto& [offsetY, limit] : limits)
    {
        int y = offsetY;
        EXPECT_EQ(Int(Call("SwayLimit", {&y})), limit) << offsetY;
    }
}

TEST_F(SmallElementsTest, ATextBlockStepsFourteenPixelsAtBothScalesAndTheCounterElementShowsItsCount)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        int scale = s, x = 5, y = 40;
        EXPECT_EQ(StringArray(Call("TextBlockAt", {&scale, NewString("a|b|c"), &x, &y})),
                  (std::vector<std::string>{"font0 'a' 5,40 a0", "font0 'b' 5,54 a0", "font0 'c' 5,68 a0"}));
        const std::string picture = "picture 0 at " + At(50 * s, 100 * s) + " a33";
        struct Case
        {
            int kind, counter;
            std::vector<std::string> drawn;
        };
        const Case cases[] = {
            {846, 7, {picture, "font3 '7' " + At(50 * s, 100 * s - 30 * s) + " a2"}},
            {846, -3, {picture, "font3 '-3' " + At(50 * s, 100 * s - 30 * s) + " a2"}},
            {845, 7, {picture}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind);
            int kind = c.kind, counter = c.counter;
            EXPECT_EQ(StringArray(Call("CounterElement", {&scale, &kind, &counter})), c.drawn);
        }
    }
}

// Every kind of element the maps make finds its picture in the pictures pack of both resource
// sets, as the data builder draws it (the board's colour of the kind and set, transparent
// around the post), and makes no error; a kind no map makes has none and falls back to its icon.
TEST_F(SmallElementsTest, EveryMapElementKindHasItsPictureInBothResourceSets)
{
    // The pack is the stored asset that catalogue entry 79 names, and the builder writes it
    // under that name.
    const std::vector<std::string> pack = StringArray(Call("ElementPack", {}));
    ASSERT_EQ(pack.size(), 2u);
    EXPECT_EQ(pack[0], pack[1]);
    EXPECT_EQ(pack[1], DataBuilder::kGameElementPack);
    for (int set : {1, 2})
    {
        SCOPED_TRACE("set " + std::to_string(set));
        const int k = set - 1;
        for (int kind : DataBuilder::kGameElementKinds)
        {
            SCOPED_TRACE(kind);
            uint32_t board = 0;
            ASSERT_TRUE(DataBuilder::GameElementColour(kind, k, board));
            LogCapture log;
            int s = set, n = kind;
            EXPECT_EQ(IntArray(Call("ElementPicture", {&s, &n})),
                      (std::vector<int>{DataBuilder::kGameElementWidth[k], DataBuilder::kGameElementHeight[k], static_cast<int>(board), 0}));
            size_t errors = 0;
            for (const CapturedLog& entry : log.Entries())
                errors += entry.type == kLogTypeError || entry.type == kLogTypeException ? 1 : 0;
            EXPECT_EQ(errors, 0u);
        }
        int s = set, none = 839;
        EXPECT_EQ(IntArray(Call("ElementPicture", {&s, &none})), (std::vector<int>{-1, -1, -1, -1}));
    }
}

TEST_F(SmallElementsTest, MarkerModesAndKeyedLookups)
{
    EXPECT_EQ(IntArray(Call("TextRunModes", {Ints({17, 24, 0, 16, 18, 23, 25})})), (std::vector<int>{1, 2, 0, 0, 0, 0, 0}));
    // The first of two entries with id 5; an id no entry has; the empty list.
    EXPECT_EQ(IntArray(Call("FindById", {Ints({3, 5, 9, 4})})), (std::vector<int>{30, 51, 93, -1, -1}));
    // A new entry's texts are empty, not missing.
    EXPECT_EQ(Text(Call("FreshKeyedEntry", {})), "'' ''");
}

TEST_F(SmallElementsTest, TheCompanionsPaceIsClampedIntoItsRangeAndSetsItsAnimation)
{
    const std::pair<int, int> paces[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {100, 2}, {-1, 0}};
    for (const auto& [value, pace] : paces)
    {
        SCOPED_TRACE(value);
        LogCapture log;
        int v = value;
        EXPECT_EQ(Int(Call("Pace", {&v})), pace);
        const bool outside = value < 0 || value > 2;
        EXPECT_EQ(log.CountContaining("Companion record 5: pace " + std::to_string(value)), outside ? 1u : 0u);
    }
    const std::pair<int, int> advances[] = {{2, 6}, {1, 3}, {0, 2}};
    for (const auto& [pace, count] : advances)
    {
        int p = pace;
        EXPECT_EQ(Int(Call("Advances", {&p})), count) << "pace " << pace;
    }
    // Painting and making one: the runtime's cast error, which the frame guard logs.
    EXPECT_EQ(Text(Call("WrongRecord", {})), "cast error, cast error");
}

TEST_F(SmallElementsTest, TheCompanionQueuesWaypointsWandersNearThePlayerAndStaysOnTheMap)
{
    struct Move
    {
        int dx, dy, fresh, waypoints;
    };
    // From a last waypoint at the leader; and a fresh companion, whose last leader position is
    // the map origin (the leader at 100, 100): its first update queues one.
    for (const Move& m : {Move{40, 0, 0, 0}, Move{41, 0, 0, 1}, Move{0, 41, 0, 1}, Move{-41, 0, 0, 1}, Move{0, 0, 0, 0}, Move{0, 0, 1, 1}})
    {
        int dx = m.dx, dy = m.dy, fresh = m.fresh;
        EXPECT_EQ(Int(Call("Waypoints", {&dx, &dy, &fresh})), m.waypoints) << m.dx << "," << m.dy << " fresh " << m.fresh;
    }
    // The player 45 px away or more: every step keeps x.
    int far = 145, near = 100, tries = 40;
    for (int x : IntArray(Call("Wander", {&far, &tries})))
        EXPECT_EQ(x, 100);
    const std::vector<int> wander = IntArray(Call("Wander", {&near, &tries}));
    bool moved = false;
    for (int x : wander)
    {
        EXPECT_GE(x, 90);
        EXPECT_LE(x, 109);
        moved = moved || x != 100;
    }
    EXPECT_TRUE(moved);
    // A 10 x 10 tile map: 240 x 240 px.
    struct Edge
    {
        int x, y, tx, ty;
    };
    for (const Edge& e : {Edge{-3, 50, 5, 50}, Edge{250, 50, 235, 50}, Edge{240, 50, 240, 50}, Edge{50, -1, 50, 5},
                          Edge{50, 217, 50, 210}, Edge{50, 216, 50, 216}})
    {
        int x = e.x, y = e.y;
        EXPECT_EQ(IntArray(Call("Clamped", {&x, &y})), (std::vector<int>{e.tx, e.ty})) << e.x << "," << e.y;
    }
}

TEST_F(SmallElementsTest, TheCompanionDrawsItsShadowAndFigureAndHoversOnlyOverAKnownPart)
{
    struct Case
    {
        const char* name;
        int scale, id, offsetY, height, mirrored;
        bool drawn;
        int hovering;
    };
    const Case cases[] = {
        {"a parsed map label (kind -1) draws", 1, 5, 0, 6, 0, true, 0},
        {"at scale 2", 2, 5, 0, 6, 0, true, 0},
        {"facing left: mirrored about x", 1, 5, 0, 6, 1, true, 0},
        {"mirrored at scale 2", 2, 5, 0, 6, 1, true, 0},
        {"the placeholder of a requested record draws nothing", 1, -1, 0, 6, 0, false, 0},
        {"part 0 ends 14 px above the foot: hovering", 1, 5, -20, 6, 0, true, 1},
        {"10 px above is not more than 10", 1, 5, -16, 6, 0, true, 0},
        {"at scale 2 the part's height counts twice", 2, 5, -20, 6, 0, true, 0},
        {"a part of unknown height never hovers", 1, 5, -20, 0, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int scale = c.scale, id = c.id, offsetY = c.offsetY, height = c.height, mirrored = c.mirrored;
        const int s = c.scale;
        // The shadow picture (entry 0 while hovering, else entry 1) centred at (x s, (y - 1) s);
        // the part, region (1, 2, 10, height) times s, anchor 0, at ((x + 4) s, (y + offsetY) s)
        // or, mirrored (transform 2), at (x s - 4 s - 10 s, ...).
        const std::string shadow = std::string(c.hovering ? "hover shadow" : "shadow") + " t0 at " + std::to_string(100 * s) + " " +
                                   std::to_string(99 * s) + " a3";
        const int partX = c.mirrored ? 100 * s - 4 * s - 10 * s : 104 * s;
        const std::string part = "region " + std::to_string(1 * s) + " " + std::to_string(2 * s) + " " + std::to_string(10 * s) + " " +
                                 std::to_string(c.height * s) + " t" + (c.mirrored ? "2" : "0") + " at " + std::to_string(partX) + " " +
                                 std::to_string((100 + c.offsetY) * s) + " a0";
        EXPECT_EQ(Text(Call("Paint", {&scale, &id, &offsetY, &height, &mirrored})),
                  (c.drawn ? shadow + "; " + part : std::string()) + " | hovering " + std::to_string(c.hovering));
    }
}

TEST_F(SmallElementsTest, TheCompanionStepsAlongTheTableHeadingAtTheLeadersPace)
{
    struct Case
    {
        int angle, steps, speed, percent, v;
    };
    const Case cases[] = {
        {30, 3, 2, 100, 2}, {30, 3, 2, 50, 1}, {30, 3, 2, 0, 1}, {135, 7, 4, 69, 2}, {390, 5, 4, 70, 4}, {-90, 2, 3, 80, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.angle) + " " + std::to_string(c.percent));
        int a = c.angle, k = c.steps, sp = c.speed, p = c.percent;
        const std::vector<int> r = IntArray(Call("Step", {&a, &k, &sp, &p}));
        ASSERT_EQ(r.size(), 5u);
        const int cosine = r[3], sine = r[4];
        EXPECT_EQ(r[0], 100 + ((c.steps * cosine) >> 10) * c.v);
        EXPECT_EQ(r[1], 100 + ((c.steps * sine * -c.v) >> 10));
        EXPECT_EQ(r[2], c.steps + 1);
    }
}

std::vector<std::string> Panel(int s, int mode, int left, int right)
{
    const int mw = 300, sh = 24, lh = 14;
    const bool two = mode == 2;
    const std::string first = std::string("tab ") + (two ? "1" : "0"), second = std::string("tab ") + (two ? "0" : "1");
    const std::string a = std::to_string(left / 3), b = std::to_string(right / 3);
    if (s == 2)
        return {
            "colour 50DBC5",
            "fill " + At(8, sh + 90) + "," + At(mw - 16, 80),
            first + " at " + At(mw / 2 - 41, sh + 45) + " a3",
            second + " at " + At(mw / 2 + 41, sh + 45) + " a3",
            "font3 'tabA' " + At(mw / 2 - 42, sh + 45 - lh / 2) + " a2",
            "font3 'tabB' " + At(mw / 2 + 42, sh + 45 - lh / 2) + " a2",
            "arrow" + a + "2 0 at " + At(mw / 2 - 90, sh + 130) + " a3",
            "arrow" + b + "3 0 at " + At(mw / 2 + 90, sh + 130) + " a3",
            // The player's figure stands at (mw/2 + 1, sh + 160): its shadow 2 to the left and
            // 1 up, its worn record at the point itself.
            "shadow 0 at " + At(mw / 2 + 1 - 2, sh + 160 - 1) + " a3",
            "figure 3 at " + At(mw / 2 + 1, sh + 160) + " facing 0 flag 0",
            "font0 'first:one' " + At(mw / 2, sh + 190) + " a2",
            "font0 'second:two' " + At(mw / 2, sh + 190 + lh) + " a2",
        };
    return {
        "colour 50DBC5",
        "fill " + At(4, sh + 20 + lh / 2 + 15) + "," + At(mw - 8, 50),
        first + " at " + At(mw / 2 - 21, sh + 20) + " a3",
        second + " at " + At(mw / 2 + 21, sh + 20) + " a3",
        "font3 'tabA' " + At(mw / 2 - 22, sh + 20 - lh / 2) + " a2",
        "font3 'tabB' " + At(mw / 2 + 21, sh + 20 - lh / 2) + " a2",
        "arrow" + a + "2 0 at " + At(mw / 2 - 45 - left / 2, sh + lh / 2 + 60) + " a3",
        "arrow" + b + "3 0 at " + At(mw / 2 + 45 + right / 2, sh + lh / 2 + 60) + " a3",
        "shadow 0 at " + At(mw / 2 + 1 - 2, sh + 87 - 1) + " a3",
        "figure 3 at " + At(mw / 2 + 1, sh + 87) + " facing 0 flag 0",
        "font0 'first:one' " + At(mw / 2, sh + 100) + " a2",
        "font0 'second:two' " + At(mw / 2, sh + 115) + " a2",
        "colour 000000",
    };
}

TEST_F(SmallElementsTest, TheTwoPagePanelDrawsItsTabsArrowsAndLinesAtBothScales)
{
    struct Case
    {
        int mode, left, right;
    };
    const Case cases[] = {{1, 5, 2}, {2, 2, 5}, {1, 0, 0}, {2, 4, 1}, {1, 1, 3}};
    for (int s : {1, 2})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(s) + " mode " + std::to_string(c.mode) + " timers " + std::to_string(c.left) + "," +
                         std::to_string(c.right));
            int scale = s, mode = c.mode, left = c.left, right = c.right;
            EXPECT_EQ(StringArray(Call("TwoPage", {&scale, &mode, &left, &right})), Panel(s, c.mode, c.left, c.right));
        }
}

TEST_F(SmallElementsTest, TheTabSheetLoadsAtItsScalesFrameSizeAndAMissingPictureLeavesTheOldSheet)
{
    for (int s : {1, 2})
    {
        SCOPED_TRACE(s);
        int scale = s, set = s, none = 0;
        EXPECT_EQ(Text(Call("LoadTabs", {&scale, &set})), s == 2 ? "67x40" : "32x20");
        LogCapture log;
        EXPECT_EQ(Text(Call("LoadTabs", {&scale, &none})), "same");
        EXPECT_GE(log.CountContaining("Ui/TabButton"), 1u);
    }
}
}  // namespace small_elements_tests
