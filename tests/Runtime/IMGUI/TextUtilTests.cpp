/*
 * Checks how a UTF16String gets, copies and gives up its text when it is built from UTF-8, from
 * another string or from raw 16-bit units. Besides the contents, the tests watch the bytes
 * allocated under the string's memory label. Each test takes a reading first and compares later
 * ones with it, so a leak or a needless allocation shows up as a difference.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Bytes held on the text's label right now.
size_t TextBytes()
{
    return GetMemoryManager().GetAllocator(kMemUTF16String)->GetAllocatedMemorySize();
}

// Goes by the length and not by a terminator, so zeros inside the text are compared too; a null
// text of length 0 gives an empty vector.
std::vector<uint16_t> Units(const UTF16String& text)
{
    return std::vector<uint16_t>(text.GetText(), text.GetText() + text.GetLength());
}

TEST(UTF16StringTest, FromUTF8_OneUnitPerCharacter_EmptyTextAllocatesNothing)
{
    struct Case
    {
        const char* name;
        const char* utf8;
        std::vector<uint16_t> expected;
        bool owned;
        size_t bytes;   // taken: two per UTF-8 byte
    };
    // The storage is sized by the bytes of the input and not by the units decoded: the three-byte
    // sign and "!" are 4 bytes, so 8 bytes are taken for 2 units.
    const Case cases[] = {
        {"null", nullptr, {}, false, 0},
        {"empty", "", {}, false, 0},
        {"ASCII", "Tab", {'T', 'a', 'b'}, true, 6},
        {"two-byte letter", "\xC3\xA9", {0x00E9}, true, 4},
        {"three-byte sign", "\xE2\x82\xAC!", {0x20AC, '!'}, true, 8},
        // The converter writes nothing for an illegal sequence; the storage stays owned.
        {"illegal sequence", "\xC0\xAF", {}, true, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read outside the inner scope, so that the last check, after the string is destroyed,
        // must come back to this value.
        const size_t before = TextBytes();
        {
            const UTF16String text(c.utf8);
            EXPECT_EQ(Units(text), c.expected);
            EXPECT_EQ(text.OwnsText(), c.owned);
            EXPECT_EQ(text.GetText() == nullptr, !c.owned);
            EXPECT_EQ(TextBytes() - before, c.bytes);
        }
        EXPECT_EQ(TextBytes(), before);
    }
}

TEST(UTF16StringTest, CopiesOwnTheirText_AnEmptyCopyAllocatesNothing)
{
    const UTF16String empty;
    const size_t before = TextBytes();
    const UTF16String emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetText(), nullptr);
    EXPECT_FALSE(emptyCopy.OwnsText());
    EXPECT_EQ(TextBytes(), before);

    const UTF16String source("tip");
    UTF16String copy(source);
    EXPECT_TRUE(copy.OwnsText());
    EXPECT_NE(copy.GetText(), source.GetText());
    EXPECT_EQ(Units(copy), Units(source));

    // Assigning replaces (and frees) the old text; assigning the empty string leaves nothing.
    const size_t withCopy = TextBytes();
    // The source is a temporary that is gone at the end of this statement, so the copy must not
    // keep pointing into it.
    copy.CopyFrom(UTF16String("longer text"));
    EXPECT_EQ(copy.GetLength(), 11);
    copy.CopyFrom(empty);
    EXPECT_EQ(copy.GetText(), nullptr);
    EXPECT_FALSE(copy.OwnsText());
    // Both readings include the text of source, so the drop is the share of copy alone.
    EXPECT_LT(TextBytes(), withCopy);

    // Copying a string into itself keeps its text (it is not freed before it is read).
    UTF16String self("self");
    self.CopyFrom(self);
    EXPECT_EQ(Units(self), (std::vector<uint16_t>{'s', 'e', 'l', 'f'}));
    EXPECT_TRUE(copy.IsEmpty());
}
}

TEST(UTF16StringTest, FromUnits_AnOwnedCopy)
{
    // 0xD800 is half of a surrogate pair and 0 would end a C string; both must come through, as
    // the units are copied by count and not decoded.
    const uint16_t source[] = {'a', 0xD800, 0, 0xFFFF};
    struct Case
    {
        const char* name;
        const uint16_t* units;
        int length;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"all units, surrogates and zeros kept", source, 4, {'a', 0xD800, 0, 0xFFFF}},
        {"a prefix", source, 2, {'a', 0xD800}},
        {"length 0", source, 0, {}},
        {"negative length", source, -3, {}},
        {"null", nullptr, 4, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = TextBytes();
        {
            UTF16String text(c.units, c.length);
            EXPECT_EQ(Units(text), c.expected);
            EXPECT_EQ(text.OwnsText(), !c.expected.empty());
            if (!c.expected.empty())
            {
                EXPECT_NE(text.GetText(), c.units);
            }
            // Unlike the UTF-8 case the size is exact, two bytes per unit with no terminator: 4
            // units take 8 bytes.
            EXPECT_EQ(TextBytes() - before, c.expected.empty() ? 0u : 2 * c.expected.size());
        }
        EXPECT_EQ(TextBytes(), before);
    }
}
