/*
 * Draws a strip of face icons and makes the scenario's data rules serve them. The drawing works on
 * a small grid of base pixels per face, which is then scaled up and tinted into one picture.
 * AddRingRecords describes each face as a frame and a template, then edits the answers already in
 * the rule list instead of adding rules. It therefore needs those rules to exist first, and should
 * run once per list, as a second run would append the faces again.
 */
#include "tools/gamepeer/GamePeerRing.h"

#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <iterator>

namespace gamepeer
{
namespace
{
constexpr int kRingScale = 2;

// The marks of faces 1 to 8 (base pixels of a face): eyes, then the mouth.
void RingMark(int face, std::vector<uint8_t>& cell)
{
    // There is no bounds check. The marks reach coordinate 9, so kRingIconSize must be at least 10
    // or they would spill into the next row.
    const auto put = [&](int x, int y) { cell[static_cast<size_t>(y) * kRingIconSize + x] = 1; };
    const bool wink = face == 5, sleep = face == 7, surprise = face == 6;
    // Sleeping eyes are two flat lines on row 4, over columns 2 to 4 and 7 to 9.
    if (sleep)
        for (int x = 2; x <= 4; ++x)
            put(x, 4), put(x + 5, 4);
    else
    {
        // A wink closes only the left eye; the right one is drawn open below in either case.
        if (wink)
            for (int x = 2; x <= 4; ++x)
                put(x, 4);
        else
            put(3, 3), put(3, 4);
        put(8, 3), put(8, 4);
        // Surprise adds a second column to each eye on its outer side, making both two pixels
        // wide.
        if (surprise)
            put(2, 3), put(2, 4), put(9, 3), put(9, 4);
    }
    // Rows count downwards, so the smile's corners on row 7 sit above its middle on row 8, while
    // the frown's on row 9 hang below it. Face 8 gets a plain smile here, and its tongue is added
    // in colour by RingFacesPNG.
    switch (face)
    {
    case 1: case 5: case 8:   // smile
        put(3, 7), put(8, 7);
        for (int x = 4; x <= 7; ++x)
            put(x, 8);
        break;
    case 2:   // frown
        put(3, 9), put(8, 9);
        for (int x = 4; x <= 7; ++x)
            put(x, 8);
        break;
    case 3: case 6:   // open mouth
        for (int y = 7; y <= 9; ++y)
            put(5, y), put(6, y);
        break;
    case 4: case 7:   // flat mouth
        for (int x = 3; x <= 8; ++x)
            put(x, 8);
        break;
    }
}
}

std::vector<uint8_t> RingFacesPNG()
{
    const int cell = kRingIconSize * kRingScale, width = cell * kRingFaces;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * cell);   // 0xRRGGBB each
    for (int face = 0; face < kRingFaces; ++face)
    {
        // The marks start blank for each face, and face 0 keeps them blank: it shows just the rim
        // and its tint.
        std::vector<uint8_t> marks(kRingIconSize * kRingIconSize, 0);
        if (face > 0)
            RingMark(face, marks);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
            {
                // The integer division turns each base pixel into a 2 x 2 block: picture columns 4
                // and 5 both read base column 2.
                const int bx = x / kRingScale, by = y / kRingScale;
                const bool rim = bx == 0 || by == 0 || bx == kRingIconSize - 1 || by == kRingIconSize - 1;
                uint32_t rgb = rim || marks[static_cast<size_t>(by) * kRingIconSize + bx] ? kRingInk : kRingTints[face];
                // The tongue covers base columns 5 and 6 of row 9, right under the mouth, which is
                // picture pixels 10 to 13 by 18 to 19 of the cell. It comes after the ink and tint
                // choice so that it wins over both.
                if (face == 8 && bx >= 5 && bx <= 6 && by == 9)
                    rgb = 0xD03030;   // the tongue
                pixels[static_cast<size_t>(y) * width + face * cell + x] = rgb;
            }
    }
    // PicturePNG takes alpha from the top byte, so it is set to FF here; the stored colours have 0
    // there and would come out transparent.
    return PicturePNG(width, cell, [&](int x, int y) { return 0xFF000000u | pixels[static_cast<size_t>(y) * width + x]; });
}

