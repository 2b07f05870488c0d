/*
 * Checks the conversion from UTF-8 to UTF-16 and the validity test that goes with it. Convert
 * wraps the pointer interface so that a case can compare the success flag and the units together.
 * The random test builds each text twice from the same code points, with the two reference
 * encoders below, and expects the conversion to turn one form into the other. The array form is
 * checked last, on success and on failure.
 */
#include "Runtime/Utilities/UTF8.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
    struct Conversion
    {
        bool ok;
        std::vector<uint16_t> units;
    };

    Conversion Convert(const std::string& bytes)
    {
        // One unit per byte is the most a text can need: ASCII gives one for one, four bytes give
        // two. The filler makes a unit that was counted but never written show up in the
        // comparison.
        std::vector<uint16_t> units(bytes.size() + 1, 0xEEEE);
        int count = -1;
        const bool ok = UTF8ToUTF16(bytes.data(), static_cast<int>(bytes.size()), units.data(), &count);
        // A negative count becomes zero units, since as a size_t it would ask for a huge vector.
        units.resize(count < 0 ? 0 : static_cast<size_t>(count));
        return {ok, units};
    }

    // Reference encoders for the oracle test.
    std::string EncodeUTF8(uint32_t cp)
    {
        std::string out;
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            // U+20AC splits into 2, 0x02 and 0x2C, which gives E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return out;
    }

    void EncodeUTF16(uint32_t cp, std::vector<uint16_t>& out)
    {
        if (cp < 0x10000)
            out.push_back(static_cast<uint16_t>(cp));
        else
        {
            // U+1F600 less 0x10000 is 0xF600. Its upper ten bits are 0x3D and its lower ten 0x200,
            // giving D83D DE00.
            out.push_back(static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
}

TEST(UTF8, SequenceCases)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<uint16_t> units;
        bool valid;   // IsValidUTF8: converts and nothing is cut off at the end
    };
    // A sequence cut off at the end is no failure: the units before it are kept and only
    // IsValidUTF8 says no. A malformed sequence fails and leaves no units at all. F8 shows both:
    // with too few bytes behind it the conversion stops, with all five present it fails.
    const Case cases[] = {
        {"ASCII", "Mirel", true, {'M', 'i', 'r', 'e', 'l'}, true},
        {"empty", "", true, {}, true},
        {"two bytes", "\xC2\x80\xDF\xBF", true, {0x80, 0x7FF}, true},
        {"euro sign", "\xE2\x82\xAC", true, {0x20AC}, true},
        {"emoji as a surrogate pair", "\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}, true},
        {"last code point", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}, true},
        {"lone E2 82 at the end", "\xE2\x82", true, {}, false},
        {"complete units before a cut-off sequence", "A\xF0\x9F\x98", true, {'A'}, false},
        {"cut-off five-byte lead stops without failing", "A\xF8\x88", true, {'A'}, false},
        {"overlong C0 80", "\xC0\x80", false, {}, false},
        {"overlong three-byte form", "\xE0\x80\x80", false, {}, false},
        {"surrogate ED A0 80", "\xED\xA0\x80", false, {}, false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, {}, false},
        {"lead above F4", "\xF5\x80\x80\x80", false, {}, false},
        {"continuation byte as lead", "a\x80", false, {}, false},
        {"bad trailing byte", "\xE2\x28\xA1", false, {}, false},
        {"five-byte form", "\xF8\x88\x80\x80\x80", false, {}, false},
        {"failure drops earlier units", "abc\xC1\xBF", false, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Conversion result = Convert(c.bytes);
        EXPECT_EQ(c.ok, result.ok);
        EXPECT_EQ(c.units, result.units);
        EXPECT_EQ(c.valid, IsValidUTF8(c.bytes.data(), c.bytes.size()));
    }
}

TEST(UTF8, RandomTextAgainstReferenceEncoders)
{
    std::mt19937 random(3);
    for (int round = 0; round < 500; ++round)
    {
        std::string bytes;
        std::vector<uint16_t> expected;
        for (int n = random() % 40; n > 0; --n)
        {
            uint32_t cp;
            // Picks the encoded length first, so that one to four bytes come up equally often. A
            // uniform choice of code point would give four bytes almost every time.
            switch (random() % 4)
            {
            case 0: cp = random() % 0x80; break;
            case 1: cp = 0x80 + random() % (0x800 - 0x80); break;
            case 2: cp = 0x800 + random() % (0x10000 - 0x800); break;
            default: cp = 0x10000 + random() % (0x110000 - 0x10000); break;
            }
            // Only the three-byte range can produce these. Skipping before either encoder runs
            // keeps both forms in step.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                continue;       // not encodable in UTF-8
            bytes += EncodeUTF8(cp);
            EncodeUTF16(cp, expected);
        }
        SCOPED_TRACE(round);
        const Conversion result = Convert(bytes);
        ASSERT_TRUE(result.ok);
        ASSERT_EQ(expected, result.units);
        ASSERT_TRUE(IsValidUTF8(bytes.data(), bytes.size()));
    }
}

TEST(UTF8, StringToArraySizesTheArrayToTheUnits)
{
    dynamic_array<uint16_t> array;
    EXPECT_TRUE(UTF8StringToUTF16Array("\xE2\x82\xACx\xF0\x9F\x98\x80", array));
    ASSERT_EQ(4u, array.size());
    EXPECT_EQ(0x20AC, array[0]);
    EXPECT_EQ('x', array[1]);
    EXPECT_EQ(0xD83D, array[2]);
    EXPECT_EQ(0xDE00, array[3]);

    // The array still holds the four units of the first call. A failure must empty it, and the
    // valid "ok" before the bad bytes is not kept either.
    EXPECT_FALSE(UTF8StringToUTF16Array("ok\xC0\x80", array));
    EXPECT_EQ(0u, array.size());
}
