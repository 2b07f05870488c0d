/*
 * Tests the conversion between native text, in UTF-8 or UTF-16, and managed strings. Valid text
 * must survive the way in and out unchanged, and invalid UTF-8 or null must give an empty string
 * rather than null. Two helpers compare at the level of UTF-16 units, so a wrong conversion cannot
 * hide behind an equally wrong conversion back.
 */
#include "Runtime/Mono/ScriptingStrings.h"

#include "Runtime/Utilities/UTF8.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <vector>

namespace
{
class ScriptingStringsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestScriptingRuntime(); }
};

// Copies the units out of the managed string, using its stored length rather than looking for a
// terminator.
std::vector<uint16_t> UnitsOf(MonoString* text)
{
    const uint16_t* units = reinterpret_cast<const uint16_t*>(mono_string_chars(text));
    return std::vector<uint16_t>(units, units + mono_string_length(text));
}

// The engine's own UTF-8 decoder is the oracle for the units a text should become.
std::vector<uint16_t> ExpectedUnits(const std::string& utf8)
{
    // UTF-16 never needs more units than UTF-8 needs bytes, so the byte count is enough room. The
    // extra one gives the decoder a real buffer for empty text as well.
    std::vector<uint16_t> units(utf8.size() + 1);
    int count = 0;
    EXPECT_TRUE(UTF8ToUTF16(utf8.data(), static_cast<int>(utf8.size()), units.data(), &count));
    // Cuts the buffer to what was written: the five bytes of "caf\xC3\xA9" become four units.
    units.resize(count);
    return units;
}
}

TEST_F(ScriptingStringsTest, ValidText_RoundTripsThroughManagedCode)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The lengths 256 and 257 lie on the two sides of the limit between the conversions. The last
    // row hides one two-byte character between long ASCII runs, so a check of the beginning or end
    // alone would miss it.
    const Case cases[] = {
        {"empty", ""},
        {"short ASCII", "Hello, world"},
        {"256 ASCII units (fast path)", std::string(256, 'a')},
        {"257 ASCII units (runtime conversion)", std::string(257, 'b')},
        {"Latin-1 range", "caf\xC3\xA9 na\xC3\xAFve"},
        {"CJK", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"outside the BMP (surrogate pair)", "smile \xF0\x9F\x98\x80"},
        {"one non-ASCII unit among 200 ASCII", std::string(100, 'x') + "\xC3\xBC" + std::string(100, 'y')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoString* managed = ScriptingStringNewFromStdString(c.text);
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(UnitsOf(managed), ExpectedUnits(c.text));
        EXPECT_EQ(ScriptingStringToStdString(managed), c.text);

        // Through a managed call and back.
        void* arguments[] = {managed};
        MonoObject* echoed = InvokeTestStatic("StringProbe", "Echo", arguments, 1);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(echoed)), c.text);

        MonoString* fromCString = ScriptingStringNew(c.text.c_str());
        EXPECT_EQ(ScriptingStringToStdString(fromCString), c.text);
        // The argument forms take the address of the string reference, not the reference itself.
        EXPECT_EQ(ScriptingStringArgToStdString(&fromCString), c.text);
        // The length is in UTF-16 units, not bytes or characters: "smile " plus the surrogate pair
        // is 8 units, from 10 bytes of UTF-8.
        EXPECT_EQ(ScriptingStringArgLength(&fromCString), static_cast<int>(ExpectedUnits(c.text).size()));
    }
}

// One bad sequence empties the whole result; the valid letters before it are not kept.
TEST_F(ScriptingStringsTest, InvalidUTF8_GivesTheEmptyStringNeverNull)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The first literal is split because a hexadecimal escape would otherwise take in the letters
    // c and d that follow it.
    const Case cases[] = {
        {"lone continuation byte", "ab\x80" "cd"},
        {"truncated sequence at the end", "abc\xE2\x82"},
        {"invalid lead byte", "\xFF\xFE"},
        {"overlong encoding", "\xC0\xAF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoString* fromCString = ScriptingStringNew(c.bytes.c_str());
        ASSERT_NE(fromCString, nullptr);
        EXPECT_EQ(mono_string_length(fromCString), 0);
        // The form with a length must treat the same bytes in the same way as the one that stops
        // at the terminator.
        MonoString* fromLength = ScriptingStringNewLength(c.bytes.data(), static_cast<int>(c.bytes.size()));
        ASSERT_NE(fromLength, nullptr);
        EXPECT_EQ(mono_string_length(fromLength), 0);
    }
}

TEST_F(ScriptingStringsTest, NewLength_UsesOnlyTheGivenBytes)
{
    // Six letters and one character of two bytes, 8 bytes in all. Length 3 ends inside the ASCII
    // part, 8 after the whole text, and 7 between the two bytes of the last character.
    const char text[] = "abcdef\xC3\xA9";
    EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewLength(text, 3)), "abc");
    EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewLength(text, 8)), "abcdef\xC3\xA9");
    // Cutting a sequence in half makes the text invalid.
    EXPECT_EQ(mono_string_length(ScriptingStringNewLength(text, 7)), 0);
}

TEST_F(ScriptingStringsTest, NullInputs)
{
    EXPECT_EQ(ScriptingStringToStdString(nullptr), "");
    EXPECT_EQ(ScriptingStringArgToStdString(nullptr), "");
    // Creating a string from null still gives an object, so callers can read its length without a
    // check.
    ASSERT_NE(ScriptingStringNew(nullptr), nullptr);
    EXPECT_EQ(mono_string_length(ScriptingStringNew(nullptr)), 0);
    ASSERT_NE(ScriptingStringNewUTF16(nullptr), nullptr);
    EXPECT_EQ(mono_string_length(ScriptingStringNewUTF16(nullptr)), 0);
}

TEST_F(ScriptingStringsTest, UTF16_ConvertsAndUnpairedSurrogatesBecomeReplacementCharacters)
{
    // The pair D83D, DE00 is the single code point 1F600, which must become one sequence of four
    // bytes and not two of three. The final 0 ends the text.
    const uint16_t pair[] = {'a', 0xD83D, 0xDE00, 'b', 0};
    EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewUTF16(pair)), "a\xF0\x9F\x98\x80" "b");

    // A high surrogate followed by a letter, and a low surrogate with nothing before it that fits.
    // Each becomes EF BF BD, and the letters around them stay.
    const uint16_t lone[] = {'a', 0xD800, 'b', 0xDC00, 0};
    EXPECT_EQ(ScriptingStringToStdString(ScriptingStringNewUTF16(lone)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

// The limit lies between 7F, the last ASCII unit, and 80.
TEST_F(ScriptingStringsTest, IsASCII)
{
    const uint16_t ascii[] = {'a', 0x7F, ' '};
    const uint16_t high[] = {'a', 0x80};
    EXPECT_TRUE(ScriptingStringIsASCII(ascii, 3));
    EXPECT_FALSE(ScriptingStringIsASCII(high, 2));
    // With length 0 no unit is looked at, so the same array that failed above now passes.
    EXPECT_TRUE(ScriptingStringIsASCII(high, 0));
}
