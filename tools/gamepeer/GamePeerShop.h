#pragma once
// The scenario's screens before and around the map that need more than the login and the map:
// the login refused for one name, the look with a second option for each part, and the trader's
// frames bought. AddShopRules changes the scenario's rules in place (it is given PlayRules' list
// before it is returned):
// - the login -2 of the name kPlayRefusedName is answered with -10 (kPlayRefusedText, with the
//   logout: its OK leads back to the login form) instead of the player record; every other name
//   gets the record as before;
// - the frame set -15 gains two frames cut the other way round (the body in the hair's colour,
//   the hair in the body's), and the template set -16 gains a body, a hair and shoes of variant
//   2 on them, numbered before the others: the look's second variant shows them first and the
//   first variant's parts as its second option; the first variant stays as it was;
// - the trader's purchase 59 (i32 target id, i16 frame code) is answered with the price taken off the
//   balance (-33: -price, kind 1) and a text that says what was bought (-9).
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer
{
// The name the scenario's server refuses, and what it answers.
inline const std::string kPlayRefusedName = "stranger";
inline const std::string kPlayRefusedText = "Wrong name or password.";
// The look's variant-2 templates (kinds 50, 20 and 10: the game lists templates by id, so these
// come first) and their frames.
constexpr int16_t kPlayBody2Template = 38, kPlayHair2Template = 39, kPlayShoes2Template = 40;
constexpr int16_t kPlayBody2Frame = 3, kPlayHair2Frame = 4;
// The trader's two frame rows: the codes the game sends in 59 and their prices.
constexpr int8_t kPlaySmallFrameCode = 0, kPlayLargeFrameCode = 102;
constexpr int32_t kPlaySmallFramePrice = 50, kPlayLargeFramePrice = 100;
inline const std::string kPlayBoughtText = "You bought the frame.";

// The purchase's answer frames for a 59 body (i32 target, i16 code); none for a short body.
std::vector<Frame> TraderPurchaseAnswer(const std::vector<uint8_t>& body);

void AddShopRules(std::vector<Rule>& rules);
}
