/*
 * Builds both directions of the question exchange; QuestionRule fixes the question's bytes when
 * the rule is made, so each request gets the same question.
 */
#include "tools/gamepeer/GamePeerQuestions.h"

namespace gamepeer
{
std::vector<uint8_t> QuestionBody(int32_t questionId, int8_t kind, const std::string& text, const std::vector<std::string>& options)
{
    Body body;
    // The option count is one byte ahead of the texts, and the answer's index refers to their
    // order.
    body.Int(questionId).Byte(kind).String(text).Byte(static_cast<int>(options.size()));
    for (const std::string& option : options)
        body.String(option);
    return body;
}

std::vector<uint8_t> AnswerBody(int32_t questionId, int8_t kind, int8_t option)
{
    return Body().Int(questionId).Byte(kind).Byte(option);
}

Rule QuestionRule(int32_t questionId, int8_t kind, const std::string& text, const std::vector<std::string>& options)
{
    Rule rule;
    rule.trigger = Rule::Trigger::kOnCommand;
    rule.command = kQuestionRequest;
    rule.steps = {Step::Send(kQuestionCommand, QuestionBody(questionId, kind, text, options))};
    return rule;
}
}
