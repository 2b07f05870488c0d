// The player's code layout: the functions its frame runs (cmake/frame-functions.order) exist in the
// player under the listed names and are linked side by side. A list that names functions no longer
// there, or a link that no longer applies it, would leave the frame's code spread over the whole
// binary again without anything else noticing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Placed
{
    uint64_t address, size;
};

// The defined code symbols of the program (nm: address, size, type, name).
std::multimap<std::string, Placed> CodeSymbols(const char* program)
{
    std::multimap<std::string, Placed> symbols;
    const std::string command = std::string("nm --defined-only -S '") + program + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return symbols;
    char line[4096];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (!(fields >> address >> size >> type >> name) || (type != "T" && type != "t" && type != "W" && type != "w"))
            continue;
        symbols.emplace(name, Placed{std::stoull(address, nullptr, 16), std::stoull(size, nullptr, 16)});
    }
    pclose(pipe);
    return symbols;
}

std::vector<std::string> ListedFunctions()
{
    std::vector<std::string> names;
    std::ifstream list(MIREL_FRAME_FUNCTIONS_ORDER);
    for (std::string line; std::getline(list, line);)
    {
        if (!line.empty() && line[0] != '#')
            names.push_back(line);
    }
    return names;
}
} // namespace

TEST(PlayerCodeLayoutTest, TheFramesFunctionsAreInThePlayerSideBySide)
{
#if !MIREL_PLACES_FRAME_FUNCTIONS
    GTEST_SKIP() << "this build links with the default code layout (sanitizers, or no lld)";
#endif
    const std::vector<std::string> listed = ListedFunctions();
    ASSERT_GT(listed.size(), 100u) << MIREL_FRAME_FUNCTIONS_ORDER;
    const std::multimap<std::string, Placed> symbols = CodeSymbols(MIREL_PLAYER_PATH);
    ASSERT_FALSE(symbols.empty()) << "nm found no code in " << MIREL_PLAYER_PATH;

    size_t found = 0;
    uint64_t first = UINT64_MAX, end = 0, bytes = 0;
    std::string missing;
    for (const std::string& name : listed)
    {
        const auto [from, to] = symbols.equal_range(name);
        if (from == to)
        {
            if (missing.size() < 2000)
                missing += "  " + name + "\n";
            continue;
        }
        ++found;
        for (auto it = from; it != to; ++it)
        {
            first = std::min(first, it->second.address);
            end = std::max(end, it->second.address + it->second.size);
            bytes += it->second.size;
        }
    }
    // A few names may go with a change; many gone means the list is out of date.
    EXPECT_GE(found * 10, listed.size() * 9) << "run tools/frame-functions/update.sh; not in the player:\n" << missing;
    // Side by side: the span they cover is their own size and the alignment between them, not
    // the player's text (tens of megabytes).
    EXPECT_LE(end - first, 2 * bytes) << "the listed functions span " << (end - first) << " bytes for " << bytes << " bytes of code";
}
