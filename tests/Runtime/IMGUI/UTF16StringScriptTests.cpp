/*
 * Checks a UTF16String against strings of the Mono runtime: borrowing the characters of a script
 * string without copying them, copying a borrowed text into owned memory, and turning a text back
 * into a script string. Ownership is followed through the bytes held on the string's memory label.
 * Each test starts the test scripting runtime before it makes a script string.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

namespace
{
size_t TextLabelBytes()
{
    return GetMemoryManager().GetAllocator(kMemUTF16String)->GetAllocatedMemorySize();
}

TEST(UTF16StringScriptTest, BorrowThenCopy_TheCopyOwnsItsText_TheBorrowedOneFreesNothing)
{
    EnsureTestScriptingRuntime();
    MonoString* script = ScriptingStringNew("h\xC3\xA9llo");
    const size_t before = TextLabelBytes();
    // On the heap, so that the test can destroy it while the copy lives on.
    UTF16String* borrowed = new UTF16String();
    borrowed->BorrowScriptString(script);
    EXPECT_EQ(TextLabelBytes(), before);
    EXPECT_FALSE(borrowed->OwnsText());
    EXPECT_EQ(borrowed->GetText(), reinterpret_cast<const uint16_t*>(mono_string_chars(script)));
    // Five units from six UTF-8 bytes: the accented letter takes two bytes but one unit.
    EXPECT_EQ(borrowed->GetLength(), 5);

    const UTF16String copy(*borrowed);
    EXPECT_TRUE(copy.OwnsText());
    EXPECT_NE(copy.GetText(), borrowed->GetText());
    EXPECT_GT(TextLabelBytes(), before);
    const size_t withCopy = TextLabelBytes();
    delete borrowed;
    // A drop here would mean that the borrower had freed text it did not own.
    EXPECT_EQ(TextLabelBytes(), withCopy);
    EXPECT_EQ(ScriptingStringToStdString(copy.ToScriptString()), "h\xC3\xA9llo");

    // Borrowing null or "" gives the empty string and frees an owned text first.
    UTF16String owned("owned");
    owned.BorrowScriptString(ScriptingStringNew(""));
    EXPECT_TRUE(owned.IsEmpty());
    EXPECT_EQ(owned.GetText(), nullptr);
    owned.BorrowScriptString(nullptr);
    EXPECT_TRUE(owned.IsEmpty());
}

TEST(UTF16StringScriptTest, TheScriptStringOfEmptyIsNull)
{
    EnsureTestScriptingRuntime();
    EXPECT_EQ(UTF16String().ToScriptString(), nullptr);
    EXPECT_EQ(UTF16String("").ToScriptString(), nullptr);
    EXPECT_EQ(UTF16String("\xC0\xAF").ToScriptString(), nullptr);   // owned, but no units
    MonoString* tip = UTF16String("tip").ToScriptString();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(mono_string_length(tip), 3);
}
}
