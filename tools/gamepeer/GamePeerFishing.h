#pragma once
// The peer's answers for fishing in its own scenario (GamePeerPlay.h; `AddFishingRules`, added
// by `PlayRules`). The player holds a rod (template kPlayRodTemplate, layer 70, in the map
// entry's look) and the garden's map has a fishing spot (tools/databuilder/GamePlaceMaps.h):
//   86 (the spot asks)  -> 86 allowed, and 57 the player's rod up (pose 2)
//   82 (the cast)       -> 82 the cast with the player's id; then, as a server times a bite,
//                          91 (two prompts of kFishingPromptSize, the catch kPlayFishTemplate,
//                          kFishingTimeLimit) every kFishingBiteEvery ms while the line waits
//                          for one (up to kFishingBites times): the game takes the first that
//                          finds its line settled and ignores the rest. The line settles after a
//                          number of the game's frames, not of the peer's milliseconds, so the
//                          bites go on until the game has taken one: a slow game still gets a
//                          bite within kFishingBiteEvery ms of its line settling
//   84 (the answers)    -> 84 the catch kPlayFishTemplate on the player's line; the bites stop
//   85 (reel in, back)  -> 85 the line is in, the bites stop; after a hooked fish also 88, the
//                          catch panel (the player, kFishingCatchLength, kFishingCatchValue, the
//                          fish's template)
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int8_t kFishingAskCommand = 86;
constexpr int8_t kFishingPoseCommand = 57;
constexpr int8_t kFishingCastCommand = 82;
constexpr int8_t kFishingBiteCommand = 91;
constexpr int8_t kFishingAnswerCommand = 84;
constexpr int8_t kFishingLineCommand = 85;
constexpr int8_t kFishingCatchCommand = 88;
// The rod up (the pose 57 carries) and the rod's layer.
constexpr int8_t kFishingRodUpPose = 2;
constexpr int8_t kFishingRodLayer = 70;
// The rod's and the fish's templates, and their frames in the figure picture (base pixels).
constexpr int16_t kPlayRodTemplate = 44, kPlayFishTemplate = 45;
constexpr int16_t kPlayRodFrame = 5, kPlayFishFrame = 6;
constexpr int8_t kPlayFishLayer = 90;
// The bite's timing and prompts, the catch panel's values. The bites of one cast last up to
// kFishingBites x kFishingBiteEvery ms (70 s: a line settles in a few seconds even on a loaded
// machine).
constexpr int kFishingBiteEvery = 700, kFishingBites = 100;
constexpr int16_t kFishingTimeLimit = 30000;
constexpr int kFishingPromptSize = 12;
constexpr uint32_t kFishingPromptColours[2] = {0x20C020, 0xC02020};
constexpr int8_t kFishingCatchLength = 42, kFishingCatchTenths = 5;
constexpr int32_t kFishingCatchValue = 25;

// The bite (91) on the player's line: the fisher, the catch, the time limit, the prompts.
std::vector<uint8_t> FishingBiteBody(int32_t fisher);

void AddFishingRules(std::vector<Rule>& rules, int32_t fisher);
}
