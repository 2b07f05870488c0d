#pragma once
// The server's side of the game's login for the peer: the player record (-4), built field by
// field in the order the game reads it. The game names the player from its login form's first
// field, so a server answers the form's login request (-2: name, password, client) with it; a
// run that skips the form (a test behaviour that starts the connection itself) gets it once the
// login sequence (-1, -17, -79, -86) has come.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer
{
constexpr int8_t kPlayerRecordCommand = -4;
// The last request of the game's login sequence, sent when the connection starts.
constexpr int8_t kLoginLastCommand = -86;
// The login form's request (name, password, client text), sent after the sequence.
constexpr int8_t kLoginFormCommand = -2;

struct PlayerRecord
{
    struct Item
    {
        int16_t itemId = 0;
        int8_t count = 0;
        std::string name;
    };
    struct Menu
    {
        std::string label;
        int16_t number = 0;
        int16_t secondNumber = 0;   // menu B only
        int8_t value = 0;           // menu B only, in the trailing values
    };
    int32_t id = 0;
    std::vector<Item> items;
    int8_t calmness = 0;
    // The layout box's seven bytes s0 .. s6 (sent as s6, s5, then s0, s1, s4, s2, s3).
    int8_t box[7] = {};
    int32_t balance = 0;
    int32_t counter2 = 0;
    int8_t badgeFrame = -1;
    int16_t iconId = -1;
    std::vector<Menu> menuA;
    std::vector<Menu> menuB;
    bool optionFlag = false;
    // The two trailing optional parts: menu B's values, then one unused byte.
    bool withValues = true;
    bool withTrailer = true;
};

std::vector<uint8_t> PlayerRecordBody(const PlayerRecord& record);

// A rule that answers the login with the record: the login sequence's last request, or the
// login form's request when `on` is kLoginFormCommand.
Rule AnswerLoginWith(const PlayerRecord& record, int8_t on = kLoginLastCommand);
}
