/*
 * Assembles the rules of a small playable server and draws the figure picture they serve.
 * PlayRules first adds the fixed answers for login, data synchronisation and world map, then a map
 * entry computed per request, and then lets the other modules append or change rules, so the order
 * of its calls matters. The pictures are built as raw rows, deflated by zlib and wrapped in PNG
 * chunks. PlayMapFor decides which map a request really leads to and where the player stands on
 * it.
 */
#include "tools/gamepeer/GamePeerPlay.h"

#include "tools/databuilder/GamePlaceMaps.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerFarmPlay.h"
#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerMenu.h"
#include "tools/gamepeer/GamePeerRing.h"
#include "tools/gamepeer/GamePeerShop.h"

#include <algorithm>
#include <iterator>

#include <zlib.h>

namespace gamepeer
{
namespace
{
// Computes the CRC-32 that PNG uses, bit by bit with the reflected polynomial. It returns the raw
// register without the final inversion, which PlayChunk applies.
uint32_t PlayCrc(const uint8_t* bytes, size_t size, uint32_t crc = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc;
}

void PlayPutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // PNG stores its integers with the highest byte first, so 64 becomes 0, 0, 0, 64.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PlayChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    PlayPutU32(out, static_cast<uint32_t>(data.size()));
    // The start is taken after the length field because a chunk's CRC covers its type and data but
    // not its length. The length itself counts the data only.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PlayPutU32(out, PlayCrc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

// Makes a rule that sends the same prepared body whenever command `on` arrives; `command` is the
// one the reply carries.
Rule PlayAnswer(int8_t on, int8_t command, std::vector<uint8_t> body)
{
    Rule rule;
    rule.command = on;
    rule.steps = {Step::Send(command, std::move(body))};
    return rule;
}
}

namespace
{
// The PNG file of raw rows (a filter byte 0, then RGB or RGBA pixels); empty when zlib fails.
std::vector<uint8_t> RawRowsPNG(int width, int height, bool rgba, const std::vector<uint8_t>& raw)
{
    // The rows deflated by zlib (a plain picture takes a few hundred bytes).
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    // The buffer starts at zlib's worst-case size. compress2 then sets size to the bytes really
    // written, and the resize below cuts off the unused tail, which must not end up in the IDAT
    // chunk.
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    z.resize(size);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PlayPutU32(header, static_cast<uint32_t>(width));
    PlayPutU32(header, static_cast<uint32_t>(height));
    // Eight bits per channel, colour type 6 for RGBA or 2 for RGB, then the standard compression
    // and filter methods and no interlacing. The colour type must agree with the bytes per pixel
    // in raw.
    header.insert(header.end(), {8, static_cast<uint8_t>(rgba ? 6 : 2), 0, 0, 0});
    PlayChunk(png, "IHDR", header);
    PlayChunk(png, "IDAT", z);
    PlayChunk(png, "IEND", {});
    return png;
}
}

std::vector<uint8_t> TwoColourPNG(int width, int height, int split, uint32_t left, uint32_t right)
{
    // Each row takes 1 + 3 * width bytes, so a 64 x 48 picture gives 193 * 48 = 9264 bytes before
    // compression.
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < width; ++x)
        {
            const uint32_t rgb = x < split ? left : right;
            raw.push_back(static_cast<uint8_t>(rgb >> 16));
            raw.push_back(static_cast<uint8_t>(rgb >> 8));
            raw.push_back(static_cast<uint8_t>(rgb));
        }
    }
    return RawRowsPNG(width, height, false, raw);
}

std::vector<uint8_t> PicturePNG(int width, int height, const std::function<uint32_t(int x, int y)>& argb)
{
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; ++y)
    {
        raw.push_back(0);
        for (int x = 0; x < width; ++x)
        {
            const uint32_t c = argb(x, y);
            // The callback's value has alpha in its top byte, but PNG wants it last: 0xFF102030 is
            // written as 10, 20, 30, FF.
            raw.insert(raw.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
        }
    }
    return RawRowsPNG(width, height, true, raw);
}

PlayMapChoice PlayMapFor(int map)
{
    // The place maps are looked up first, so the two fallbacks below apply only to numbers the
    // table does not hold.
    if (const DataBuilder::GamePlaceMap* place = DataBuilder::FindGamePlaceMap(map))
        return {static_cast<int8_t>(map), static_cast<int16_t>(DataBuilder::GamePlaceMapArrivalX(*place)),
                static_cast<int16_t>(DataBuilder::GamePlaceMapArrivalY())};
    if (map == 0)
        return {kPlayHallMap, kPlayPlayerX, kPlayPlayerY};   // the doors' way to the hall
    return {kPlayMap, kPlayPlayerX, kPlayPlayerY};
}

