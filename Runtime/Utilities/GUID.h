#pragma once
// 16-byte GUIDs: creation from the system's UUID generator and their 32-character text form.
#include <cstdint>
#include <string>

// Four 32-bit words in memory order (little-endian here); 16 bytes.
struct MirelGUID
{
    uint32_t data[4];

    bool operator==(const MirelGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] && data[3] == other.data[3];
    }
    bool operator!=(const MirelGUID& other) const { return !(*this == other); }
};
static_assert(sizeof(MirelGUID) == 16, "a GUID is 16 bytes");

// A new random GUID each call. All zero (and logged) if the system gave no random bytes.
MirelGUID GenerateGUID();

// 32 lowercase hexadecimal digits: for each byte in memory order, the digit of its low nibble
// and then that of its high nibble.
std::string GUIDToString(const MirelGUID& guid);
