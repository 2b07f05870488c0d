/*
 * Turns a sprite definition and a placement of it into two bodies of one command, told apart by
 * their first byte: 1 for the definition, 0 for the placement. Each list in the definition goes
 * out after its own count, so a reader knows where the next one starts. SpriteRules joins both
 * bodies in a single rule that fires on the login command.
 */
#include "tools/gamepeer/GamePeerSprites.h"

#include "tools/gamepeer/GamePeerWeather.h"

namespace gamepeer
{
std::vector<uint8_t> SpriteDefinitionBody(const SpriteDefinitionData& definition)
{
    Body body;
    body.Byte(1).Byte(definition.id).Short(static_cast<int>(definition.png.size())).Bytes(definition.png);
    body.Byte(static_cast<int>(definition.rects.size()));
    for (const SpriteRect& rect : definition.rects)
        body.Byte(rect.id).Byte(rect.x).Byte(rect.y).Byte(rect.width).Byte(rect.height);
    body.Byte(static_cast<int>(definition.sequences.size()));
    for (const std::vector<SpritePosition>& sequence : definition.sequences)
    {
        body.Byte(static_cast<int>(sequence.size()));
        for (const SpritePosition& position : sequence)
            body.Byte(position.offsetX).Byte(position.offsetY).Byte(position.rect);
    }
    body.Byte(static_cast<int>(definition.steps.size()));
    for (int8_t step : definition.steps)
        body.Byte(step);
    return body;
}

std::vector<uint8_t> SpritePlacementBody(const SpritePlacementData& placement)
{
    // definitionFollows 0, id, layer, interval, count, kind 0, then the place (layers above 0).
    return Body().Byte(0).Byte(placement.id).Byte(placement.layer).Byte(placement.interval).Short(placement.count).Byte(0).Short(placement.x).Short(placement.y);
}

std::vector<Rule> SpriteRules(const SpriteDefinitionData& definition, const SpritePlacementData& placement)
{
    Rule rule;
    rule.trigger = Rule::Trigger::kOnCommand;
    rule.command = kLoginAcceptedCommand;
    // One rule holds both frames in this order because the placement names its sprite by id alone,
    // which means nothing before the definition has arrived.
    rule.steps = {Step::Send(kSpriteCommand, SpriteDefinitionBody(definition)), Step::Send(kSpriteCommand, SpritePlacementBody(placement))};
    return {rule};
}
}
