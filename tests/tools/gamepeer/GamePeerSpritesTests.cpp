// The peer's sprite animation: the -84 definition and placement bodies in the game's reading
// order, both sent on the game's -70.
#include "tools/gamepeer/GamePeerSprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace gamepeer;

namespace
{
// Drops the spaces Hex puts between bytes, so the expected strings below can be split by field
// instead.
std::string Digits(const std::vector<uint8_t>& bytes)
{
    std::string text = Hex(bytes);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}
}

TEST(GamePeerSpritesTest, TheDefinitionAndThePlacementFollowTheLogin)
{
    SpriteDefinitionData definition;
    definition.id = 9;
    definition.png = {0xAA, 0xBB};
    definition.rects = {{1, 2, 3, 4, 5}};
    // The second sequence is empty and must still be written, as a count of 00; the first one's x
    // of -1 becomes the single byte FF.
    definition.sequences = {{{-1, 6, 1}}, {}};
    definition.steps = {0, 1};
    SpritePlacementData placement;
    placement.id = 9;
    placement.layer = 2;
    placement.interval = 7;
    // 300 does not fit one byte and comes out as 012C; with -2 as FFFE and 258 as 0102 this pins
    // the two-byte fields, high byte first.
    placement.count = 300;
    placement.x = -2;
    placement.y = 258;
    const struct
    {
        const char* name;
        std::vector<uint8_t> body;
        const char* hex;
    } cases[] = {
        {"definition: flag, id, picture, rectangles, sequences (x, y, rectangle), steps", SpriteDefinitionBody(definition),
         "01" "09" "0002AABB" "01" "0102030405" "02" "01" "FF0601" "00" "02" "0001"},
        {"placement: no flag, id, layer, interval, count, kind 0, place", SpritePlacementBody(placement), "00" "09" "02" "07" "012C" "00" "FFFE" "0102"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Digits(c.body), c.hex);
    }
    const std::vector<Rule> rules = SpriteRules(definition, placement);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].trigger, Rule::Trigger::kOnCommand);
    EXPECT_EQ(rules[0].command, -70);
    // Both frames hang on one -70, the definition ahead of the placement that carries the same id
    // 9.
    ASSERT_EQ(rules[0].steps.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(rules[0].steps[i].frames.size(), 1u);
        EXPECT_EQ(rules[0].steps[i].frames[0].command, kSpriteCommand);
        // The builders' bytes are already fixed by the cases above, so this only checks which body
        // goes out in which step.
        EXPECT_EQ(Hex(rules[0].steps[i].frames[0].body), Hex(i == 0 ? SpriteDefinitionBody(definition) : SpritePlacementBody(placement)));
    }
}
