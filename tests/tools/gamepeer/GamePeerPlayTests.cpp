// The peer's own scenario (what `make play` runs): which requests it answers and with what, the
// place command's state only on -1 with 9 (never on the login's -1 with 8), and its figure
// picture as a PNG file the engine's reader takes.
#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/GamePlaceMaps.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerMenu.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace gamepeer;

namespace
{
// The frames the scenario sends for a frame the game sends.
std::vector<Frame> PlayAnswersTo(const std::vector<Rule>& rules, const Frame& received)
{
    std::vector<Frame> sent;
    for (const Rule& rule : rules)
        if (rule.trigger == Rule::Trigger::kOnCommand && rule.command == received.command && (!rule.matchBody || rule.body == received.body))
        {
            for (const Step& step : rule.steps)
                sent.insert(sent.end(), step.frames.begin(), step.frames.end());
            if (rule.answer)
            {
                const std::vector<Frame> answers = rule.answer(received);
                sent.insert(sent.end(), answers.begin(), answers.end());
            }
        }
    return sent;
}
}

TEST(GamePeerPlay, TheScenarioAnswersEachStepFromTheLoginOntoTheMap)
{
    const std::vector<Rule> rules = PlayRules();
    for (const Rule& rule : rules)
        EXPECT_EQ(rule.trigger, Rule::Trigger::kOnCommand);
    PlayerRecord player;
    player.id = kPlayPlayerId;
    player.calmness = 3;
    player.balance = 1000;
    player.items.push_back({kPlayRodTemplate, 1, "Rod"});
    const struct
    {
        const char* name;
        Frame received;
        std::vector<int8_t> answers;
    } cases[] = {
        {"the login's key sequence is not answered", {kLoginLastCommand, {}}, {}},
        {"the login", {-2, {0, 1, 'a'}}, {kPlayerRecordCommand}},
        {"the catalogue", {kCatalogueCommand, {}}, {kCatalogueCommand}},
        {"the figure picture", {kImageRecordCommand, {0, 5}}, {kImageRecordCommand}},
        {"the frames", {-15, {}}, {-15}},
        {"the templates", {-16, {}}, {-16}},
        {"the look's save", {-35, {3, 0}}, {-35}},
        {"the game mode of the start", {kStateCommand, {8}}, {}},
        {"the place command", {kStateCommand, {9}}, {kStateCommand}},
        {"the map request", {kMapEntryCommand, {3, 0xFF}}, {kMapEntryCommand}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Frame> sent = PlayAnswersTo(rules, c.received);
        ASSERT_EQ(sent.size(), c.answers.size());
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(sent[i].command, c.answers[i]);
    }
    EXPECT_EQ(PlayAnswersTo(rules, {-2, {}})[0].body, PlayerRecordBody(player)) << "a new player: the look is still to choose";
    EXPECT_EQ(PlayAnswersTo(rules, {-35, {}})[0].body, std::vector<uint8_t>{1}) << "the look is accepted";
    EXPECT_EQ(PlayAnswersTo(rules, {kStateCommand, {9}})[0].body, StateBody(9));
    // The entry names map 25 (the data's map 26) with the player first.
    const std::vector<uint8_t> entry = PlayAnswersTo(rules, {kMapEntryCommand, {}})[0].body;
    ASSERT_GE(entry.size(), 10u);
    EXPECT_EQ(entry[0], kPlayMap);
    EXPECT_EQ(entry[2] << 8 | entry[3], kPlayPlayerX);
    EXPECT_EQ(entry[4] << 8 | entry[5], kPlayPlayerY);
}

// The map request names the map in its first byte (then the variant and the saved position): a
// place map of the world map is entered with the player at its entry point, the doors' map 0 is
// answered with the hall's map 21, any other map (one the data builder makes no place map of)
// with map 25.
TEST(GamePeerPlay, TheMapEntryIsTheRequestedPlaceMapWithThePlayerAtItsEntryPoint)
{
    const std::vector<Rule> rules = PlayRules();
    std::vector<std::pair<int, int>> placeMaps;   // request's map, the entry's map
    for (int map : DataBuilder::kGameWorldPlaceMaps)
        placeMaps.push_back({map, map});
    placeMaps.push_back({0, kPlayHallMap});
    for (int other : {7, 21, 24, 60, -1})
        placeMaps.push_back({other, kPlayMap});
    for (const auto& [requested, entered] : placeMaps)
    {
        SCOPED_TRACE("map " + std::to_string(requested));
        const std::vector<Frame> sent = PlayAnswersTo(rules, {kMapEntryCommand, Body().Byte(requested).Byte(-1).Short(300).Short(90)});
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].command, kMapEntryCommand);
        const std::vector<uint8_t>& entry = sent[0].body;
        ASSERT_GE(entry.size(), 11u);
        EXPECT_EQ(static_cast<int8_t>(entry[0]), entered);
        int x = kPlayPlayerX, y = kPlayPlayerY;
        if (const DataBuilder::GamePlaceMap* place = DataBuilder::FindGamePlaceMap(entered))
        {
            x = DataBuilder::GamePlaceMapArrivalX(*place);
            y = DataBuilder::GamePlaceMapArrivalY();
        }
        EXPECT_EQ((std::vector<int>{entry[2] << 8 | entry[3], entry[4] << 8 | entry[5]}), (std::vector<int>{x, y}));
        // The player's own record, the first character (id, name, items, then x and y), stands
        // there too.
        ASSERT_EQ(entry[6], 2) << "the player and the neighbour";
        size_t at = 7;
        EXPECT_EQ(entry[at] << 24 | entry[at + 1] << 16 | entry[at + 2] << 8 | entry[at + 3], kPlayPlayerId);
        at += 4;
        at += 2 + (entry[at] << 8 | entry[at + 1]);
        ASSERT_LT(at, entry.size());
        at += 1 + 2 * entry[at];
        ASSERT_LE(at + 4, entry.size());
        EXPECT_EQ((std::vector<int>{entry[at] << 8 | entry[at + 1], entry[at + 2] << 8 | entry[at + 3]}), (std::vector<int>{x, y}));
    }
}

