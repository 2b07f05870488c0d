/*
 * Builds GUIDs from 16 generated bytes and prints them as text, copying through a byte array so
 * that both directions follow memory order.
 */
#include "Runtime/Utilities/GUID.h"

#include "Platform/Linux/UUIDGenerator.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>

MirelGUID GenerateGUID()
{
    unsigned char bytes[16];
    if (!GenerateRandomUUID(bytes))
        ErrorString("Failed to generate a GUID: the system gave no random bytes");
    MirelGUID guid;
    std::memcpy(guid.data, bytes, sizeof(bytes));
    return guid;
}

std::string GUIDToString(const MirelGUID& guid)
{
    static const char kDigits[] = "0123456789abcdef";
    unsigned char bytes[16];
    std::memcpy(bytes, guid.data, sizeof(bytes));

    std::string text(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        // Low nibble first: byte 0x1f becomes "f1", not the usual "1f".
        text[2 * i] = kDigits[bytes[i] & 0xF];
        text[2 * i + 1] = kDigits[bytes[i] >> 4];
    }
    return text;
}
