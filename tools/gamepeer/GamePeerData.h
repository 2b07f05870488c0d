#pragma once
// The server's side of the game's data synchronisation for the peer: the catalogue (-11) that
// announces the five set versions and the image records, and the replies to the five set
// requests (-15, -16, -37, -40, -41), built in the order the game reads them.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int8_t kCatalogueCommand = -11;
// The set requests, each answered under its own code: frames, templates, keyed texts, object
// kinds, placements.
constexpr int8_t kSetCommands[5] = {-15, -16, -37, -40, -41};

struct DataCatalogue
{
    struct ImageRecord
    {
        int16_t id = 0;
        int16_t version = 0;
    };
    // The two groups of image records (the game joins them, first group first).
    std::vector<ImageRecord> first;
    std::vector<ImageRecord> second;
    // In the catalogue's order: frame set, template set, keyed text set, object kind set,
    // placement set.
    int16_t versions[5] = {};
    int32_t trailer = 0;
};

std::vector<uint8_t> CatalogueBody(const DataCatalogue& catalogue);

// A set of no records: its 16-bit count 0, the same for all five sets.
std::vector<uint8_t> EmptySetBody();

// Rules answering -11 with the catalogue and each set request with an empty set.
std::vector<Rule> AnswerDataRequestsWith(const DataCatalogue& catalogue);
}