TEST(GamePeerPlay, TheTwoColourPictureIsAPNGOfItsSizeAndColours)
{
    TempFolder folder;
    const struct
    {
        int width, height, split;
    } cases[] = {{64, 48, 32}, {1, 1, 0}, {300, 120, 299}};   // the last one needs two stored blocks
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint8_t> png = TwoColourPNG(c.width, c.height, c.split, 0x102030, 0xA0B0C0);
        const std::string path = folder / "picture.png";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        const PNGReadBack read = ReadPNGFile(path);
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.width, c.width);
        ASSERT_EQ(read.height, c.height);
        for (int y : {0, c.height - 1})
            for (int x : {0, c.split - 1, c.split, c.width - 1})
            {
                if (x < 0 || x >= c.width)
                    continue;
                const uint8_t* p = &read.rgba[(static_cast<size_t>(y) * c.width + x) * 4];
                const uint32_t want = x < c.split ? 0x102030 : 0xA0B0C0;
                EXPECT_EQ(p[0] << 16 | p[1] << 8 | p[2], static_cast<int>(want)) << x << "," << y;
            }
    }
}

// The main menu's and the conversations' requests: the player lists, the own list (with the
// neighbour), the reload only once a map was entered since the login, and a private message
// answered by its addressee; a message too short to read is not answered.
TEST(GamePeerPlay, TheMenuListsTheReloadAndPrivateMessagesAreAnswered)
{
    const std::vector<Rule> rules = PlayRules();
    const auto commands = [](const std::vector<Frame>& frames) {
        std::vector<int> out;
        for (const Frame& frame : frames)
            out.push_back(frame.command);
        return out;
    };
    EXPECT_EQ(commands(PlayAnswersTo(rules, {kPlayerListsCommand, Body().Int(kPlayPlayerId)})), std::vector<int>{kPlayerListsCommand});
    const std::vector<Frame> own = PlayAnswersTo(rules, {kOwnListRequestCommand, {}});
    ASSERT_EQ(commands(own), std::vector<int>{kListRecordCommand});
    EXPECT_EQ(own[0].body, CharacterListBody(kOwnListKey, "My list", 1, {{{kPlayBodyTemplate}, kPlayNeighbourId, -1, "Bren", "On the map"}}));

    const Frame reload{kStateCommand, {8}};
    EXPECT_TRUE(PlayAnswersTo(rules, reload).empty()) << "the start's -1 with 8";
    PlayAnswersTo(rules, {kMapEntryCommand, {3}});
    const std::vector<Frame> reloaded = PlayAnswersTo(rules, reload);
    ASSERT_EQ(commands(reloaded), std::vector<int>{kStateCommand});
    EXPECT_EQ(reloaded[0].body, StateBody(8));
    PlayAnswersTo(rules, {kLoginCommand, {0, 1, 'a'}});
    EXPECT_TRUE(PlayAnswersTo(rules, reload).empty()) << "a new login's start";

    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
        std::vector<Frame> answers;
    } messages[] = {
        {"to the neighbour", Body().Int(kPlayNeighbourId).String("hi"), {{kPrivateMessageCommand, PrivateMessageBody(kPlayNeighbourId, "Bren", "Got it: hi")}}},
        {"to another id", Body().Int(5).String(""), {{kPrivateMessageCommand, PrivateMessageBody(5, "Player 5", "Got it: ")}}},
        {"without its text", Body().Int(kPlayNeighbourId), {}},
        {"with a text longer than the body", Body().Int(kPlayNeighbourId).Short(9).Byte('h'), {}},
    };
    for (const auto& m : messages)
    {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(PlayAnswersTo(rules, {kPrivateMessageCommand, m.body}), m.answers);
    }
}
