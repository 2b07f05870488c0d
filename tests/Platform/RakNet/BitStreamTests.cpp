/*
 * Pins the bytes that BitStream writes and how its reads behave on good, short and oversized
 * input. The written bytes are passed to a second BitStream, which must give the same values back.
 * The bytes carry no type marks, so reads have to follow the order and types of the writes. A read
 * that fails must leave the position alone, which the tests see in the count of unread bytes.
 */
#include "Platform/RakNet/BitStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    // Comparing as text makes a failure show the two byte sequences side by side.
    std::string Hex(const uint8_t* data, size_t length)
    {
        std::string text;
        // Two digits, the space and the closing zero fill the four bytes exactly.
        char byte[4];
        for (size_t i = 0; i < length; ++i)
        {
            std::snprintf(byte, sizeof(byte), "%02X ", data[i]);
            text += byte;
        }
        return text;
    }

    TEST(BitStreamTest, WritesBigEndianIntegersAndComplementedAddresses)
    {
        BitStream out;
        out.WriteUInt8(0xAB);
        out.WriteUInt16(0x1234);
        out.WriteUInt32(0xDEADBEEF);
        SystemAddress address;
        ASSERT_TRUE(address.SetAddress("127.0.0.1"));
        address.port = 23466;
        out.WriteAddress(address);
        // A string is a four-byte length and then its characters, with no closing zero.
        out.WriteString("hi");
        const std::vector<uint8_t> expected = {0xAB, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF,
                                               0x80, 0xFF, 0xFF, 0xFE, 0x5B, 0xAA,
                                               0x00, 0x00, 0x00, 0x02, 'h', 'i'};
        EXPECT_EQ(Hex(expected.data(), expected.size()), Hex(out.GetData(), out.GetNumberOfBytesUsed()));
    }

    TEST(BitStreamTest, ReadsBackWhatWasWritten)
    {
        BitStream out;
        out.WriteUInt16(65535);
        out.WriteUInt32(7);
        out.WriteDouble(-2.5);
        out.WriteAddress(SystemAddress {0x0A000002, 80});
        out.WriteString("text");
        BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
        uint16_t a = 0;
        uint32_t b = 0;
        double c = 0;
        SystemAddress d;
        std::string e;
        // The && chain runs left to right and stops at the first failure, so the reads keep the
        // order of the writes.
        ASSERT_TRUE(in.ReadUInt16(a) && in.ReadUInt32(b) && in.ReadDouble(c) && in.ReadAddress(d) && in.ReadString(e, 16));
        EXPECT_EQ(65535, a);
        EXPECT_EQ(7u, b);
        EXPECT_EQ(-2.5, c);
        EXPECT_EQ((SystemAddress {0x0A000002, 80}), d);
        EXPECT_EQ("text", e);
        EXPECT_EQ(0u, in.GetNumberOfUnreadBytes());
    }

    // Each read on a stream one byte too short fails and leaves the position where it was.
    TEST(BitStreamTest, ShortReadsFailWithoutMoving)
    {
        struct Case
        {
            const char* name;
            size_t needed;
            bool (*read)(BitStream&);
        };
        const Case cases[] = {
            {"uint8", 1, [](BitStream& s) { uint8_t v; return s.ReadUInt8(v); }},
            {"uint16", 2, [](BitStream& s) { uint16_t v; return s.ReadUInt16(v); }},
            {"uint32", 4, [](BitStream& s) { uint32_t v; return s.ReadUInt32(v); }},
            {"double", 8, [](BitStream& s) { double v; return s.ReadDouble(v); }},
            {"address", 6, [](BitStream& s) { SystemAddress v; return s.ReadAddress(v); }},
            {"string of 3", 7, [](BitStream& s) { std::string v; return s.ReadString(v, 10); }},
        };
        // Read as a string, this is the length 3 and then "abc", 4 + 3 = 7 bytes. The other cases
        // only need enough bytes, up to 8 for the double.
        const uint8_t bytes[] = {0, 0, 0, 3, 'a', 'b', 'c', 0};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            BitStream whole(bytes, c.needed);
            EXPECT_TRUE(c.read(whole));
            EXPECT_EQ(0u, whole.GetNumberOfUnreadBytes());
            // For the string, six bytes hold the whole length but only two characters, so the read
            // must also step back over the length it has already taken.
            BitStream shortStream(bytes, c.needed - 1);
            EXPECT_FALSE(c.read(shortStream));
            EXPECT_EQ(c.needed - 1, shortStream.GetNumberOfUnreadBytes());
        }
    }

    TEST(BitStreamTest, StringLongerThanTheLimitIsRefused)
    {
        BitStream out;
        out.WriteString("abcdef");
        BitStream in(out.GetData(), out.GetNumberOfBytesUsed());
        std::string text = "kept";
        EXPECT_FALSE(in.ReadString(text, 5));
        EXPECT_EQ("kept", text);
        // Nothing was consumed: the four length bytes and six characters are all still unread.
        EXPECT_EQ(10u, in.GetNumberOfUnreadBytes());
    }
}
