// The fishing line and the fishing screen on the host level's controller (probe FishingProbe):
// the cast, the drawing on a recording surface, reeling and the catch; the bite, the timed
// answers on the direction pad, the pad's side and the server's result; fishing messages about
// characters or lines that are not there.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace FishingCases
{
using FishingTest = HostLevelTest;

struct FishingCase
{
    const char* name;
    std::vector<int> arguments;
    std::string expected;
};

std::string FishingRun(const char* probeCase, const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("FishingProbe"), "Run", {NewString(probeCase), array}, &raised);
    EXPECT_EQ(raised, "") << probeCase;
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>";
}

void RunFishingCases(const char* probeCase, const std::vector<FishingCase>& cases)
{
    for (const FishingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FishingRun(probeCase, c.arguments), c.expected);
    }
}
}  // namespace FishingCases

using namespace FishingCases;

// The cast animation switches the pose on frames whose counter mod 4 is 2 (2 to 13, anything
// else to 2); the line is launched from rod tip 1 at the first switch to 13 after 16 frames of
// the timer, never before and never from tip 0. Rod tips: tip 0 = (x + (5 + 6), y - 20), tip 1 =
// (x + (8 + 10), y - 10). The player's attach sends pose 13 (57); Bren's sends nothing.
TEST_F(FishingTest, TheLineIsLaunchedFromRodTipOneOnTheFirstSwitchToPose13After16Frames)
{
    RunFishingCases("Launch", {
        {"Bren from pose 2, switches on odd frames: 13 at 17", {1, 1},
         "launched at 17 tip 1 yes tips 211,80 218,90 timer -1 pose 13 poses 1:13 5:2 9:13 13:2 17:13 sent nothing"},
        {"Bren from pose 2, switches every 4th from 4: 13 at 16 is too early, 20", {1, 2},
         "launched at 20 tip 1 yes tips 211,80 218,90 timer -1 pose 13 poses 4:13 8:2 12:13 16:2 20:13 sent nothing"},
        {"Bren from pose 2, switches from 2: 13 at 18", {1, 0},
         "launched at 18 tip 1 yes tips 211,80 218,90 timer -1 pose 13 poses 2:13 6:2 10:13 14:2 18:13 sent nothing"},
        {"the player, put in pose 13 by the attach: 13 at 16 is not after 16, 24", {0, 2},
         "launched at 24 tip 1 yes tips 111,80 118,90 timer -1 pose 13 poses 4:2 8:13 12:2 16:13 20:2 24:13 sent 57(0D)"},
    });
}

// The simulation runs as if facing right: facing left gives the same points, and only the drawn
// x values are mirrored about the character's (scaled) x.
TEST_F(FishingTest, FacingLeftMirrorsOnlyTheDrawnX)
{
    RunFishingCases("Mirror", {
        {"scale 1, just launched", {1, 19}, "simulation same drawn mirrored"},
        {"scale 1, flying", {1, 24}, "simulation same drawn mirrored"},
        {"scale 1, in the water", {1, 60}, "simulation same drawn mirrored"},
        {"scale 2, flying", {2, 24}, "simulation same drawn mirrored"},
        {"scale 2, in the water", {2, 60}, "simulation same drawn mirrored"},
    });
}

// A point at line-space offset (dx, dy) from the character at (50, 40) is drawn at (s x + dx,
// s y + dy) facing right and (s x - dx, s y + dy) facing left; at scale 2 through a translation
// by the character's y that is undone afterwards. Point i sits at (dx + i, dy + i), so the first
// segment runs from offset (dx, dy) to (dx + 1, dy + 1).
TEST_F(FishingTest, AtScaleTwoAnOffsetIsDrawnAtTwiceThePositionPlusTheOffset)
{
    RunFishingCases("Drawn", {
        {"scale 1 facing right", {1, 0, 12, -15}, "line 62,25 63,26"},
        {"scale 1 facing left", {1, 2, 12, -15}, "line 38,25 37,26"},
        {"scale 2 facing right", {2, 0, 12, -15}, "line 112,65 113,66"},
        {"scale 2 facing left", {2, 2, 12, -15}, "line 88,65 87,66"},
        {"scale 2 facing right, other offset", {2, 0, 30, -4}, "line 130,76 131,77"},
    });
}

