#pragma once
// The server's questions for the peer: a question (-77: question id, kind, text, the option
// texts) the game shows in a message box, sent when the game asks with a request of the test's
// own, and the answer the game sends back (-77: question id, kind, the chosen option's index).
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer
{
constexpr int8_t kQuestionCommand = -77;
// A command the game never sends by itself: the test's behaviour asks for the question with it.
constexpr int8_t kQuestionRequest = 121;

// -77 from the server: i32 question id, i8 kind, text, u8 option count, the option texts.
std::vector<uint8_t> QuestionBody(int32_t questionId, int8_t kind, const std::string& text, const std::vector<std::string>& options);
// -77 from the game: i32 question id, i8 kind, i8 option index.
std::vector<uint8_t> AnswerBody(int32_t questionId, int8_t kind, int8_t option);

// On kQuestionRequest: the question.
Rule QuestionRule(int32_t questionId, int8_t kind, const std::string& text, const std::vector<std::string>& options);
}
