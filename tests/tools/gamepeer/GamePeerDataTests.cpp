// The peer's data replies: the catalogue (-11) in the game's reading order and an empty set for
// each of the five set requests.
#include "tools/gamepeer/GamePeerData.h"

#include <gtest/gtest.h>

using namespace gamepeer;

TEST(GamePeerData, TheCatalogueHoldsItsFieldsInTheGamesReadingOrder)
{
    DataCatalogue catalogue;
    catalogue.first = {{0x0102, 3}};
    // The negative value shows that entries go out as 16-bit two's complement, -2 as FF FE.
    catalogue.second = {{-2, 0x0405}, {7, 8}};
    for (int i = 0; i < 5; ++i)
        catalogue.versions[i] = static_cast<int16_t>(0x10 + i);
    catalogue.trailer = 0x0A0B0C0D;
    // Each list is led by a one-byte count, and the five versions stand between the two lists.
    // Every multi-byte value is sent high byte first.
    EXPECT_EQ(Hex(CatalogueBody(catalogue)), Hex({1, 0x01, 0x02, 0, 3, 0, 0x10, 0, 0x11, 0, 0x12, 0, 0x13, 0, 0x14, 2, 0xFF, 0xFE, 0x04, 0x05,
                                                   0, 7, 0, 8, 0x0A, 0x0B, 0x0C, 0x0D}));
    // Two zero counts, five 16-bit versions and the 32-bit trailer: 1 + 10 + 1 + 4 = 16 bytes.
    EXPECT_EQ(Hex(CatalogueBody(DataCatalogue())), Hex({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const std::vector<Rule> rules = AnswerDataRequestsWith(catalogue);
    const int8_t commands[] = {-11, -15, -16, -37, -40, -41};
    ASSERT_EQ(rules.size(), 6u);
    for (size_t i = 0; i < rules.size(); ++i)
    {
        SCOPED_TRACE(static_cast<int>(commands[i]));
        EXPECT_EQ(rules[i].trigger, Rule::Trigger::kOnCommand);
        EXPECT_EQ(rules[i].command, commands[i]);
        ASSERT_EQ(rules[i].steps.size(), 1u);
        ASSERT_EQ(rules[i].steps[0].frames.size(), 1u);
        EXPECT_EQ(rules[i].steps[0].frames[0].command, commands[i]);
        // Only the first rule carries the catalogue; the others reply with two zero bytes under
        // the command they were asked with.
        EXPECT_EQ(Hex(rules[i].steps[0].frames[0].body), i == 0 ? Hex(CatalogueBody(catalogue)) : Hex({0, 0}));
    }
}
