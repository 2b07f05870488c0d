// The game hall (OverlayScreen), the area kind and title, the options screen (NoticeScreen) and
// the icon grid picker (ListOverlayScreen) on the host level's controller (probe AreasProbe):
// the hall's layout at both display scales, its drag, tap and fling steps frame by frame, its
// shared state and requests; the options' slide, arrows, stored record and layout; the picker's
// rows, selection, close and drawn range. Requests go over the shared transport to the
// game-server peer (tools/gamepeer) in this process.
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

using namespace gamepeer;

namespace AreasCases
{
using AreasTest = HostLevelTest;

MonoClass* Areas() { return ProbeClass("AreasProbe"); }

MonoArray* Ints(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::vector<std::string> Strings(MonoObject* result) { return result ? StringArray(result) : std::vector<std::string>(); }

std::string Str(MonoObject* result)
{
    if (!result)
        return "null";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string FramesText(const std::vector<gamepeer::Frame>& frames)
{
    std::string text;
    for (const gamepeer::Frame& frame : frames)
        text += std::to_string(frame.command) + ": " + Hex(frame.body) + "\n";
    return text;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Hall frames: kind 0 nothing, 1 press, 2 held at, 3 release; x on the screen, y from the grid's
// first row. Items 0, 1, 2 are centred at x 40, 120, 200 on a 320-wide screen (cells of 80).
struct HallFrame
{
    int kind, x, y;
};

std::vector<std::string> Drive(const std::vector<HallFrame>& frames, int scrollMax = 0)
{
    std::vector<int> script;
    for (const HallFrame& f : frames)
        script.insert(script.end(), {f.kind, f.x, f.y});
    std::string raised;
    MonoObject* result = CallStatic(Areas(), "HallDrive", {Ints(script), &scrollMax}, &raised);
    EXPECT_EQ(raised, "");
    return Strings(result);
}

std::vector<HallFrame> Idle(std::vector<HallFrame> frames, int n)
{
    for (int i = 0; i < n; ++i)
        frames.push_back({0, 0, 0});
    return frames;
}

// The frames (1-based) whose line says an item was entered, and which item.
std::vector<std::string> Enters(const std::vector<std::string>& lines)
{
    std::vector<std::string> enters;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const size_t at = lines[i].find(" enter ");
        if (at != std::string::npos)
            enters.push_back("frame " + std::to_string(i + 1) + lines[i].substr(at));
    }
    return enters;
}

int Field(const std::string& line, int index)
{
    size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = line.find(' ', start) + 1;
    return std::stoi(line.substr(start));
}
}

using namespace AreasCases;

// Cell width = width / 4 at most 100 x scale, the grid centred, ScrollMax 0 (four cells never
// exceed the screen), grid y from the whole height, the footer and the title line (display mode
// 2: centred between them).
TEST_F(AreasTest, TheHallLaysItsGridOutForBothDisplayScales)
{
    const struct
    {
        const char* name;
        int width, height, unit, mode, footer;
        int cell, gridX;
    } cases[] = {
        {"320 x 240 at scale 1", 320, 240, 1, 0, 30, 80, 40},
        {"480 x 320 at scale 1: cells capped at 100", 480, 320, 1, 0, 30, 100, 90},
        {"960 x 640 at scale 2: cells capped at 200", 960, 640, 2, 0, 60, 200, 180},
        {"640 x 960 at scale 2", 640, 960, 2, 0, 60, 160, 80},
        {"200 wide", 200, 300, 1, 0, 0, 50, 25},
        {"display mode 2", 480, 320, 1, 2, 30, 100, 90},
        {"display mode 2 at scale 2", 960, 640, 2, 2, 60, 200, 180},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = c.width, height = c.height, unit = c.unit, mode = c.mode, footer = c.footer;
        const std::vector<int> got = IntArray(CallStatic(Areas(), "HallLayout", {&width, &height, &unit, &mode, &footer}));
        ASSERT_EQ(got.size(), 6u);
        const int t = got[4];
        EXPECT_GT(t, 0) << "the title font has a line height";
        const int gridY = c.mode == 2 ? (c.height - c.footer - t / 2) / 2 : 2 * ((c.height - 2 * (c.footer / 3)) / 3) - t - 5;
        EXPECT_EQ(got[0], c.cell);
        EXPECT_EQ(got[1], c.gridX);
        EXPECT_EQ(got[2], gridY);
        EXPECT_EQ(got[3], 0);
    }
}

// A tap held more than 4 frames enters at its release; a quicker one 5 frames after the release;
// a press that moves 10 pixels is no tap; after an entry the next one needs a new press.
TEST_F(AreasTest, HallTapsEnterTheItemUnderTheFingerOnce)
{
    const struct
    {
        const char* name;
        std::vector<HallFrame> frames;
        std::vector<std::string> enters;
    } cases[] = {
        {"quick tap: 5 frames after the release", Idle({{1, 120, 0}, {3, 120, 0}}, 8), {"frame 7 enter 1"}},
        {"tap of 4 frames still waits", Idle({{1, 200, 0}, {2, 200, 0}, {2, 200, 0}, {2, 200, 0}, {3, 200, 0}}, 8), {"frame 10 enter 2"}},
        {"tap held 5 frames: at the release", Idle({{1, 40, 0}, {2, 40, 0}, {2, 40, 0}, {2, 40, 0}, {2, 40, 0}, {3, 40, 0}}, 8), {"frame 6 enter 0"}},
        {"a long hold on the spot", Idle({{1, 120, 10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 120, 10}}, 3),
         {"frame 11 enter 1"}},
        {"moved 10 pixels: no tap", Idle({{1, 120, 0}, {2, 130, 0}, {3, 130, 0}}, 8), {}},
        {"moved 10 pixels down: no tap", Idle({{1, 120, 0}, {2, 120, 10}, {3, 120, 10}}, 8), {}},
        {"moved 9 pixels: a tap", Idle({{1, 120, 0}, {2, 129, 0}, {3, 129, 0}}, 8), {"frame 8 enter 1"}},
        {"press beside the items", Idle({{1, 280, 0}, {3, 280, 0}}, 8), {}},
        {"a release with no new press enters nothing more", Idle({{1, 120, 0}, {2, 120, 0}, {2, 120, 0}, {2, 120, 0}, {2, 120, 0}, {3, 120, 0}, {3, 120, 0}}, 8),
         {"frame 6 enter 1"}},
        {"two taps, two entries", Idle({{1, 120, 0}, {3, 120, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 40, 0}, {3, 40, 0}}, 8),
         {"frame 7 enter 1", "frame 14 enter 0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = Drive(c.frames);
        EXPECT_EQ(Enters(lines), c.enters) << Join(lines);
    }
}

// A press in the hall goes to the top bar's buttons unless an active guide holds the hall's
// input: a guide that only shows its page, or one bound to another screen, leaves them.
TEST_F(AreasTest, HallTopBarTakesPressesUnlessAnActiveGuideHoldsTheHall)
{
    const struct
    {
        const char* name;
        int guideMode;
        int steps;
    } cases[] = {
        {"no guide", 0, 1},
        {"active guide on the hall", 1, 0},
        {"guide on the hall, not active", 2, 1},
        {"active guide on another screen", 3, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int mode = c.guideMode;
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(CallStatic(Areas(), "HallTopBarSteps", {&mode}))), c.steps);
    }
}

// ScrollMax 0: the grid follows half the finger's movement either way, and after the release
// the easing pulls it back to 0 without overshooting.
TEST_F(AreasTest, HallDragsMoveTheGridByHalfAndEaseBack)
{
    const std::vector<std::string> lines = Drive(Idle({{1, 120, 0}, {2, 140, 0}, {2, 160, 0}, {2, 100, 0}, {2, 60, 0}, {3, 60, 0}}, 40));
    ASSERT_EQ(lines.size(), 46u);
    EXPECT_EQ(Field(lines[1], 0), -10) << Join(lines);
    EXPECT_EQ(Field(lines[2], 0), -20);
    EXPECT_EQ(Field(lines[3], 0), 10);
    EXPECT_EQ(Field(lines[4], 0), 30);
    EXPECT_EQ(Field(lines[4], 2), 1) << "moved";
    int last = Field(lines[5], 0);
    for (size_t i = 6; i < lines.size(); ++i)
    {
        const int offset = Field(lines[i], 0);
        EXPECT_LE(offset, last) << "frame " << i + 1 << "\n" << Join(lines);
        EXPECT_GE(offset, 0);
        last = offset;
    }
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Field(lines.back(), 1), 0) << "the target is the near end";
    EXPECT_TRUE(Enters(lines).empty());
}

// Release after a quick flick inside the range (more than 40 pixels since the last sample)
// flings the grid on; a slow release does not; outside the range the velocity is limited to
// -500..500 and cut by a fifth, and a resting grid outside eases to the nearer end.
TEST_F(AreasTest, HallFlingsFollowTheirRules)
{
    {
        SCOPED_TRACE("a flick inside the range");
        const std::vector<std::string> lines = Drive(Idle({{1, 200, 0}, {2, 190, 0}, {2, 180, 0}, {3, 120, 0}}, 3), 200);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_GT(Field(lines[4], 0), Field(lines[3], 0)) << Join(lines);
        EXPECT_GT(Field(lines[5], 0), Field(lines[4], 0)) << Join(lines);
    }
    {
        SCOPED_TRACE("a slow release");
        const std::vector<std::string> lines = Drive(Idle({{1, 200, 0}, {2, 190, 0}, {2, 180, 0}, {2, 170, 0}, {3, 170, 0}}, 3), 200);
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(Field(lines[7], 0), Field(lines[4], 0)) << Join(lines);
    }
    const struct
    {
        const char* name;
        int offset, velocity, max;
        std::vector<std::string> expected;
    } cases[] = {
        // 300/15 = 20; 300 - 15 = 285.
        {"inside: offset += v / 15, v -= v / 20", 50, 300, 100, {"70 285"}},
        // 2000 -> 500 -> 400; 176; 400 - 20.
        {"beyond the end: limited and cut", 150, 2000, 100, {"176 380"}},
        {"before the start: limited and cut", -50, -2000, 100, {"-76 -380"}},
        // |v / 10| <= 10 after the cut: stops.
        {"slow beyond the end stops", 150, 120, 100, {"150 0"}},
        // target 100: (100 - 150) * 4 = -200 sixteenths, offset - 13.
        {"resting beyond the end eases back", 150, 0, 100, {"137 0"}},
        {"resting before the start eases forward", -10, 0, 100, {"-8 0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int offset = c.offset, velocity = c.velocity, max = c.max, n = static_cast<int>(c.expected.size());
        EXPECT_EQ(Strings(CallStatic(Areas(), "HallFling", {&offset, &velocity, &max, &n})), c.expected);
    }
}

// Show: hall mode on, the room wait flag 1 only from 0, the press marked used; the shared state
// made by LoadSharedImages and the painter's 47, cleared by ResetSharedState (with the panel
// screen's picture), 48 drops the box and the panel.
TEST_F(AreasTest, HallShowAndSharedStateSetAndClearTheirStatics)
{
    for (int wait : {0, 1, 5})
    {
        SCOPED_TRACE(wait);
        EXPECT_EQ(IntArray(CallStatic(Areas(), "HallShow", {&wait})), std::vector<int>({1, wait == 0 ? 1 : wait, 1, 1}));
    }
    const std::vector<std::string> lines = Strings(CallStatic(Areas(), "HallSharedState", {}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1 1 1 1 1 1") << "loaded";
    EXPECT_EQ(lines[1], "0 0 0 0 0 0") << "reset";
    EXPECT_EQ(lines[2].substr(6, 3), "0 0") << "48: " << lines[2];
}

// The hall's labels take a kind-13 font on a file of their own, in the label colour.
TEST_F(AreasTest, TheHallsLabelFontIsKindThirteenOnItsOwnFile)
{
    EXPECT_EQ(IntArray(CallStatic(Areas(), "HallFont", {})), std::vector<int>({13, 1, 0xC4F3EA, 0xC4F3EA}));
}

// The hall's three commands as the peer receives them: -1 with 3, -96, -61 with 1, each with
// the loading box; entering writes the main screen's hall item.
TEST_F(AreasTest, HallRequestsReachTheServer)
{
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(Areas(), "Connect", {&port});
    const struct
    {
        int id, selected;
        const char* state;
    } commands[] = {
        {0, 2, "loading item 2 leave 0"},
        {1, 0, "loading item -1 leave 1"},
        {2, 0, "loading item -1 leave 0"},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(c.id);
        int id = c.id, selected = c.selected;
        EXPECT_EQ(Str(CallStatic(Areas(), "HallCommand", {&id, &selected})), c.state);
    }
    const bool all = peer.WaitFor([](const Record& r) { return r.frames.size() >= 4; });
    CallStatic(Areas(), "Disconnect", {});
    ASSERT_TRUE(all);
    const std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    ASSERT_EQ(frames.size(), 4u) << FramesText(frames);
    EXPECT_EQ(frames[1], (gamepeer::Frame {-1, {3}}));
    EXPECT_EQ(frames[2], (gamepeer::Frame {-96, {}}));
    EXPECT_EQ(frames[3], (gamepeer::Frame {-61, {0, 0, 0, 1}}));
}

// The area kind starts at 1; the title comes from the hall names in hall mode, else from the
// area titles; the hall's table of three has no entry 3, which still leaves a title and the area.
TEST_F(AreasTest, AreaKindAndTitleFollowTheHallMode)
{
    const std::vector<std::string> names = Strings(CallStatic(Areas(), "HallNames", {}));
    const std::vector<std::string> titles = Strings(CallStatic(Areas(), "AreaTitles", {}));
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(titles.size(), 4u);
    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(index);
        bool off = false, on = true;
        EXPECT_EQ(Str(CallStatic(Areas(), "SelectTitle", {&index, &off})), titles[index] + " | area set");
        const std::string hall = Str(CallStatic(Areas(), "SelectTitle", {&index, &on}));
        if (index < 3)
            EXPECT_EQ(hall, names[index] + " | area set");
        else
        {
            EXPECT_EQ(hall.find("raised"), std::string::npos) << hall;
            EXPECT_NE(hall.rfind("null |", 0), 0u) << hall;
            EXPECT_NE(hall.find("| area set"), std::string::npos) << hall;
        }
    }
}

TEST(AreaKindTest, IsOneBeforeAnyAreaIsEntered)
{
    EnsureGameTestRuntime();
    EXPECT_EQ(CallInt(Areas(), "AreaKind", {}), 1);
}

// The slide from a 480-pixel screen, halving each update.
TEST_F(AreasTest, OptionsPanelSlidesUpByHalves)
{
    int height = 480;
    EXPECT_EQ(IntArray(CallStatic(Areas(), "OptionsSlide", {&height})), std::vector<int>({240, 120, 60, 30, 15, 7, 3, 1, 0}));
}

// The volume in steps of 10 within 0..100 on either arrow of row 2, the switches toggled by
// either arrow, the pressed look of the arrow used.
TEST_F(AreasTest, OptionsArrowsStepTheVolumeAndToggleTheSwitches)
{
    const struct
    {
        const char* name;
        int volume;
        std::vector<int> values, steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"volume up to 100 and no further", 90, {0, 0, 1, 0, 0}, {1, 2, 1, 2},
         {"volume 100 values 0,0,1,0,0 press 0,5", "volume 100 values 0,0,1,0,0 press 0,5"}},
        {"volume down to 0 and no further", 10, {0, 0, 1, 0, 0}, {-1, 2, -1, 2},
         {"volume 0 values 0,0,1,0,0 press 5,0", "volume 0 values 0,0,1,0,0 press 5,0"}},
        {"both arrows toggle row 0", 10, {0, 0, 1, 0, 0}, {1, 0, -1, 0, -1, 0},
         {"volume 10 values 1,0,1,0,0 press 0,5", "volume 10 values 0,0,1,0,0 press 5,5", "volume 10 values 1,0,1,0,0 press 5,5"}},
        {"row 1 toggles alone", 10, {1, 0, 1, 0, 1}, {1, 1}, {"volume 10 values 1,1,1,0,1 press 0,5"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int volume = c.volume;
        EXPECT_EQ(Strings(CallStatic(Areas(), "OptionsSteps", {&volume, Ints(c.values), Ints(c.steps)})), c.expected);
    }
}

// A press on an arrow where the screen draws it steps that row and is consumed; without sound
// output the arrows are ignored and showing the screen sets the volume to 0.
TEST_F(AreasTest, OptionsPressesOnTheArrowsNeedSoundOutput)
{
    const struct
    {
        const char* name;
        int row;
        bool right, sound;
        const char* expected;
    } cases[] = {
        {"volume right", 2, true, true, "volume 50 values 0,0,1,0,0 | volume 60 values 0,0,1,0,0 | consumed"},
        {"volume left", 2, false, true, "volume 50 values 0,0,1,0,0 | volume 40 values 0,0,1,0,0 | consumed"},
        {"switch 0", 0, false, true, "volume 50 values 0,0,1,0,0 | volume 50 values 1,0,1,0,0 | consumed"},
        {"switch 1", 1, true, true, "volume 50 values 0,0,1,0,0 | volume 50 values 0,1,1,0,0 | consumed"},
        {"no sound output", 2, true, false, "volume 0 values 0,0,0,0,0 | volume 0 values 0,0,0,0,0 | not consumed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int row = c.row;
        bool right = c.right, sound = c.sound;
        EXPECT_EQ(Str(CallStatic(Areas(), "OptionsPress", {&row, &right, &sound})), c.expected);
    }
}

// The stored record from volume 10 and values 1: the volume then the five values, a value byte
// other than 0 or 1 loads as 0, a short record reads 0 for its missing bytes, a damaged volume is
// brought into 0..100, no record keeps volume 10 (the values as a layout leaves them, 0).
TEST_F(AreasTest, OptionsRecordLoadsLeniently)
{
    const struct
    {
        const char* name;
        const char* record;
        const char* expected;
    } cases[] = {
        {"a whole record", "320100010001", "volume 50 values 1,0,1,0,1"},
        {"values 2 and -1 load as 0", "1E0201FF0100", "volume 30 values 0,1,0,1,0"},
        {"volume 0", "000101010101", "volume 0 values 1,1,1,1,1"},
        {"three bytes", "280101", "volume 40 values 1,1,0,0,0"},
        {"one byte", "46", "volume 70 values 0,0,0,0,0"},
        {"an empty text is no record", "", "volume 10 values 0,0,0,0,0"},
        {"longer than 6", "5A010101010101FF", "volume 90 values 1,1,1,1,1"},
        {"a volume above 100", "7F0100000000", "volume 100 values 1,0,0,0,0"},
        {"a negative volume", "F60100000000", "volume 0 values 1,0,0,0,0"},
        {"no record", "none", "volume 10 values 0,0,0,0,0"},
        {"not hexadecimal: no record", "zz", "volume 10 values 0,0,0,0,0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Str(CallStatic(Areas(), "OptionsLoad", {NewString(c.record)})), c.expected);
    }
    EXPECT_EQ(Str(CallStatic(Areas(), "OptionsRelayout", {})), "volume 30 values 0,0,0,0,0") << "a layout clears the values";
}

// Shown from another screen: the stored volume, value 2 (the sound indicator) on with sound and
// a volume; the close command, the middle soft key, stores the record (the volume stepped up,
// value 2 with it) and goes back.
TEST_F(AreasTest, OptionsShowAndCloseStoreTheVolume)
{
    const struct
    {
        const char* name;
        bool sound;
        int stored;
        std::vector<std::string> expected;
    } cases[] = {
        {"with sound", true, 40, {"volume 40 values 1,0,1,0,0 current", "320100010000 back"}},
        {"stored volume 0", true, 0, {"volume 0 values 1,0,0,0,0 current", "0A0100000000 back"}},
        {"without sound", false, 40, {"volume 0 values 0,0,0,0,0 current", "0A0000000000 back"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool sound = c.sound;
        int stored = c.stored;
        EXPECT_EQ(Strings(CallStatic(Areas(), "OptionsShowAndClose", {&sound, &stored})), c.expected);
    }
}

// 13 cells need 3 rows, 12 need 2; cells of 50 x the asset scale.
TEST_F(AreasTest, PickerRowsRoundUp)
{
    for (const auto& c : {std::pair<int, int> {13, 3}, {12, 2}, {1, 1}, {0, 0}, {36, 6}, {37, 7}})
    {
        SCOPED_TRACE(c.first);
        int n = c.first;
        const std::vector<int> got = IntArray(CallStatic(Areas(), "PickerRows", {&n}));
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], c.second);
        EXPECT_EQ(got[2], c.second);
        EXPECT_EQ(got[1] % 50, 0);
    }
}

// One selection selects; a second confirmed one of the same cell confirms (back to the
// previous screen); an empty cell selected twice shows the not-available message and stays.
TEST_F(AreasTest, PickerSelectsThenConfirms)
{
    const std::vector<int> cells = {0, 5, 7, 0, 2};
    const struct
    {
        const char* name;
        std::vector<int> selections;
        std::vector<std::string> expected;
    } cases[] = {
        {"select, then confirm", {1, 1, 1, 1}, {"selected 1 current box none", "selected 1 back box loading"}},
        {"select without the confirm flag twice", {2, 0, 2, 0}, {"selected 2 current box none", "selected 2 current box none"}},
        {"another cell only selects", {1, 1, 2, 1}, {"selected 1 current box none", "selected 2 current box none"}},
        {"an empty cell twice", {3, 1, 3, 1}, {"selected 3 current box none", "selected 3 current box not available"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Strings(CallStatic(Areas(), "PickerSelect", {Ints(cells), Ints(c.selections)})), c.expected);
    }
}

// The close square closes on the fifth update, the previous screen updated until then.
TEST_F(AreasTest, PickerClosesOnTheFifthUpdate)
{
    EXPECT_EQ(IntArray(CallStatic(Areas(), "PickerClose", {})), std::vector<int>({5, 4, 1, 0}));
}

// From one row above the view to six rows on: first = rows scrolled x 6 - 6 (at least 0), 36
// cells at most, never past the count.
TEST_F(AreasTest, PickerDrawsOnlyTheRowsAroundTheView)
{
    const struct
    {
        int n, rows, first, end;
    } cases[] = {{100, 0, 0, 36}, {100, 1, 0, 36}, {100, 2, 6, 42}, {100, 10, 54, 90}, {100, 15, 84, 100}, {10, 0, 0, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.n) + " cells, " + std::to_string(c.rows) + " rows down");
        int n = c.n, rows = c.rows;
        EXPECT_EQ(IntArray(CallStatic(Areas(), "PickerDrawn", {&n, &rows})), std::vector<int>({c.first, c.end}));
    }
}

// The confirmed choice as the peer receives it: 50 with the list context, the index and the
// builder's two 16-bit fields.
// The grid at 320 x 480 (cell 50 at scale 1): translated to the panel's left + 5 and the scroll
// view's y less the scroll, clipped to the view below its top 3 pixels; the selection under the
// icons unless hidden; every cell's icon, then every cell's index above its centre. Scrolled by
// two rows, the first row drawn is one above the view.
TEST_F(AreasTest, PickerPaintsItsGridInsideTheScrolledView)
{
    // Grid x = 160 - 310/2 = 5, so column 0's centre is at 5 + 4 + 1 + 25 = 35; the scroll
    // view's y is the grid y = 240 - 100 + 20 = 160, and row 0's centre 160 + 25 = 185.
    const struct
    {
        const char* name;
        std::vector<int> cells;
        int selected;
        bool hidden;
        int scrolled;
        std::vector<std::string> expected;
    } cases[] = {
        {"two cells, the second selected", {3, 0}, 1, false, 0,
         {"clip 9,163 302x192", "selection 85,185 3", "icon 3 35,185 3", "icon 0 85,185 3", "text 0 35,179 2", "text 1 85,179 2"}},
        {"the selection hidden", {1}, 0, true, 0, {"clip 9,163 302x192", "icon 1 35,185 3", "text 0 35,179 2"}},
        {"scrolled by two rows: from row 1", {1, 1, 1, 1, 1, 1, 2, 0, 0, 0, 0, 0, 4}, 12, false, 100,
         {"clip 9,163 302x192", "selection 35,185 3", "icon 2 35,135 3", "icon 0 85,135 3", "icon 0 135,135 3", "icon 0 185,135 3",
          "icon 0 235,135 3", "icon 0 285,135 3", "icon 4 35,185 3", "text 6 35,129 2", "text 7 85,129 2", "text 8 135,129 2",
          "text 9 185,129 2", "text 10 235,129 2", "text 11 285,129 2", "text 12 35,179 2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int selected = c.selected, scrolled = c.scrolled;
        mono_bool hidden = c.hidden;
        EXPECT_EQ(Join(Strings(CallStatic(Areas(), "PickerPaint", {Ints(c.cells), &selected, &hidden, &scrolled}))), Join(c.expected));
    }
}

// The whole picker paint: the screen it was opened from first, with the translation and clip
// that earlier drawing left put back to the screen; the list panel 40 px above the grid and 40
// px taller than the view, its title and the close button's countdown (5 after the press, one
// less per update); then the grid and last the screen's own buttons and frame.
TEST_F(AreasTest, PickerPaintsThePreviousScreenThePanelAndTheGrid)
{
    const std::vector<std::string> grid = {"clip 9,163 302x192", "selection 35,185 3", "icon 3 35,185 3", "icon 0 85,185 3",
                                           "text 0 35,179 2",    "text 1 85,179 2"};
    for (int updates : {-1, 0, 3})
    {
        SCOPED_TRACE("updates since the close press " + std::to_string(updates));
        const int countdown = updates < 0 ? 0 : 5 - updates;
        std::vector<std::string> expected = {"previous at 0,0 clip 0,0 320x440",
                                             "panel 5,120 310x240 'Icons' close " + std::to_string(countdown)};
        expected.insert(expected.end(), grid.begin(), grid.end());
        expected.push_back("buttons");
        expected.push_back("frame");
        EXPECT_EQ(Join(Strings(CallStatic(Areas(), "PickerFullPaint", {Ints({3, 0}), &updates}))), Join(expected));
    }
}

TEST_F(AreasTest, PickerChoiceReachesTheServer)
{
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(Areas(), "Connect", {&port});
    int context = 7, index = 4;
    CallStatic(Areas(), "PickerConfirm", {&context, Ints({0, 5, 7, 0, 2}), &index});
    int empty = 3;
    CallStatic(Areas(), "PickerConfirm", {&context, Ints({0, 5, 7, 0, 2}), &empty});
    const bool arrived = peer.WaitFor([](const Record& r) { return r.frames.size() >= 2; });
    CallStatic(Areas(), "Disconnect", {});
    ASSERT_TRUE(arrived);
    const std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    ASSERT_EQ(frames.size(), 2u) << "the empty cell sends nothing\n" << FramesText(frames);
    EXPECT_EQ(frames[1], (gamepeer::Frame {50, {7, 4, 0, 0, 0, 0}}));
}
