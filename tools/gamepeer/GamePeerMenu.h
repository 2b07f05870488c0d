#pragma once
// The peer's answers for the main menu, the chat and the private conversations of its own
// scenario (GamePeerPlay.h): the player lists (-47), the own list (-18, answered with the list
// record -81 under the own list's key), the map reload (-1 with 8 once a map was entered since the
// login, answered with the client state 8: the world map again) and a private message (-6), which
// the addressee answers at once. The
// map chat (55 and 77) needs no answer: the peer's log has its frames.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamepeer
{
constexpr int8_t kPlayerListsCommand = -47;
constexpr int8_t kOwnListRequestCommand = -18;
constexpr int8_t kListRecordCommand = -81;
constexpr int8_t kPrivateMessageCommand = -6;
// The login request (the name and password).
constexpr int8_t kLoginCommand = -2;
// The scroll list screen's key of the own list.
inline const char* const kOwnListKey = "ownlist";

// One entry of the player lists: an item template, a count and its name.
struct ListedItem
{
    int16_t itemId = 0;
    int8_t count = 0;
    std::string name;
};

// The player lists (-47 reply): a 16-bit count, then each item.
std::vector<uint8_t> PlayerListsBody(const std::vector<ListedItem>& items);

// One character of a list record: its worn templates, id, icon (-1 none), name, second line.
struct ListedCharacter
{
    std::vector<int16_t> items;
    int32_t id = 0;
    int16_t iconId = -1;
    std::string name, line;
};

// A list record (-81) under `key`: the key, then the record (title, list id, kind 1 = characters,
// the extra byte, the characters and no actions).
std::vector<uint8_t> CharacterListBody(const std::string& key, const std::string& title, int32_t listId, const std::vector<ListedCharacter>& characters);

// A private message (-6 from the server): sender id, sender name, text.
std::vector<uint8_t> PrivateMessageBody(int32_t senderId, const std::string& name, const std::string& text);

// What the addressee of a private message answers: "Got it: " and the text it was sent.
std::string PrivateReplyText(const std::string& received);

// The rules, appended to `rules`: the player lists hold `playerItems`; the own list holds the
// neighbour (the other character on the map, by its id, name and worn templates), who also
// answers private messages by name (other addressees answer as "Player <id>").
void AddMenuRules(std::vector<Rule>& rules, int32_t neighbourId, const std::string& neighbourName, const std::vector<int16_t>& neighbourItems,
                  const std::vector<ListedItem>& playerItems);
}
