/*
 * Checks the string helpers in two ways: tables of worked cases, and comparison with the C
 * library, whose tolower, toupper, strcasecmp and strtof serve as references. The random tests use
 * fixed seeds, so a failing input comes back on the next run. SCOPED_TRACE names the row or input
 * inside the loops, since the line of the failed check is the same for all of them. The tests
 * share no state and can run in any order.
 */
#include "Runtime/Utilities/StringFunctions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>
#include <strings.h>

namespace
{
    // Reduces a comparison result to -1, 0 or 1, because only its sign has a meaning. For -5 the
    // two tests give 0 - 1 = -1.
    int Sign(int value) { return (value > 0) - (value < 0); }
}

TEST(StringFunctions, CaseMappingIsASCIIOnly)
{
    // The C locale's tolower and toupper are the ASCII rule: an oracle for every byte.
    for (int i = 0; i < 256; ++i)
    {
        // Where char is signed, bytes from 128 turn negative here. The library functions therefore
        // get i itself: they are defined only for unsigned char values and EOF.
        const char c = static_cast<char>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<char>(std::tolower(i)), ToLower(c));
        EXPECT_EQ(static_cast<char>(std::toupper(i)), ToUpper(c));
    }
}

TEST(StringFunctions, StrICmpOrdersLikeTheCLibrary)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // "[" (0x5B) lies between "A" (0x41) and "a" (0x61), so -1 against "a" requires folding to
    // lower case. 0xE4 and 0xC4 differ by 0x20 just like an ASCII letter pair, yet must stay
    // different.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"", "", 0}, {"MirelWorker", "mirelworker", 0},
        {"abc", "abd", -1}, {"b", "A", 1}, {"hello", "Hello World", -1}, {"[", "a", -1}, {"\xe4", "\xc4", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(c.sign, Sign(StrICmp(c.a, c.b)));
    }

    std::mt19937 random(7);
    // Ten characters, matching the % 10 below, which never picks the terminating null. Few
    // characters and lengths of 0 to 3 make equal strings and prefixes frequent.
    const char alphabet[] = "aAbBzZ_[09";
    for (int i = 0; i < 2000; ++i)
    {
        std::string a, b;
        for (size_t n = random() % 4; n > 0; --n)
            a += alphabet[random() % 10];
        for (size_t n = random() % 4; n > 0; --n)
            b += alphabet[random() % 10];
        SCOPED_TRACE(a + " / " + b);
        ASSERT_EQ(Sign(strcasecmp(a.c_str(), b.c_str())), Sign(StrICmp(a.c_str(), b.c_str())));
    }
}

TEST(StringFunctions, PrefixAndSuffixTests)
{
    struct Case
    {
        const char* text;
        const char* part;
        bool begins;
        bool ends;
    };
    // An empty part begins and ends any text, and a part longer than the text does neither. Unlike
    // StrICmp, both tests tell upper from lower case.
    const Case cases[] = {
        {"level1.assets", "level", true, false},
        {"level1.assets", ".assets", false, true},
        {"abc", "abc", true, true},
        {"abc", "", true, true},
        {"ab", "abc", false, false},
        {"abc", "ABC", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.part);
        EXPECT_EQ(c.begins, BeginsWith(c.text, c.part));
        EXPECT_EQ(c.ends, EndsWith(c.text, c.part));
    }
}

TEST(StringFunctions, IntegerConversions)
{
    EXPECT_EQ(42, StringToInt("42"));
    EXPECT_EQ(-17, StringToInt("-17"));
    // Leading spaces are skipped and reading stops at the first character that is not a digit.
    // Text without a number gives 0, so the result alone does not show a failure.
    EXPECT_EQ(12, StringToInt("  12abc"));
    EXPECT_EQ(0, StringToInt("abc"));
    EXPECT_EQ("-5", IntToString(-5));
    EXPECT_EQ("0", IntToString(0));
    // The smallest int is written as a difference because 2147483648 does not fit in an int. Its
    // magnitude has no positive int either, so a conversion cannot simply negate it first.
    EXPECT_EQ("-2147483648", IntToString(-2147483647 - 1));
}

