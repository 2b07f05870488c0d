// The peer's own scenario (what `make play` runs): which requests it answers and with what, the
// place command's state only on -1 with 9 (never on the login's -1 with 8), and its figure
// picture as a PNG file the engine's reader takes.
#include "tools/gamepeer/GamePeerPlay.h"

#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tests/Support/TempFolder.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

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
            for (const Step& step : rule.steps)
                sent.insert(sent.end(), step.frames.begin(), step.frames.end());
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
