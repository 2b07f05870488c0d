#pragma once
// The records the ring's action menu draws, for the peer's own scenario (GamePeerPlay.h;
// `AddRingRecords`, added by `PlayRules`). The map's action ring shows, on each of its eight
// entries (action codes 1 to 8), the data record 0 and then the record of the entry's code: here
// record 0 is a plain face and records 1 to 8 are faces of their own (a tint and a mark each:
// smile, frown, open mouth, flat mouth, wink, surprise, sleep, tongue), so that every entry shows
// what it does. They come as figure templates (layers kRingFaceLayer and kRingMarkLayer) on
// frames of a picture of their own (image record kRingImageId, kRingIconSize base pixels a face,
// in a row, at display scale 2), added to the catalogue (-11), the image records (-14), the frame
// set (-15) and the template set (-16). The player's look wears records 0 and 4 as its fixed
// items, so its figure shows face 4.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int16_t kRingImageId = 6;
constexpr int kRingIconSize = 12, kRingFaces = 9;
// The frames of faces 0 to 8.
constexpr int16_t kRingFirstFrame = 7;
constexpr int8_t kRingFaceLayer = 60, kRingMarkLayer = 61;
// Face k's tint (0: the plain face) and the marks' ink.
constexpr uint32_t kRingTints[kRingFaces] = {0xF0C8A0, 0xF0E060, 0x90B0F0, 0xF09090, 0xC0C0C0, 0xA0E0A0, 0xE0A0E0, 0x80D0D0, 0xF0B060};
constexpr uint32_t kRingInk = 0x302020;
// Where a face's frame stands from the point it is drawn at (base pixels): the ring draws records
// at (x + 2, y + 21 + 20) for an entry at (x, y) at scale 2, so the face sits on the entry.
constexpr int8_t kRingFaceOffsetX = -7, kRingFaceOffsetY = -26;

// The picture: kRingFaces faces of kRingIconSize base pixels in a row, at display scale 2.
std::vector<uint8_t> RingFacesPNG();
void AddRingRecords(std::vector<Rule>& rules);
}
