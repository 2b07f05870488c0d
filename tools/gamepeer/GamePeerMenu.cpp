/*
 * Builds the replies for the menu lists and private messages and appends the rules that send them.
 * The two list rules hold bytes built once at setup, while the other rules compute their answer
 * from the request. The login, map entry and reload rules work together through one shared flag.
 * PlayRules has its own rules that reply to the login and the map entry, so the ones here only
 * update the flag and send nothing, which relies on every rule for a command being run.
 */
#include "tools/gamepeer/GamePeerMenu.h"

#include "tools/gamepeer/GamePeerMap.h"

#include <memory>

namespace gamepeer
{
std::vector<uint8_t> PlayerListsBody(const std::vector<ListedItem>& items)
{
    Body body;
    body.Short(static_cast<int>(items.size()));
    for (const ListedItem& item : items)
        body.Short(item.itemId).Byte(item.count).String(item.name);
    return body;
}

std::vector<uint8_t> CharacterListBody(const std::string& key, const std::string& title, int32_t listId, const std::vector<ListedCharacter>& characters)
{
    Body body;
    body.String(key).String(title).Int(listId).Byte(1).Byte(0).Short(static_cast<int>(characters.size()));
    for (const ListedCharacter& character : characters)
    {
        // Here the items come before the id and name, unlike the character record of the map
        // entry, where the id and name lead.
        body.Byte(static_cast<int>(character.items.size()));
        for (int16_t item : character.items)
            body.Short(item);
        body.Int(character.id).Short(character.iconId).String(character.name).String(character.line);
    }
    body.Byte(0);
    return body;
}

std::vector<uint8_t> PrivateMessageBody(int32_t senderId, const std::string& name, const std::string& text)
{
    return Body().Int(senderId).String(name).String(text);
}

std::string PrivateReplyText(const std::string& received)
{
    return "Got it: " + received;
}

namespace
{
// The game's -6: the addressee's id, then the text.
bool ReadPrivateMessage(const std::vector<uint8_t>& body, int32_t& id, std::string& text)
{
    // Six bytes are the fixed part: four for the id and two for the text length.
    if (body.size() < 6)
        return false;
    // The id is big-endian, so 0, 0, 0, 78 reads as 78. The unsigned casts keep a high first byte
    // from being shifted into a sign bit.
    id = static_cast<int32_t>(uint32_t(body[0]) << 24 | uint32_t(body[1]) << 16 | uint32_t(body[2]) << 8 | body[3]);
    const size_t length = size_t(body[4]) << 8 | body[5];
    // The subtraction cannot wrap, because the size is at least 6 here. A body of 8 bytes can hold
    // a text of at most 2; bytes beyond the stated length are ignored.
    if (body.size() - 6 < length)
        return false;
    text.assign(body.begin() + 6, body.begin() + 6 + static_cast<long>(length));
    return true;
}
}

void AddMenuRules(std::vector<Rule>& rules, int32_t neighbourId, const std::string& neighbourName, const std::vector<int16_t>& neighbourItems,
                  const std::vector<ListedItem>& playerItems)
{
    Rule lists;
    lists.command = kPlayerListsCommand;
    lists.steps = {Step::Send(kPlayerListsCommand, PlayerListsBody(playerItems))};
    rules.push_back(lists);

    Rule own;
    own.command = kOwnListRequestCommand;
    own.steps = {Step::Send(kListRecordCommand, CharacterListBody(kOwnListKey, "My list", 1, {{neighbourItems, neighbourId, -1, neighbourName, "On the map"}}))};
    rules.push_back(own);

    // The game sends -1 with 8 also right after the key, before the login, where it must stay
    // unanswered: the reload is answered only once a map entry has been asked for since the
    // last login. (One connection at a time, one thread: the flag needs no lock.)
    const std::shared_ptr<bool> onMap = std::make_shared<bool>(false);
    Rule login;
    login.command = kLoginCommand;
    // The callbacks capture the pointer by value, so copies of the rules still share one flag.
    // Clearing it at login makes a second login start out with the reload unanswered again.
    login.answer = [onMap](const Frame&)
    {
        *onMap = false;
        return std::vector<Frame>{};
    };
    rules.push_back(login);
    Rule entered;
    entered.command = kMapEntryCommand;
    entered.answer = [onMap](const Frame&)
    {
        *onMap = true;
        return std::vector<Frame>{};
    };
    rules.push_back(entered);
    Rule reload;
    reload.command = kStateCommand;
    // The state command also arrives with other bodies, such as 9 and 11 for the world map's
    // places, so this rule must match the body too.
    reload.matchBody = true;
    reload.body = {8};
    reload.answer = [onMap](const Frame&) { return *onMap ? std::vector<Frame>{{kStateCommand, StateBody(8)}} : std::vector<Frame>{}; };
    rules.push_back(reload);

    Rule message;
    message.command = kPrivateMessageCommand;
    message.answer = [neighbourId, neighbourName](const Frame& request)
    {
        int32_t id = 0;
        std::string text;
        // A body that is too short for its own length field gets no reply at all.
        if (!ReadPrivateMessage(request.body, id, text))
            return std::vector<Frame>{};
        const std::string name = id == neighbourId ? neighbourName : "Player " + std::to_string(id);
        // The addressee's id goes back as the sender's, so the reply comes from the character that
        // was written to.
        return std::vector<Frame>{{kPrivateMessageCommand, PrivateMessageBody(id, name, PrivateReplyText(text))}};
    };
    rules.push_back(message);
}
}
