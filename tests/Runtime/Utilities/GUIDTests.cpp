/*
 * Checks how a GUID's 16 bytes become 32 lowercase hex digits, and that two generated GUIDs
 * differ.
 */
#include "Runtime/Utilities/GUID.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GUID, TextIsLowNibbleThenHighNibbleOfEachByte)
{
    const unsigned char bytes[16] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    MirelGUID guid;
    std::memcpy(guid.data, bytes, 16);
    EXPECT_EQ(0x78563412u, guid.data[0]) << "words in memory order, little-endian";
    // Byte 0x12 prints as "21" and 0x34 as "43": bytes keep their memory order, and only the two
    // digits within each are swapped.
    EXPECT_EQ("21436587a9cbed0f1032547698badcfe", GUIDToString(guid));

    MirelGUID zero = {};
    EXPECT_EQ(std::string(32, '0'), GUIDToString(zero));
}

TEST(GUID, GeneratedGUIDsDifferAndPrintAs32LowercaseDigits)
{
    const MirelGUID a = GenerateGUID();
    const MirelGUID b = GenerateGUID();
    EXPECT_NE(a, b);
    const std::string text = GUIDToString(a);
    ASSERT_EQ(32u, text.size());
    EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef"));
}
