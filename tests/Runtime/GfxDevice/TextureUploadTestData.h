#pragma once
// Test data of the texture-upload tests of both OpenGL ES back ends: the levels a recording shows
// uploaded, repeated byte patterns and PVRTC blocks.
#include "tests/Support/GLESRecorder.h"

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

struct UploadedLevel
{
    int level, width, height;
    bool operator==(const UploadedLevel& o) const { return level == o.level && width == o.width && height == o.height; }
};

inline std::ostream& operator<<(std::ostream& out, const UploadedLevel& l)
{
    return out << "(level " << l.level << ", " << l.width << "x" << l.height << ")";
}

// The levels a recording shows uploaded through glTexImage2D / glCompressedTexImage2D.
inline std::vector<UploadedLevel> UploadedLevels(const GLESRecorder& recorder)
{
    std::vector<UploadedLevel> levels;
    for (const std::string& call : recorder.Calls())
    {
        unsigned target = 0;
        int level = 0, internalFormat = 0, width = 0, height = 0;
        if (std::sscanf(call.c_str(), "glTexImage2D(%u, %d, %d, %d, %d", &target, &level, &internalFormat, &width, &height) == 5 ||
            std::sscanf(call.c_str(), "glCompressedTexImage2D(%u, %d, %d, %d, %d", &target, &level, &internalFormat, &width, &height) == 5)
            levels.push_back({level, width, height});
    }
    return levels;
}

inline std::vector<uint8_t> Repeat(const std::vector<uint8_t>& unit, size_t bytes)
{
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[i] = unit[i % unit.size()];
    return out;
}

// One PVRTC block: the modulation word, then colour A in the low and colour B in the high half.
inline std::vector<uint8_t> PvrtcBlock(uint16_t colorA, uint16_t colorB, uint32_t modulation)
{
    const uint32_t colour = static_cast<uint32_t>(colorB) << 16 | colorA;
    std::vector<uint8_t> block(8);
    for (int i = 0; i < 4; ++i)
    {
        block[i] = static_cast<uint8_t>(modulation >> (8 * i));
        block[4 + i] = static_cast<uint8_t>(colour >> (8 * i));
    }
    return block;
}

