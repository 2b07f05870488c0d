// The peer's weather rules: -63 with the kind on the game's -70, -63 with -1 on request 120.
#include "tools/gamepeer/GamePeerWeather.h"

#include <gtest/gtest.h>

using namespace gamepeer;

TEST(GamePeerWeatherTest, TheWeatherStartsAfterTheLoginAndEndsOnTheTestsRequest)
{
    const std::vector<Rule> rules = WeatherRules(2);
    // The kind passed in, 2, comes back as the single body byte 02 on -70; the second row's 0xFF
    // is -1 as an unsigned byte.
    const struct
    {
        int8_t on;
        uint8_t kind;
    } expected[] = {{-70, 0x02}, {120, 0xFF}};
    // Stops here on a wrong count, since the loop indexes expected by rule number.
    ASSERT_EQ(rules.size(), 2u);
    for (size_t i = 0; i < rules.size(); ++i)
    {
        // Cast to int because an int8_t would print as a character.
        SCOPED_TRACE(static_cast<int>(expected[i].on));
        EXPECT_EQ(rules[i].trigger, Rule::Trigger::kOnCommand);
        EXPECT_EQ(rules[i].command, expected[i].on);
        ASSERT_EQ(rules[i].steps.size(), 1u);
        ASSERT_EQ(rules[i].steps[0].frames.size(), 1u);
        EXPECT_EQ(rules[i].steps[0].frames[0].command, kEffectCommand);
        EXPECT_EQ(Hex(rules[i].steps[0].frames[0].body), Hex({expected[i].kind}));
    }
}
