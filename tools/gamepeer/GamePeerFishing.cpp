/*
 * Builds the peer's fishing replies as rules that share one small line state. A cast marks the
 * line as waiting and sets off a series of delayed bites, an answer hooks the fish and ends the
 * waiting, and reeling in reports the catch and clears both flags. The bite's body is built once
 * and copied into each bite rule.
 */
#include "tools/gamepeer/GamePeerFishing.h"

#include "tools/gamepeer/GamePeerPlay.h"

#include <memory>

namespace gamepeer
{
std::vector<uint8_t> FishingBiteBody(int32_t fisher)
{
    Body body;
    body.Int(fisher).Short(kPlayFishTemplate).Short(kFishingTimeLimit).Byte(2);
    for (uint32_t colour : kFishingPromptColours)
    {
        // Both colours are the same, so each prompt is a plain square; its byte length goes first
        // as a short.
        const std::vector<uint8_t> prompt = TwoColourPNG(kFishingPromptSize, kFishingPromptSize, kFishingPromptSize, colour, colour);
        body.Short(static_cast<int>(prompt.size())).Bytes(prompt);
    }
    return body;
}

void AddFishingRules(std::vector<Rule>& rules, int32_t fisher)
{
    Rule ask;
    ask.command = kFishingAskCommand;
    ask.steps = {Step::Frames({{kFishingAskCommand, Body().Byte(1)}, {kFishingPoseCommand, Body().Int(fisher).Byte(kFishingRodUpPose)}})};
    rules.push_back(ask);

    // Whether the line is out and waiting for a bite: from the cast to the answers or the line's
    // end. Whether the line holds a fish: the answers hook it, the line's end lands it.
    struct Line
    {
        bool waiting = false;
        bool hooked = false;
    };
    // The lambdas hold this by shared pointer, so copies of the rules still see one and the same
    // line.
    auto state = std::make_shared<Line>();
    Rule cast;
    cast.command = kFishingCastCommand;
    cast.answer = [fisher, state](const Frame&)
    {
        state->waiting = true;
        return std::vector<Frame>{{kFishingCastCommand, Body().Int(fisher)}};
    };
    rules.push_back(cast);
    const std::vector<uint8_t> biteBody = FishingBiteBody(fisher);
    // Counting from 1 keeps the first bite 700 ms behind the cast's own reply; the third is due at
    // 2100 ms.
    for (int i = 1; i <= kFishingBites; ++i)
    {
        Rule bite;
        bite.command = kFishingCastCommand;
        bite.delayMilliseconds = i * kFishingBiteEvery;
        bite.answer = [state, biteBody](const Frame&)
        {
            return state->waiting ? std::vector<Frame>{{kFishingBiteCommand, biteBody}} : std::vector<Frame>{};
        };
        rules.push_back(bite);
    }

    Rule answers;
    answers.command = kFishingAnswerCommand;
    answers.answer = [fisher, state](const Frame&)
    {
        state->waiting = false;
        state->hooked = true;
        return std::vector<Frame>{{kFishingAnswerCommand, Body().Int(fisher).Short(kPlayFishTemplate)}};
    };
    rules.push_back(answers);
    Rule line;
    line.command = kFishingLineCommand;
    line.answer = [fisher, state](const Frame&)
    {
        std::vector<Frame> out = {{kFishingLineCommand, Body().Int(fisher)}};
        // Read before the flags are cleared below, so a second reel-in without new answers gets no
        // catch panel.
        if (state->hooked)
            out.push_back({kFishingCatchCommand,
                           Body().Int(fisher).Byte(kFishingCatchLength).Byte(kFishingCatchTenths).Int(kFishingCatchValue).Short(kPlayFishTemplate)});
        state->waiting = false;
        state->hooked = false;
        return out;
    };
    rules.push_back(line);
}
}