void AddRingRecords(std::vector<Rule>& rules)
{
    const std::vector<uint8_t> faces = RingFacesPNG();
    std::vector<FigureFrame> frames;
    std::vector<FigureTemplate> templates;
    const char* const names[kRingFaces] = {"Face", "Smile", "Frown", "Open mouth", "Flat mouth", "Wink", "Surprise", "Sleep", "Tongue"};
    for (int face = 0; face < kRingFaces; ++face)
    {
        // Frame positions are in base pixels, so x steps by kRingIconSize and not by the scaled
        // cell width. It is stored in one byte, which limits how long the strip can be.
        frames.push_back({static_cast<int16_t>(kRingFirstFrame + face), kRingImageId, static_cast<uint8_t>(face * kRingIconSize), 0, kRingIconSize, kRingIconSize});
        FigureTemplate record;
        record.id = static_cast<int16_t>(face);
        record.name = names[face];
        record.layer = face == 0 ? kRingFaceLayer : kRingMarkLayer;
        record.frameId = static_cast<int16_t>(kRingFirstFrame + face);
        record.offsetX = kRingFaceOffsetX;
        record.offsetY = kRingFaceOffsetY;
        templates.push_back(record);
    }
    // A set body is a 16-bit count and its entries: the faces' entries go after the others.
    const auto append = [](std::vector<uint8_t>& body, const std::vector<uint8_t>& more)
    {
        if (body.size() < 2 || more.size() < 2)
            return;
        // The two counts are added and written back high byte first: 2 entries and 9 more give 0,
        // 11. The second body's own count is then skipped, since it would otherwise be read as
        // part of an entry.
        const int count = (body[0] << 8 | body[1]) + (more[0] << 8 | more[1]);
        body[0] = static_cast<uint8_t>(count >> 8);
        body[1] = static_cast<uint8_t>(count);
        body.insert(body.end(), more.begin() + 2, more.end());
    };
    for (Rule& rule : rules)
    {
        // Rules that answer through a callback have no steps, so they are passed over before the
        // first frame is touched.
        if (rule.trigger != Rule::Trigger::kOnCommand || rule.steps.empty() || rule.steps[0].frames.empty())
            continue;
        Frame& answer = rule.steps[0].frames[0];
        if (rule.command == -15 && answer.command == -15)
            append(answer.body, FrameSetBody(frames));
        else if (rule.command == -16 && answer.command == -16)
            append(answer.body, TemplateSetBody(templates));
        else if (rule.command == kCatalogueCommand && answer.command == kCatalogueCommand)
        {
            // The catalogue is replaced whole, not extended, so it must list the figure's image
            // again next to the faces'.
            DataCatalogue catalogue;
            catalogue.first = {{kPlayImageId, 1}, {kRingImageId, 1}};
            const int16_t versions[5] = {3, 4, 5, 6, 7};
            std::copy(std::begin(versions), std::end(versions), catalogue.versions);
            answer.body = CatalogueBody(catalogue);
        }
        else if (rule.command == kImageRecordCommand && answer.command == kImageRecordCommand)
        {
            // Each image record asked for (its 16-bit id first) gets its own picture.
            const std::vector<uint8_t> figure = answer.body;
            // The figure's body was copied first because `answer` refers into the steps cleared
            // here. They are cleared so that the fixed figure record is not left beside the
            // callback's choice.
            rule.steps.clear();
            rule.answer = [figure, faces](const Frame& request)
            {
                // The id is big-endian, so 0, 5 reads as 5, and a request under two bytes counts
                // as -1. Any id other than kRingImageId gets the figure's record.
                const int id = request.body.size() >= 2 ? static_cast<int16_t>(request.body[0] << 8 | request.body[1]) : -1;
                if (id == kRingImageId)
                    return std::vector<Frame>{{kImageRecordCommand, ImageRecordBody(kRingImageId, 1, faces)}};
                return std::vector<Frame>{{kImageRecordCommand, figure}};
            };
        }
    }
}
}
