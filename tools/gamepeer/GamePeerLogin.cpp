/*
 * Serialises a player record into the login reply's body and wraps it in a rule that sends it when
 * the chosen request arrives.
 */
#include "tools/gamepeer/GamePeerLogin.h"

namespace gamepeer
{
std::vector<uint8_t> PlayerRecordBody(const PlayerRecord& record)
{
    Body body;
    body.Int(record.id).Byte(static_cast<int>(record.items.size()));
    for (const PlayerRecord::Item& item : record.items)
        body.Short(item.itemId);
    body.Byte(record.calmness).Byte(record.box[6]).Byte(record.box[5]).Int(record.balance);
    for (int index : {0, 1, 4, 2, 3})
        body.Byte(record.box[index]);
    body.Int(record.counter2).Byte(record.badgeFrame);
    // Second pass over the items: their count was sent once, before the ids, so both passes must
    // keep the same order.
    for (const PlayerRecord::Item& item : record.items)
        body.Byte(item.count).String(item.name);
    body.Short(record.iconId).Byte(static_cast<int>(record.menuA.size()));
    for (const PlayerRecord::Menu& entry : record.menuA)
        body.String(entry.label).Short(entry.number);
    body.Byte(static_cast<int>(record.menuB.size()));
    for (const PlayerRecord::Menu& entry : record.menuB)
        body.Short(entry.secondNumber).String(entry.label).Short(entry.number);
    body.Byte(record.optionFlag ? 1 : 0);
    // The values carry no count of their own and follow menu B's order; without them withTrailer
    // has no effect.
    if (record.withValues)
    {
        for (const PlayerRecord::Menu& entry : record.menuB)
            body.Byte(entry.value);
        if (record.withTrailer)
            body.Byte(0);
    }
    return body.Take();
}

Rule AnswerLoginWith(const PlayerRecord& record, int8_t on)
{
    Rule rule;
    rule.trigger = Rule::Trigger::kOnCommand;
    rule.command = on;
    // The body is built here, once, so later changes to the record don't reach the rule.
    rule.steps = {Step::Send(kPlayerRecordCommand, PlayerRecordBody(record))};
    return rule;
}
}