// The float's drawn x ignores a change of 1 or less; its neighbour follows every change.
TEST_F(FishingTest, TheFloatsDrawnXIgnoresChangesOfOneOrLess)
{
    RunFishingCases("FloatHold", {
        {"no change", {0}, "float moved 0 neighbour moved 0"},
        {"one right", {1}, "float moved 0 neighbour moved 1"},
        {"one left", {-1}, "float moved 0 neighbour moved -1"},
        {"two right", {2}, "float moved 2 neighbour moved 2"},
        {"two left", {-2}, "float moved -2 neighbour moved -2"},
    });
}

// A flying line draws every segment and marks its end point with a 2 x 2 fill; a settled one
// never draws its last segment (float to hook) and no mark.
TEST_F(FishingTest, ASettledLineNeverDrawsItsLastSegment)
{
    RunFishingCases("Settled", {
        {"flying", {0}, "segments 0 short, last drawn, end mark yes"},
        {"settled", {1}, "segments 1 short, last not drawn, end mark no"},
    });
}

// A hooked line's catch icon blinks above the character on frames 6 to 9 of every 10.
TEST_F(FishingTest, TheCatchIconShowsOnFramesSixToNineOfTen)
{
    EXPECT_EQ(FishingRun("CatchIcon", {}), "0000001111");
}

// Reeling shortens the segments by 1 every 6 frames down to 4; with nothing hooked a length of 4
// or less stays; hooked, a length of 4 or less becomes 2.
TEST_F(FishingTest, ReelingAtLengthFourOrLessWithNothingHookedLeavesTheLength)
{
    RunFishingCases("Reel", {
        {"7, nothing hooked", {7, 0}, "length 6"},
        {"5, nothing hooked", {5, 0}, "length 4"},
        {"4, nothing hooked", {4, 0}, "length 4"},
        {"3, nothing hooked", {3, 0}, "length 3"},
        {"5, hooked", {5, 1}, "length 2"},
        {"4, hooked", {4, 1}, "length 2"},
        {"7, hooked", {7, 1}, "length 6"},
    });
}

// A character without a rod gets no line: nothing steps, nothing is drawn, nothing is sent.
TEST_F(FishingTest, ACharacterWithoutARodIsNotAttached)
{
    EXPECT_EQ(FishingRun("NoRod", {}), "character none timer -1 drawn 0 sent nothing");
}

// A bite is taken only by a settled line of a character in a rod pose that is not reeling yet:
// it reels, takes the catch id, puts the character in pose 2, shows the bite text and (for the
// player) one answer slot per prompt.
TEST_F(FishingTest, ABiteForAnUnsettledLineOrACharacterNotInARodPoseIsIgnored)
{
    RunFishingCases("Bite", {
        {"settled, pose 13", {1, 13, 0}, "reeling True catch 12 answers 3 pose 2 bite text 1"},
        {"settled, pose 2", {1, 2, 0}, "reeling True catch 12 answers 3 pose 2 bite text 1"},
        {"not settled", {0, 13, 0}, "reeling False catch 0 answers none pose 13 bite text 0"},
        {"settled, standing", {1, 0, 0}, "reeling False catch 0 answers none pose 0 bite text 0"},
        {"settled, seated", {1, 4, 0}, "reeling False catch 0 answers none pose 4 bite text 0"},
        {"already reeling", {1, 13, 1}, "reeling True catch 0 answers none pose 13 bite text 0"},
    });
}

// An answer not given within the time limit is recorded as 0 by the update, one per update,
// until all are filled; then 84 carries them once (flag 1, count 3, the answers). A time limit
// of 0 fills one answer on each of the following updates and sends 84 once.
TEST_F(FishingTest, TheTimeLimitFillsZeroAnswersOnePerUpdateThenSends84)
{
    RunFishingCases("TimeLimit", {
        {"limit 100, 50 ms a frame: a miss every third frame", {100, 50},
         "index 0 0 1 1 1 2 2 2 3 3 answers [0 0 0] hooked True sent 84(01 03 00 00 00)"},
        {"limit 100, 100 ms a frame: exactly the limit is not a miss, twice it is", {100, 100},
         "index 0 1 1 2 2 3 3 3 3 3 answers [0 0 0] hooked True sent 84(01 03 00 00 00)"},
        {"limit 100, 101 ms a frame", {100, 101}, "index 1 2 3 3 3 3 3 3 3 3 answers [0 0 0] hooked True sent 84(01 03 00 00 00)"},
        {"limit 0, 1 ms a frame", {0, 1}, "index 1 2 3 3 3 3 3 3 3 3 answers [0 0 0] hooked True sent 84(01 03 00 00 00)"},
        {"limit 0, the clock standing still", {0, 0}, "index 0 0 0 0 0 0 0 0 0 0 answers [0 0 0] hooked False sent nothing"},
    });
}

