#pragma once
// The server's side of the prize wheel for the peer: the outcome (-64) the game's spin request
// (-64: i16 target, i16 power above the minimum) is answered with: i32 the player's id, i16 the
// text offset, i8 the reward count and each reward as its kind (i8) and its value (1: i16 item
// template and i8 count; 2 coins, 3 experience, 4 the third counter: i32), in the game's
// reading order.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int8_t kWheelCommand = -64;

struct WheelReward
{
    int8_t kind = 2;
    // Kinds 2 to 4: the amount; kind 1: the template id (16-bit).
    int32_t value = 0;
    // Kind 1 only: the count byte (-1: "any").
    int8_t count = -1;
};

std::vector<uint8_t> WheelBody(int32_t playerId, int16_t offset, const std::vector<WheelReward>& rewards);

// On the game's -64: -64 with the outcome for that player.
std::vector<Rule> WheelRules(int32_t playerId, const std::vector<WheelReward>& rewards);
}
