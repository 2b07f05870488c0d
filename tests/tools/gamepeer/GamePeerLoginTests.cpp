// The peer's player record (-4): its fields in the order the game reads them, with the two
// optional trailing parts.
#include "tools/gamepeer/GamePeerLogin.h"

#include <gtest/gtest.h>

using namespace gamepeer;

TEST(GamePeerLogin, ThePlayerRecordHoldsItsFieldsInTheGamesReadingOrder)
{
    PlayerRecord record;
    record.id = 0x01020304;
    record.items = {{0x0A0B, 3, "h"}};
    record.calmness = 7;
    // Each box value differs because the record does not send them in index order: 6 and 5 come
    // before the balance, then 0, 1, 4, 2, 3 after it.
    for (int i = 0; i < 7; ++i)
        record.box[i] = static_cast<int8_t>(0x10 + i);
    record.balance = 0x11223344;
    record.counter2 = -1;
    record.badgeFrame = 5;
    record.iconId = 0x0102;
    record.menuA = {{"a", 4, 0, 0}};
    record.menuB = {{"b", 6, 5, 9}};
    record.optionFlag = true;
    // An item is split: its 16-bit id stands near the front, its 3 and its text only after the
    // badge frame. Texts have a 16-bit length first. A menuB entry puts its 5 ahead of its name,
    // while menuA's zeros are not sent at all.
    const std::vector<uint8_t> head = {0x01, 0x02, 0x03, 0x04, 1, 0x0A, 0x0B, 7, 0x16, 0x15, 0x11, 0x22, 0x33, 0x44, 0x10, 0x11, 0x14, 0x12, 0x13,
                                       0xFF, 0xFF, 0xFF, 0xFF, 5, 3, 0, 1, 'h', 0x01, 0x02, 1, 0, 1, 'a', 0, 4, 1, 0, 5, 0, 1, 'b', 0, 6, 1};
    // The 9 is menuB's last value. The trailer depends on the values: asked for without them, it
    // is left out too.
    const struct
    {
        const char* name;
        bool values, trailer;
        std::vector<uint8_t> tail;
    } cases[] = {
        {"both trailing parts", true, true, {9, 0}},
        {"the values only", true, false, {9}},
        {"neither", false, true, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.withValues = c.values;
        record.withTrailer = c.trailer;
        std::vector<uint8_t> expected = head;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Hex(PlayerRecordBody(record)), Hex(expected));
    }
    // The record is sent on the login's last command, under a command of its own.
    const Rule rule = AnswerLoginWith(record);
    EXPECT_EQ(rule.trigger, Rule::Trigger::kOnCommand);
    EXPECT_EQ(rule.command, kLoginLastCommand);
    ASSERT_EQ(rule.steps.size(), 1u);
    ASSERT_EQ(rule.steps[0].frames.size(), 1u);
    EXPECT_EQ(rule.steps[0].frames[0].command, kPlayerRecordCommand);
}