// While the prompts are up the digit keys 2, 4, 6 and 8 only mark their key slot and answer
// nothing; other keys are ignored.
TEST_F(FishingTest, KeysTwoFourSixEightDoNotAnswer)
{
    RunFishingCases("Keys", {
        {"2", {50}, "index 0 slot set"},
        {"4", {52}, "index 0 slot set"},
        {"6", {54}, "index 0 slot set"},
        {"8", {56}, "index 0 slot set"},
        {"5", {53}, "index 0 slot clear"},
    });
}

// A tap on an arrow of the pad (squares of 40 at scale 1 around the pad point, 40 away) answers
// 1 up, 2 down, 3 left, 4 right and is taken; a tap beside the pad answers nothing.
TEST_F(FishingTest, ATapOnThePadAnswersWithItsArrow)
{
    RunFishingCases("Pad", {
        {"up", {0, -40}, "index 1 answers [1 0] tap taken"},
        {"down", {0, 40}, "index 1 answers [2 0] tap taken"},
        {"left", {-40, 0}, "index 1 answers [3 0] tap taken"},
        {"right", {40, 0}, "index 1 answers [4 0] tap taken"},
        {"right, near edge", {59, 19}, "index 1 answers [4 0] tap taken"},
        {"the pad's centre", {0, 0}, "index 0 answers [0 0] tap left"},
        {"far off", {100, 100}, "index 0 answers [0 0] tap left"},
    });
}

// The pad stands at y = min(h - h / 4, h - 70) = 170 and x = max(60, (320 - 20 x 24) / 2 + 50)
// = 60; water led by graphic 100, 16 or 13 faces the player the lead way and puts the pad on the
// right (320 - 60), other water faces back and keeps it on the left; map 16 swaps the sides.
// The start asks 86, waits and offers the back command.
TEST_F(FishingTest, OnMap16ThePadIsOnTheOtherSide)
{
    RunFishingCases("PadSide", {
        {"graphic 100, map 26", {100, 26}, "result True pad 260,170 facing 0 sent 86 right back box waiting"},
        {"graphic 16, map 26", {16, 26}, "result True pad 260,170 facing 0 sent 86 right back box waiting"},
        {"graphic 13, map 26", {13, 26}, "result True pad 260,170 facing 0 sent 86 right back box waiting"},
        {"graphic 7, map 26", {7, 26}, "result True pad 60,170 facing 2 sent 86 right back box waiting"},
        {"graphic 100, map 16", {100, 16}, "result True pad 60,170 facing 0 sent 86 right back box waiting"},
        {"graphic 7, map 16", {7, 16}, "result True pad 260,170 facing 2 sent 86 right back box waiting"},
    });
}

// A result below 0 shows the escaped text instead of the catch sound; either way the line is
// hooked with that value and the player gets the reel command.
TEST_F(FishingTest, AResultBelowZeroShowsTheEscapedText)
{
    RunFishingCases("Result", {
        {"escaped", {-1}, "shown 'It got away' catch -1 hooked True right reel"},
        {"caught", {31}, "shown '-' catch 31 hooked True right reel"},
    });
}

// A fishing message about a character that is not on the map changes nothing: Bren's line
// stays as it was and nothing is sent.
TEST_F(FishingTest, AFishingMessageForACharacterNotOnTheMapChangesNothing)
{
    const std::string unchanged = "lines 1 [8 reeling False hooked False catch 0] sent nothing";
    RunFishingCases("Stranger", {
        {"82 cast", {82}, unchanged},
        {"84 result", {84}, unchanged},
        {"85 finished", {85}, unchanged},
        {"87 other line", {87}, unchanged},
        {"91 bite", {91}, unchanged},
    });
}

// A fishing message about a line that was removed from the map's lines changes neither that
// line nor the map's lines.
TEST_F(FishingTest, AFishingMessageForARemovedLineChangesNothing)
{
    const std::string unchanged = "line reeling False hooked False catch 0 pose 2 lines 0";
    RunFishingCases("Removed", {
        {"84 result", {84}, unchanged},
        {"85 finished", {85}, unchanged},
        {"91 bite", {91}, unchanged},
    });
}
