// What the scenario adds for the screens around the login and the map: the refused name's -10
// (every other name still gets the player record), the look's six templates, and the trader's
// purchase answered with the price of the frame asked for.
#include "tools/gamepeer/GamePeerShop.h"

#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerPlay.h"
#include "tools/gamepeer/GamePeerRing.h"

#include <gtest/gtest.h>

using namespace gamepeer;

namespace
{
// Plays the rules without a connection: every kOnCommand rule with the received command, and with
// the same body where matchBody asks for it, adds its frames in rule order. The search does not
// stop at the first match, so a test that expects one frame also proves that no second rule
// answers.
std::vector<Frame> ShopAnswersTo(const std::vector<Rule>& rules, const Frame& received)
{
    std::vector<Frame> sent;
    for (const Rule& rule : rules)
        if (rule.trigger == Rule::Trigger::kOnCommand && rule.command == received.command && (!rule.matchBody || rule.body == received.body))
        {
            for (const Step& step : rule.steps)
                sent.insert(sent.end(), step.frames.begin(), step.frames.end());
            // A rule's fixed frames come before its computed ones; answer may be unset, and it
            // gets the whole received frame, so it can choose by the body.
            if (rule.answer)
            {
                const std::vector<Frame> answers = rule.answer(received);
                sent.insert(sent.end(), answers.begin(), answers.end());
            }
        }
    return sent;
}
}

TEST(GamePeerShop, TheRefusedNameGetsTheRefusalAndEveryOtherThePlayerRecord)
{
    const std::vector<Rule> rules = PlayRules();
    // The longer name is the refused one plus an s, so comparing only the beginning would fail
    // here. The cut body announces 9 bytes and carries one; it still has to get the record.
    const struct
    {
        const char* name;
        std::vector<uint8_t> login;
        int8_t answer;
    } cases[] = {
        {"the refused name", Body().String(kPlayRefusedName).String("pw1").String("mirel-game"), -10},
        {"another name", Body().String("mira").String("pw1").String("mirel-game"), kPlayerRecordCommand},
        {"a longer name that starts alike", Body().String(kPlayRefusedName + "s").String("pw1"), kPlayerRecordCommand},
        {"a name cut short", {0, 9, 's'}, kPlayerRecordCommand},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Frame> sent = ShopAnswersTo(rules, {-2, c.login});
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, c.answer);
    }
    // The body ends after the name here, without the password, so the refusal has to rest on the
    // name alone.
    EXPECT_EQ(ShopAnswersTo(rules, {-2, Body().String(kPlayRefusedName)})[0].body, Body().String(kPlayRefusedText).Byte(1).Take()) << "with the logout";
}

TEST(GamePeerShop, TheLooksTemplatesAndFramesComeInOneAnswerEach)
{
    const std::vector<Rule> rules = PlayRules();
    for (int8_t command : {int8_t(-15), int8_t(-16)})
    {
        SCOPED_TRACE(command);
        const std::vector<Frame> sent = ShopAnswersTo(rules, {command, {}});
        ASSERT_EQ(sent.size(), 1u) << "the data synchronisation counts one answer per set";
        // The count is a big-endian short at the front: with nine ring faces -15 gives 6 + 9 = 15,
        // the bytes 00 0F, and -16 gives 17.
        ASSERT_GE(sent[0].body.size(), 2u);
        // The looks' frames and templates, the rod's and the fish's (the fishing's) and the ring's
        // nine faces.
        EXPECT_EQ(sent[0].body[0] << 8 | sent[0].body[1], command == -15 ? 6 + kRingFaces : 8 + kRingFaces);
    }
    // The second variant's body first (the game lists templates by id).
    const std::vector<uint8_t> templates = ShopAnswersTo(rules, {-16, {}})[0].body;
    // Bytes 0 and 1 are the count, 2 and 3 the first template's id.
    ASSERT_GE(templates.size(), 4u);
    EXPECT_EQ(templates[2] << 8 | templates[3], kPlayBody2Template);
    EXPECT_LT(kPlayShoes2Template, kPlayBodyTemplate);
}

TEST(GamePeerShop, ThePurchaseTakesThePriceOfTheFrameAskedFor)
{
    const std::vector<Rule> rules = PlayRules();
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
        // A price of 0 marks a request that must get no frame at all.
        int32_t price;
    } cases[] = {
        {"the large frame", Body().Int(kPlayNeighbourId).Short(kPlayLargeFrameCode), kPlayLargeFramePrice},
        {"the small frame", Body().Int(kPlayNeighbourId).Short(kPlaySmallFrameCode), kPlaySmallFramePrice},
        {"a body cut short", Body().Int(kPlayNeighbourId).Byte(kPlayLargeFrameCode), 0},
        {"the ring's greeting, no purchase", Body().Int(kPlayNeighbourId).Short(100), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Frame> sent = ShopAnswersTo(rules, {59, c.body});
        if (c.price == 0)
        {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        // The order is part of the check: the negated price goes out first, then the text.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].command, -33);
        EXPECT_EQ(sent[0].body, Body().Int(-c.price).Byte(1).Take());
        EXPECT_EQ(sent[1].command, -9);
        EXPECT_EQ(sent[1].body, Body().String(kPlayBoughtText).Take());
    }
}