std::vector<Rule> PlayRules()
{
    PlayerRecord player;
    player.id = kPlayPlayerId;
    player.calmness = 3;
    player.balance = 1000;
    // The player owns a rod (it fishes at the garden's spot).
    player.items.push_back({kPlayRodTemplate, 1, "Rod"});
    DataCatalogue catalogue;
    catalogue.first.push_back({kPlayImageId, 1});
    // AddRingRecords writes these five versions and the figure's image entry again when it
    // replaces the catalogue, so a change here must be made there as well.
    const int16_t versions[5] = {3, 4, 5, 6, 7};
    std::copy(std::begin(versions), std::end(versions), catalogue.versions);
    const std::vector<uint8_t> picture = TwoColourPNG(64, 48, 32, kPlayBodyColour, kPlayHairColour);

    const std::vector<int16_t> look = {kPlayShoesTemplate, kPlayHairTemplate, kPlayBodyTemplate};
    // The score of 30 is sent as is, which the game turns into 70; the neighbour's 40 becomes 60.
    const MapCharacter self{kPlayPlayerId, "Mira", look, kPlayPlayerX, kPlayPlayerY, -1, 0, 30, -1};
    // The neighbour wears the body only: the hair's colour on a map picture is the player's.
    const MapCharacter neighbour{kPlayNeighbourId, "Bren", {kPlayBodyTemplate}, kPlayNeighbourX, kPlayNeighbourY, -1, 2, 40, -1};

    std::vector<Rule> rules;
    rules.push_back(PlayAnswer(-2, kPlayerRecordCommand, PlayerRecordBody(player)));
    rules.push_back(PlayAnswer(kCatalogueCommand, kCatalogueCommand, CatalogueBody(catalogue)));
    rules.push_back(PlayAnswer(kImageRecordCommand, kImageRecordCommand, ImageRecordBody(kPlayImageId, 1, picture)));
    // The picture's 64 x 48 pixels are 32 x 24 base pixels. Frame 1 is the whole left half, and
    // frame 2 is the upper 12 rows of the right half.
    rules.push_back(PlayAnswer(-15, -15, FrameSetBody({{1, kPlayImageId, 0, 0, 16, 24}, {2, kPlayImageId, 16, 0, 16, 12}})));
    // Offset -8 centres a frame 16 wide on the foot point. The body's -24 puts its lower edge at
    // the foot, and the hair spans -30 to -18, so it overlaps the top 6 rows of the body.
    rules.push_back(PlayAnswer(-16, -16,
                               TemplateSetBody({{kPlayBodyTemplate, "Body", 50, 1, -8, -24},
                                                {kPlayHairTemplate, "Hair", 20, 2, -8, -30},
                                                {kPlayShoesTemplate, "Shoes", 10, 1, -8, -4}})));
    for (int8_t command : {int8_t(-37), int8_t(-40), int8_t(-41)})
        rules.push_back(PlayAnswer(command, command, EmptySetBody()));
    // The look is accepted.
    rules.push_back(PlayAnswer(-35, -35, {1}));
    // The world map's places 1 to 6 send -1 with 9: the client state 9 (the map's own screen).
    Rule place = PlayAnswer(kStateCommand, kStateCommand, StateBody(9));
    // Without the body match this rule would take every state command, including the reload with 8
    // that AddMenuRules handles.
    place.matchBody = true;
    place.body = {9};
    // The list gets a copy, so the same object can be given another body and added again without
    // changing this entry.
    rules.push_back(place);
    // Place 0 (the harbour, map 25) sends -1 with 11: the same state, after which it asks for map 25.
    place.body = {11};
    rules.push_back(place);
    // The map request (its first byte the map): the map entry, the player first at the map's
    // entry point, then the neighbour.
    Rule entry;
    entry.command = kMapEntryCommand;
    // The characters are captured by value because the callback runs after PlayRules has returned.
    entry.answer = [self, neighbour](const Frame& request)
    {
        // An empty request counts as one for kPlayMap. The byte is read as signed, so 0xFF would
        // be map -1.
        const PlayMapChoice choice = PlayMapFor(request.body.empty() ? kPlayMap : static_cast<int8_t>(request.body[0]));
        MapCharacter player = self;
        player.x = choice.x;
        player.y = choice.y;
        // The entry names the chosen map, not the requested one: a request for a map outside the
        // table, other than 0, is told kPlayMap.
        return std::vector<Frame>{{kMapEntryCommand, MapEntryBody(choice.map, 0, choice.x, choice.y, {player, neighbour})}};
    };
    rules.push_back(entry);
    AddMenuRules(rules, kPlayNeighbourId, neighbour.name, neighbour.items, {{kPlayHairTemplate, 1, "Hair"}, {kPlayShoesTemplate, 1, "Shoes"}});
    AddShopRules(rules);
    AddHallIconRules(rules);
    // This edits the catalogue, image, -15 and -16 rules already in the list, so it has to come
    // after they were added.
    AddRingRecords(rules);
    AddFishingRules(rules, kPlayPlayerId);
    AddFarmPlayRules(rules, kPlayPlayerId);
    return rules;
}
}
