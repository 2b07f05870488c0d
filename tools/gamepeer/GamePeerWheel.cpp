/*
 * Writes a wheel outcome into a message body and wraps it in one rule, so the same rewards, with
 * text offset 0, answer each spin.
 */
#include "tools/gamepeer/GamePeerWheel.h"

namespace gamepeer
{
std::vector<uint8_t> WheelBody(int32_t playerId, int16_t offset, const std::vector<WheelReward>& rewards)
{
    Body body;
    body.Int(playerId).Short(offset).Byte(static_cast<int8_t>(rewards.size()));
    for (const WheelReward& reward : rewards)
    {
        body.Byte(reward.kind);
        // The kind decides the length: 1 adds three bytes, 2 to 4 add four, others none.
        if (reward.kind == 1)
            body.Short(static_cast<int16_t>(reward.value)).Byte(reward.count);
        else if (reward.kind >= 2 && reward.kind <= 4)
            body.Int(reward.value);
    }
    return body;
}

std::vector<Rule> WheelRules(int32_t playerId, const std::vector<WheelReward>& rewards)
{
    Rule answer;
    answer.trigger = Rule::Trigger::kOnCommand;
    answer.command = kWheelCommand;
    answer.steps = {Step::Send(kWheelCommand, WheelBody(playerId, 0, rewards))};
    return {answer};
}
}
