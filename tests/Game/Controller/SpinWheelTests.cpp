// The prize wheel (SpinWheelScreen) on the host level's controller (probe WheelProbe): the power
// meter, the spin request, the local player's outcome (-64 through the dispatcher, built as the
// local game-server peer sends it) turning the wheel down to a slot boundary, the reveals and the
// close applying the rewards; another player's outcome; outcomes with other than three rewards.
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeerWheel.h"

#include <string>
#include <vector>

namespace
{
using SpinWheelTest = HostLevelTest;
using gamepeer::WheelReward;

constexpr int kLocalId = 7001;
constexpr int kOtherId = 7002;

MonoArray* WheelInts(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::vector<std::string> WheelCall(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("WheelProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return result ? StringArray(result) : std::vector<std::string>();
}

MonoArray* Outcome(int32_t player, int16_t offset, const std::vector<WheelReward>& rewards)
{
    return NewByteArray(gamepeer::WheelBody(player, offset, rewards));
}

// The speeds the rule gives from `speed` at angle 0, frame by frame, until the wheel stands.
std::string ModelSpeeds(int speed)
{
    std::string text = "speeds";
    int angle = 0;
    while (speed > 0)
    {
        angle -= speed;
        if (angle < 0)
            angle += 7200;
        if (speed >= 10)
            --speed;
        else if ((angle / 20) % 30 == 0)
            speed = 0;
        text += " " + std::to_string(speed);
    }
    return text;
}

bool Has(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}
}

TEST_F(SpinWheelTest, ThePowerRisesByThreeWhileTheKeyIsHeldAndFallsBackToNinety)
{
    {
        SCOPED_TRACE("never pressed: 90, and the spin command only sets the request flag");
        const std::vector<std::string> lines = WheelCall("Power", {WheelInts({0, 0, 0, 0, 0})});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "power 90 90 90 90 90");
        EXPECT_EQ(lines[1], "requested True sent [] no box");
    }
    {
        SCOPED_TRACE("held for 70 frames, then released for 65");
        std::vector<int> held(70, 1);
        held.insert(held.end(), 65, 0);
        std::string expected = "power";
        int power = 90;
        for (int h : held)
        {
            if (h)
                power = power < 270 ? power + 3 : power;
            else
                power = power > 90 ? power - 3 : power;
            expected += " " + std::to_string(power);
        }
        const std::vector<std::string> lines = WheelCall("Power", {WheelInts(held)});
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], expected);
        EXPECT_TRUE(Has(expected, " 270 270 ")) << "the model reaches the top";
    }
}

TEST_F(SpinWheelTest, ASpinOfPower150TurnsDownToASlotAndRevealsThenAppliesItsRewards)
{
    // 20 frames held: 90 + 60 = 150, sent as the target 9 and 60; the answer turns the wheel at 160.
    const std::vector<WheelReward> rewards = {{2, 25, -1}, {3, 40, -1}, {4, 3, -1}};
    bool close = true, twice = true;
    int frames = 20;
    const std::vector<std::string> lines =
        WheelCall("Spin", {&frames, Outcome(kLocalId, 0, rewards), WheelInts({7, 12, 17}), &close, &twice});
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "sent [-64(00 09 00 3C)] chosen 150 box shown");
    EXPECT_EQ(lines[1], "speed 160 spinning True command 1 rewards 3 no box");
    EXPECT_EQ(lines[2], ModelSpeeds(160));
    EXPECT_TRUE(Has(lines[2], "speeds 159 158 157")) << lines[2];
    EXPECT_TRUE(Has(lines[3], "slot boundary True showing True command 1")) << lines[3];
    // One reward per half second; the close command once all three are shown.
    EXPECT_EQ(lines[4], "after 7 revealed True False False command 1");
    EXPECT_EQ(lines[5], "after 12 revealed True True False command 1");
    EXPECT_EQ(lines[6], "after 17 revealed True True True command 2");
    EXPECT_EQ(lines[7], "closed: current previous balance 125 experience 90 third 3 command 0");
    // Over the local player (at 0, 0), 50 above it, each 20 frames after the one before.
    EXPECT_TRUE(Has(lines[8], "25") && Has(lines[8], "at 0,-50 delay 20]")) << lines[8];
    EXPECT_TRUE(Has(lines[8], "40") && Has(lines[8], "at 0,-50 delay 40]")) << lines[8];
    EXPECT_TRUE(Has(lines[8], "3") && Has(lines[8], "at 0,-50 delay 60]")) << lines[8];
    // The rewards were applied once: closing a wheel that has not turned again adds nothing.
    EXPECT_EQ(lines[9], "closed again: balance 125 experience 90 third 3");
}

TEST_F(SpinWheelTest, AnotherPlayersOutcomeGoesToThatFigureAndNeverTouchesTheWheel)
{
    const std::vector<std::string> lines = WheelCall("OtherPlayer", {Outcome(kOtherId, 5, {{2, 10, -1}, {3, 20, -1}})});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "wheel speed 0 spinning False rewards 0 command 0");
    EXPECT_EQ(lines[1], "figure balance 10 experience 20 third 0");
    EXPECT_EQ(lines[2], "player balance 100 experience 50 third 0");
    // The texts over the figure (300, 200) start at the offset + 120, plus 20 per reward.
    EXPECT_TRUE(Has(lines[3], "at 300,150 delay 145]") && Has(lines[3], "at 300,150 delay 165]")) << lines[3];
}

TEST_F(SpinWheelTest, OutcomesWithOtherThanThreeRewardsNeitherFailNorHoldTheCloseCommand)
{
    const struct
    {
        const char* name;
        std::vector<WheelReward> rewards;
        std::vector<int> elapsed;
        std::vector<std::string> after;
        const char* closed;
        bool logsExtra;
    } cases[] = {
        {"five rewards: the first three are kept", {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}, {17},
         {"after 17 revealed True True True command 2"}, "balance 106", true},
        {"one reward: the close command once it is shown", {{3, 8}}, {7},
         {"after 7 revealed True False False command 2"}, "experience 58", false},
        {"no reward: the close command at once", {}, {1}, {"after 1 revealed False False False command 2"}, "balance 100 experience 50 third 0", false},
        // An unknown kind reads nothing more, so the coins after it are the second reward.
        {"a slot of unknown kind", {{7, 0}, {2, 5}}, {7, 12},
         {"after 7 revealed True False False command 1", "after 12 revealed True True False command 2"}, "balance 105", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool close = true, twice = false;
        int frames = 20;
        const std::vector<std::string> lines = WheelCall("Spin", {&frames, Outcome(kLocalId, 0, c.rewards), WheelInts(c.elapsed), &close, &twice});
        ASSERT_EQ(lines.size(), 4 + c.after.size() + 2);
        EXPECT_EQ(lines[2], ModelSpeeds(160));
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(lines[4 + i], c.after[i]);
        EXPECT_TRUE(Has(lines[4 + c.after.size()], c.closed)) << lines[4 + c.after.size()];
        bool logged = false;
        for (const CapturedLog& entry : log.Entries())
            logged = logged || Has(entry.message, "has 5 rewards");
        EXPECT_EQ(logged, c.logsExtra);
    }
}
