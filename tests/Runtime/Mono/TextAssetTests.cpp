/*
 * Checks what a text asset keeps of the text it is given and how it is stored. One test feeds
 * SetScriptText valid and invalid bytes, strict or not, and compares what GetScript returns. The
 * other writes an asset to a memory stream, checks the stream's size and reads it into a second
 * asset. The fixture's SetUp prepares the engine before each test.
 */
#include "Runtime/Shaders/TextAssets/TextAsset.h"

#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class TextAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        InitializeEngineClassesOnce();
    }
};

TEST_F(TextAssetTest, InvalidUTF8LosesItsHighBytesUnlessStrict_ValidTextIsKept)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool strict;
        std::string expected;
    };
    // Hex escapes run on over hex digits, so the literal is split after 7F to keep the b apart
    // from it. Explicit lengths fix the byte count whatever the bytes are.
    const Case cases[] = {
        {"valid UTF-8 with an accented letter", "caf\xC3\xA9!", false, "caf\xC3\xA9!"},
        {"the same letter in a single-byte encoding", "caf\xE9!", false, "caf!"},
        {"single-byte encoding, strict", "caf\xE9!", true, "caf\xE9!"},
        {"byte 127 goes too", std::string("a\x7F" "b\xFF", 4), false, "ab"},
        {"control bytes stay", std::string("\x01\x02\xFE", 3), false, std::string("\x01\x02", 2)},
        {"empty", "", false, ""},
        {"empty, strict", "", true, ""},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        TextAsset asset(kMemBaseObject, kCreateObjectDefault);
        EXPECT_TRUE(asset.SetScriptText(each.text, each.strict));
        EXPECT_EQ(asset.GetScript(), each.expected);
    }
}

TEST_F(TextAssetTest, WrittenAndReadBack_EachStringPaddedToFourBytes)
{
    TextAsset written(kMemBaseObject, kCreateObjectDefault);
    written.SetName("notes");
    // Strict, so that the byte FF stays, and with a length, since the leading zero byte would end
    // a C string.
    written.SetScriptText(std::string("\x00\x01\xFF", 3), true);
    written.SetPathName("Assets/notes.txt");

    dynamic_array<uint8_t> stream;
    MemoryCacheWriter writer(stream);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().InitWrite(writer);
    written.TransferWrite(write);
    ASSERT_TRUE(write.GetCachedWriter().CompleteWriting());
    // (4 + 5 + 3) + (4 + 3 + 1) + (4 + 16)
    EXPECT_EQ(stream.size(), 12u + 8u + 20u);
    EXPECT_EQ(stream[12], 3u);   // m_Script's byte count after the padded name

    TextAsset read(kMemBaseObject, kCreateObjectDefault);
    MemoryCacheReader reader(stream);
    BinaryReadTransfer readTransfer(0);
    readTransfer.GetCachedReader().InitRead(reader, 0, stream.size());
    read.TransferRead(readTransfer);
    // An end position equal to the stream's size shows that the read took up all the bytes,
    // padding included.
    EXPECT_EQ(readTransfer.GetCachedReader().EndRead(), stream.size());
    EXPECT_STREQ(read.GetName(), "notes");
    EXPECT_EQ(read.GetScript(), written.GetScript());
    EXPECT_EQ(read.GetPathName(), "Assets/notes.txt");
}
}
