// The peer's wheel outcome: -64 on the game's -64, its body in the game's reading order.
#include "tools/gamepeer/GamePeerWheel.h"

#include <gtest/gtest.h>

using namespace gamepeer;

TEST(GamePeerWheelTest, TheOutcomeAnswersTheSpinWithEachRewardInTheGamesReadingOrder)
{
    const struct
    {
        const char* name;
        std::vector<WheelReward> rewards;
        // Kinds 2, 3 and 4 expect the kind and a four-byte big-endian amount; kind 1 expects a
        // two-byte id and a count byte, so 300 with count 2 is 01 01 2C 02 and a count of -1
        // becomes FF.
        std::vector<uint8_t> after;   // the bytes after id, offset and count
    } cases[] = {
        {"coins, experience and the third counter", {{2, 25, -1}, {3, 40, -1}, {4, 3, -1}},
         {0x02, 0, 0, 0, 25, 0x03, 0, 0, 0, 40, 0x04, 0, 0, 0, 3}},
        {"an item of count 2 and one of any count", {{1, 300, 2}, {1, 5, -1}}, {0x01, 0x01, 0x2C, 0x02, 0x01, 0x00, 0x05, 0xFF}},
        {"an unknown kind is its byte alone", {{7, 99, -1}, {2, -1, -1}}, {0x07, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"no reward", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Id 4242 is 0x1092 in four big-endian bytes, offset 5 takes two bytes and the reward
        // count one, which makes seven bytes before the first reward.
        std::vector<uint8_t> expected = {0x00, 0x00, 0x10, 0x92, 0x00, 0x05, static_cast<uint8_t>(c.rewards.size())};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(Hex(WheelBody(4242, 5, c.rewards)), Hex(expected));
    }
    // WheelRules takes no offset, and its body has to equal one built with offset 0.
    const std::vector<Rule> rules = WheelRules(4242, {{2, 25, -1}});
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].trigger, Rule::Trigger::kOnCommand);
    EXPECT_EQ(rules[0].command, kWheelCommand);
    ASSERT_EQ(rules[0].steps.size(), 1u);
    ASSERT_EQ(rules[0].steps[0].frames.size(), 1u);
    EXPECT_EQ(rules[0].steps[0].frames[0].command, kWheelCommand);
    EXPECT_EQ(Hex(rules[0].steps[0].frames[0].body), Hex(WheelBody(4242, 0, {{2, 25, -1}})));
}
