/*
 * Serialises map and figure data into frame bodies. Each builder appends its fields to a fresh
 * Body in wire order and returns the bytes, keeping no state between calls. The map entry and the
 * join share one character record, but differ in what follows it.
 */
#include "tools/gamepeer/GamePeerMap.h"

namespace gamepeer
{
namespace
{
constexpr int kFigureFrames = 15;

void CharacterRecord(Body& body, const MapCharacter& character)
{
    // The item count is a single byte written ahead of the ids, so two items give 2 and then two
    // 16-bit ids before the position.
    body.Int(character.id).String(character.name).Byte(static_cast<int>(character.items.size()));
    for (int16_t item : character.items)
        body.Short(item);
    body.Short(character.x).Short(character.y).Byte(character.badgeFrame);
}
}

std::vector<uint8_t> ImageRecordBody(int16_t id, int16_t version, const std::vector<uint8_t>& picture)
{
    // The picture's length field is 16 bits wide, so the picture has to be small enough for its
    // size to fit.
    return Body().Short(id).Short(version).Short(static_cast<int>(picture.size())).Bytes(picture);
}

std::vector<uint8_t> FrameSetBody(const std::vector<FigureFrame>& frames)
{
    Body body;
    body.Short(static_cast<int>(frames.size()));
    for (const FigureFrame& frame : frames)
        body.Short(frame.id).Short(frame.imageId).Byte(frame.x).Byte(frame.y).Byte(frame.width).Byte(frame.height);
    return body;
}

std::vector<uint8_t> TemplateSetBody(const std::vector<FigureTemplate>& templates)
{
    Body body;
    body.Short(static_cast<int>(templates.size()));
    for (const FigureTemplate& figure : templates)
    {
        // id, the value pair (32 and 16 bits), kind -1 (a figure template), name, byte B, layer,
        // byte D, byte C, picture, then per figure frame the icon and its two offsets.
        body.Short(figure.id).Int(figure.priceA).Short(figure.priceB).Short(-1).String(figure.name).Byte(0).Byte(figure.layer).Byte(0).Byte(0).Short(0);
        // The same icon and offsets are repeated for each of the 15 figure frames, so the figure
        // does not animate.
        for (int i = 0; i < kFigureFrames; ++i)
            body.Short(figure.frameId).Byte(figure.offsetX).Byte(figure.offsetY);
    }
    return body;
}

std::vector<uint8_t> StateBody(int8_t state)
{
    return Body().Byte(state);
}

std::vector<uint8_t> MapEntryBody(int8_t b1, int8_t b2, int16_t x, int16_t y, const std::vector<MapCharacter>& characters)
{
    Body body;
    body.Byte(b1).Byte(b2).Short(x).Short(y).Byte(static_cast<int>(characters.size()));
    // After the records come whole columns: for A and B that is record A, record B, facing A,
    // facing B, score A, score B, icon A, icon B. The columns carry no ids, so every loop must
    // walk the characters in the same order.
    for (const MapCharacter& character : characters)
        CharacterRecord(body, character);
    for (const MapCharacter& character : characters)
        body.Byte(character.facing);
    for (const MapCharacter& character : characters)
        body.Byte(character.score);
    for (const MapCharacter& character : characters)
        body.Short(character.iconId);
    body.Byte(0);
    return body;
}

std::vector<uint8_t> CharacterJoinBody(const MapCharacter& character)
{
    Body body;
    CharacterRecord(body, character);
    // The facing is not part of a join, so character.facing is ignored here.
    body.Byte(character.score).Short(character.iconId);
    return body;
}

std::vector<uint8_t> CharacterMoveBody(int32_t id, int16_t x, int16_t y, int8_t facing)
{
    return Body().Int(id).Short(x).Short(y).Byte(facing);
}
}
