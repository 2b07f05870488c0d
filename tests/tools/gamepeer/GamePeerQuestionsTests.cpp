// The peer's question (-77) in the game's reading order, the answer the game sends back, and the
// rule that sends the question on the test's request.
#include "tools/gamepeer/GamePeerQuestions.h"

#include <gtest/gtest.h>

using namespace gamepeer;

TEST(GamePeerQuestionsTest, AQuestionAndItsAnswerAreLaidOutInTheGamesOrder)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
        std::string hex;
    } cases[] = {
        {"two options", QuestionBody(70000, 3, "Go?", {"Yes", "No"}), "00 01 11 70 03 00 03 47 6F 3F 02 00 03 59 65 73 00 02 4E 6F"},
        {"no options", QuestionBody(-1, -2, "", {}), "FF FF FF FF FE 00 00 00"},
        {"an answer", AnswerBody(70000, 3, 0), "00 01 11 70 03 00"},
        {"a negative kind and the third option", AnswerBody(5, -1, 2), "00 00 00 05 FF 02"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(c.body), c.hex);
    }
    const Rule rule = QuestionRule(9, 1, "Q", {"a"});
    EXPECT_EQ(rule.trigger, Rule::Trigger::kOnCommand);
    EXPECT_EQ(rule.command, kQuestionRequest);
    ASSERT_EQ(rule.steps.size(), 1u);
    ASSERT_EQ(rule.steps[0].frames.size(), 1u);
    EXPECT_EQ(rule.steps[0].frames[0].command, kQuestionCommand);
    EXPECT_EQ(Hex(rule.steps[0].frames[0].body), Hex(QuestionBody(9, 1, "Q", {"a"})));
}