TEST(StringFunctions, StringToFloatCases)
{
    struct Case
    {
        const char* text;
        float value;
        // Characters that belong to the number, with sign and point counted: "-12.5x" gives 5,
        // "7." gives 2.
        int consumed;
    };
    const Case cases[] = {
        {"-12.5x", -12.5f, 5},
        {"7.", 7.0f, 2},
        {"+3.25", 3.25f, 5},
        {".5", 0.5f, 2},
        {"1e5", 1.0f, 1},      // no exponent
        {"abc", 0.0f, 0},
        {"", 0.0f, 0},
        {"0.001", 0.001f, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that a call which leaves the count unwritten fails the rows that expect
        // 0.
        int consumed = -1;
        EXPECT_FLOAT_EQ(c.value, StringToFloat(c.text, &consumed));
        EXPECT_EQ(c.consumed, consumed);
    }
    EXPECT_FLOAT_EQ(2.5f, StringToFloat("2.5"));
}

TEST(StringFunctions, StringToFloatAgainstTheCLibrary)
{
    std::mt19937 random(11);
    for (int i = 0; i < 5000; ++i)
    {
        std::string text = (random() % 2) ? "-" : "";
        for (size_t n = 1 + random() % 6; n > 0; --n)
            text += static_cast<char>('0' + random() % 10);
        // About one text in four stays without a point, and a point may have no digits after it.
        // Exponents are never generated, since strtof reads them and StringToFloat does not.
        if (random() % 4 != 0)
        {
            text += '.';
            for (size_t n = random() % 7; n > 0; --n)
                text += static_cast<char>('0' + random() % 10);
        }
        SCOPED_TRACE(text);
        int consumed = 0;
        const float value = StringToFloat(text.c_str(), &consumed);
        const float expected = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(static_cast<int>(text.size()), consumed);
        // The tolerance grows with the value, about 0.12 at 123456, and the added 1e-7 keeps it
        // above zero when the expected value is 0.
        ASSERT_NEAR(expected, value, std::fabs(expected) * 1e-6f + 1e-7f);
    }
}

TEST(StringFunctions, HexToBytes)
{
    uint8_t bytes[3] = {1, 1, 1};
    EXPECT_TRUE(HexToBytes("0aff10", 3, bytes));
    EXPECT_EQ(0x0a, bytes[0]);
    EXPECT_EQ(0xff, bytes[1]);
    EXPECT_EQ(0x10, bytes[2]);

    struct Case
    {
        const char* text;
        uint8_t first;
    };
    // Short texts stop at their end; characters outside "0"-"9" and "a"-"f" are refused.
    const Case refused[] = {{"0a", 0x0a}, {"0aF", 0x0a}, {"0ag1ff", 0x0a}, {"", 0}};
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.text);
        // The nines show that a refused call still writes the whole output, with zeros after the
        // last good byte.
        uint8_t out[3] = {9, 9, 9};
        EXPECT_FALSE(HexToBytes(c.text, 3, out));
        EXPECT_EQ(c.first, out[0]);
        EXPECT_EQ(0, out[1]);
        EXPECT_EQ(0, out[2]);
    }
}

TEST(StringFunctions, VersionNumbersPack)
{
    struct Case
    {
        const char* text;
        uint32_t packed;
    };
    // Hex digits from the top: two for the major number, one each for minor and patch, one for the
    // letter, three for the number behind it. "4.0.0b12" gives 04, 0, 0, 6, 012. Decimal digits
    // are kept as hex digits, a missing letter counts as 8 like "f" and "r", and "f1234" keeps
    // only 123.
    const Case cases[] = {
        {"4.0.0r7", 0x04008007u}, {"3.5.0a", 0x03504000u}, {"4", 0x04008000u}, {"12", 0x12008000u},
        {"3.5.2f1", 0x03528001u}, {"4.0.0b12", 0x04006012u}, {"4.0.0x5", 0x04000005u}, {"", 0u},
        {"5.6.7d3", 0x05672003u}, {"4.0.0B12", 0x04006012u}, {"3.5", 0x03508000u}, {"2.6.1f1234", 0x02618123u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.packed, VersionStringToNumber(c.text));
    }

    // Packed numbers order like the versions.
    const char* ordered[] = {"2.6.1f1", "3.4.9f9", "3.5.0d1", "3.5.0a1", "3.5.0b2", "3.5.0b10", "3.5.0f1", "3.5.1f1", "4.0.0r7", "12"};
    // Comparing neighbours is enough because the order is transitive. "b2" sorts before "b10" as
    // 0x002 and 0x010, which a comparison of the texts would get wrong.
    for (size_t i = 1; i < std::size(ordered); ++i)
    {
        SCOPED_TRACE(ordered[i]);
        EXPECT_LT(VersionStringToNumber(ordered[i - 1]), VersionStringToNumber(ordered[i]));
    }
}

TEST(StringFunctions, FormatStringCutsAt10239Characters)
{
    EXPECT_EQ("3-x", FormatString("%d-%s", 3, "x"));
    const std::string longText(20000, 'q');
    // The "!" falls behind the cut, so the result holds nothing but the first 10239 letters.
    const std::string formatted = FormatString("%s!", longText.c_str());
    EXPECT_EQ(10239u, formatted.size());
    EXPECT_EQ(longText.substr(0, 10239), formatted);
    EXPECT_EQ("abcdef", ConcatCStrings("abc", "def"));
}

TEST(StringFunctions, ReplaceString)
{
    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        size_t start;
        const char* expected;
    };
    // "aaa" growing to six letters shows that inserted text is not searched again. An empty search
    // text or a start past the end changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", 0, "aaaaaa"},
        {"hello world", "o", "0", 0, "hell0 w0rld"},
        {"abcabc", "abc", "", 0, ""},
        {"abcabc", "b", "X", 3, "abcaXc"},
        {"abc", "", "X", 0, "abc"},
        {"abc", "c", "d", 10, "abc"},
        {"a.b.c", ".", "::", 0, "a::b::c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to);
        std::string text = c.text;
        ReplaceString(text, c.from, c.to, c.start);
        EXPECT_EQ(c.expected, text);
    }
}

TEST(StringFunctions, SplitStringLeavesOutEmptyPieces)
{
    struct Case
    {
        const char* text;
        size_t length;
        std::vector<std::string> expected;
    };
    // The length decides where the text ends, not the terminating null: "a,b,c" with length 3 is
    // read as "a,b".
    const Case cases[] = {
        {"a,,b", 4, {"a", "b"}},
        {",a,", 3, {"a"}},
        {"", 0, {}},
        {",,,", 3, {}},
        {"abc", 3, {"abc"}},
        {"a,b,c", 3, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, SplitString(c.text, c.length, ','));
    }
}
