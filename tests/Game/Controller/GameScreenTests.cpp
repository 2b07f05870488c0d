// The map screen on the host level's controller (probe GameScreenProbe): its requests through
// builders over a recording transport (each "command(hex body)"), the top strip, the keys, the
// announcements and the column labels. The player has id 7 and stands at (100, 100).
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace GameScreenCases
{
using GameScreenTest = HostLevelTest;

std::string ScreenCall(const char* method, std::vector<int> values = {})
{
    std::vector<void*> arguments;
    for (int& v : values)
        arguments.push_back(&v);
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("GameScreenProbe"), method, arguments, &raised);
    EXPECT_EQ(raised, "") << method;
    return result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>";
}

struct ScreenCase
{
    const char* name;
    std::vector<int> arguments;
    std::string expected;
};

void RunScreenCases(const char* method, std::initializer_list<ScreenCase> cases)
{
    for (const ScreenCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenCall(method, c.arguments), c.expected);
    }
}
}

using namespace GameScreenCases;

// 54 (short x, short y, byte direction) and the stored target only in game modes 9 and 11.
TEST_F(GameScreenTest, AMoveIsSentAndStoredOnlyInModesNineAndEleven)
{
    RunScreenCases("Move", {
                         {"mode 9", {9}, "54(00 0C 00 2F 02) target 12,47"},
                         {"mode 11", {11}, "54(00 0C 00 2F 02) target 12,47"},
                         {"mode 8", {8}, "nothing target 100,100"},
                         {"mode 10", {10}, "nothing target 100,100"},
                         {"mode 0", {0}, "nothing target 100,100"},
                     });
}

// The action restarts (its copy takes the code, its counter goes back to 0) and 57 carries the
// code plus 100 (in the modes the map's 57 goes out in).
TEST_F(GameScreenTest, AnActionRestartsAndGoesOutAsItsCodePlusOneHundred)
{
    RunScreenCases("Action", {
                           {"mode 9, action 10", {9, 10}, "57(6E) action 10 copy 10 counter 0"},
                           {"mode 11, action 0", {11, 0}, "57(64) action 0 copy 0 counter 0"},
                           {"mode 8: applied, not sent", {8, 10}, "nothing action 10 copy 10 counter 0"},
                       });
}

// The pose sender: the player takes the pose, and 57 carries it in the modes the map's 57 goes
// out in.
TEST_F(GameScreenTest, APoseIsTakenByThePlayerAndSentAsFiftySeven)
{
    RunScreenCases("Pose", {
                               {"mode 9, seated", {9, 2}, "57(02) state 2"},
                               {"mode 11, stool", {11, 4}, "57(04) state 4"},
                               {"mode 8: taken, not sent", {8, 2}, "nothing state 2"},
                           });
}

// Twice before the answer: one position report and one -1 with 8; the first number waits.
TEST_F(GameScreenTest, ASecondSubAreaRequestBeforeTheAnswerSendsNothing)
{
    EXPECT_EQ(ScreenCall("SubAreaTwice"), "54(00 64 00 64 02) -1(08) pending 3 waiting True");
}

// A press in the top strip sends -47 with the player's id once and reaches neither the soft-key
// bar nor the map; a press below it reaches both and sends nothing.
TEST_F(GameScreenTest, APressInTheTopStripAsksForThePlayerListsAndNothingElseSeesIt)
{
    RunScreenCases("Press", {
                          {"in the strip", {100, 10}, "-47(00 00 00 07) press taken keys 0 map idle"},
                          {"on the strip's lower edge", {100, 25}, "-47(00 00 00 07) press taken keys 0 map idle"},
                          {"on the map below it", {160, 150}, "nothing press taken keys 1 map follows"},
                      });
}

// Every input step ends a walk that reached its target (the walking pose goes), also when the
// step's press was the top strip's; a walk still under way keeps walking.
TEST_F(GameScreenTest, TheInputStepEndsAWalkThatReachedItsTarget)
{
    RunScreenCases("MoveStateAfterInput", {
                                              {"on the target, a press on the map", {160, 150, 1}, "state 0"},
                                              {"on the target, a press in the top strip", {100, 10, 1}, "state 0"},
                                              {"short of the target", {100, 10, 0}, "state 1"},
                                          });
}

// The frame step drops the next-target command (and the centre command) once nothing is
// selected; a selection or another right command keeps them.
TEST_F(GameScreenTest, TheNextTargetCommandGoesWithTheSelection)
{
    RunScreenCases("NextTargetUpkeep", {
                                           {"nothing selected", {0, 0}, "right none centre none"},
                                           {"an object selected", {1, 0}, "right next centre set"},
                                           {"another right command", {0, 1}, "right other centre set"},
                                       });
}

// Every key goes to the chat overlay (a typed one opens it with the screen as its listener);
// no key, the direction keys included, moves the player.
TEST_F(GameScreenTest, KeysOpenTheChatOverlayAndNeverMoveThePlayer)
{
    RunScreenCases("Key", {
                        {"a letter", {'a'}, "chat open at 100,100 target 100,100"},
                        {"a digit", {'5'}, "chat open at 100,100 target 100,100"},
                        {"up", {-1}, "chat closed at 100,100 target 100,100"},
                        {"down", {-2}, "chat closed at 100,100 target 100,100"},
                        {"left", {-3}, "chat closed at 100,100 target 100,100"},
                        {"right", {-4}, "chat closed at 100,100 target 100,100"},
                    });
}

// 52 (the retry of a failed map entry) asks for the overview again only before any map.
TEST_F(GameScreenTest, TheRetryCommandAsksAgainOnlyWithoutAMap)
{
    RunScreenCases("Command", {
                            {"52 without a map", {52, -1}, "-1(08) waiting True"},
                            {"52 on map 26", {52, 26}, "nothing waiting False"},
                            {"7 without a map", {7, -1}, "nothing waiting False"},
                        });
}

// The first announcement stays the 60 frames of the timer, the second another 60; a third added
// while the second shows does not restart the timer. The text comes in from the right edge of
// the 320-pixel screen, halving its way for ten frames.
TEST_F(GameScreenTest, AnnouncementsTakeSixtyFramesEachAndSlideInFromTheRight)
{
    EXPECT_EQ(ScreenCall("Announcements"), "0:one 60:two 120:three 180:- | 323 163 83 43 23 13 8 5 4 3 3 3");
}

// Variant 2 leaves the last label out and starts 48 x scale further right than variant 0;
// variant 1 starts 24 x scale further right.
TEST_F(GameScreenTest, ColumnLabelsFollowTheLayoutVariant)
{
    RunScreenCases("ColumnLabels", {
                                 {"variant 0, scale 1", {0, 1}, "A@227,55,2 B@275,55,2 C@323,55,2 D@371,55,2 E@419,55,2 F@467,55,2"},
                                 {"variant 1, scale 1", {1, 1}, "A@251,55,2 B@299,55,2 C@347,55,2 D@395,55,2 E@443,55,2 F@491,55,2"},
                                 {"variant 2, scale 1", {2, 1}, "A@275,55,2 B@323,55,2 C@371,55,2 D@419,55,2 E@467,55,2"},
                                 {"variant 0, scale 2", {0, 2}, "A@454,115,2 B@550,115,2 C@646,115,2 D@742,115,2 E@838,115,2 F@934,115,2"},
                                 {"variant 2, scale 2", {2, 2}, "A@550,115,2 B@646,115,2 C@742,115,2 D@838,115,2 E@934,115,2"},
                             });
}
