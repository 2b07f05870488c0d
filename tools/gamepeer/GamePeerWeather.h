#pragma once
// The server's side of a map's weather for the peer: the effect message (-63, one signed byte:
// the kind; -1 ends the running weather) sent once the game has taken the login (its -70), and
// the end sent when the game asks with a request of the test's own.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int8_t kEffectCommand = -63;
// The command the game sends after accepting the player record.
constexpr int8_t kLoginAcceptedCommand = -70;
// A command the game never sends by itself: the test's behaviour asks for the end with it.
constexpr int8_t kWeatherEndRequest = 120;

std::vector<uint8_t> EffectBody(int8_t kind);

// On -70: -63 with the kind; on kWeatherEndRequest: -63 with -1.
std::vector<Rule> WeatherRules(int8_t kind);
}
