/*
 * Checks how a file stream turns directory bytes into a file list and how it verifies a CRC over
 * the listed files. The directory tests call ParseDirectory on a bare subclass, so parsing is
 * exercised without stored payload; their input comes from a small builder that can also write
 * inconsistent counts and ranges. The CRC tests go through UncompressedFileStream instead: size
 * and expected CRC are set first, then the payload is fed in one piece and Finish is called before
 * the error is read.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/PlatformDependent/CommonWebPlugin/ContainerPayload.h"
#include "tests/Support/LogCapture.h"

namespace
{
    const char kCantReadDirectory[] = "Invalid Mirel Web File (Can't read Directory).";

    // The base behaviour alone: every entry is listed, without memory blocks.
    class DirectoryStream : public FileStream
    {
    public:
        void Finish() override {}
        void Feed(const uint8_t*, size_t) override {}
        FileStreamKind GetKind() const override { return kFileStreamCompressedDiskCache; }
        uint32_t GetTotalSize() const override { return 0; }
        uint32_t GetProcessedSize() const override { return 0; }
    };

    // Layout: a 4-byte count, then for each entry the name, a 0 byte, a 4-byte offset and a 4-byte
    // size. The count is written as given and not taken from entries, so a test can announce more
    // entries than follow. One entry named "cut" takes 4 + 3 + 1 + 4 + 4 = 16 bytes.
    Bytes Directory(uint32_t count, const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& entries)
    {
        Bytes out;
        AppendBigEndian32(out, count);
        for (const auto& [name, offset, size] : entries)
        {
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(0);
            AppendBigEndian32(out, offset);
            AppendBigEndian32(out, size);
        }
        return out;
    }
}

TEST(FileStreamDirectory, ParsesEntriesInOrder)
{
    DirectoryStream stream;
    // The entries cover the edges that are still valid: a file of size 0 has start equal to end
    // (120, 120), and an empty name is accepted, with its end at 120 + 7 = 127.
    const Bytes directory = Directory(3, { { "mainData", 100, 20 }, { "sharedassets0.assets", 120, 0 }, { "", 120, 7 } });
    ASSERT_TRUE(stream.ParseDirectory(directory.data(), directory.size()));
    EXPECT_EQ(stream.GetError(), "");

    struct Expected { const char* name; int32_t start; int32_t end; };
    const Expected expected[] = { { "mainData", 100, 120 }, { "sharedassets0.assets", 120, 120 }, { "", 120, 127 } };
    ASSERT_EQ(stream.GetFiles().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(stream.GetFiles()[i].name, expected[i].name);
        EXPECT_EQ(stream.GetFiles()[i].start, expected[i].start);
        EXPECT_EQ(stream.GetFiles()[i].end, expected[i].end);
        EXPECT_EQ(stream.GetFiles()[i].blocks, nullptr);
    }

    // A second parse starts from an empty list.
    ASSERT_TRUE(stream.ParseDirectory(directory.data(), directory.size()));
    EXPECT_EQ(stream.GetFiles().size(), 3u);
}

TEST(FileStreamDirectory, CountZeroYieldsNoFiles)
{
    DirectoryStream stream;
    const Bytes directory = Directory(0, {});
    EXPECT_TRUE(stream.ParseDirectory(directory.data(), directory.size()));
    EXPECT_TRUE(stream.GetFiles().empty());
    EXPECT_EQ(stream.GetError(), "");
}

// Every cut of a valid directory, inside the count, a name or the 8 bytes after it, is refused;
// only the whole directory parses. The bytes past the cut are poisoned so that a read beyond the
// offered length would show.
TEST(FileStreamDirectory, EveryTruncationIsRefused)
{
    // The directory is 4 + (8 + 1 + 8) + (6 + 1 + 8) = 36 bytes long, so the loop offers lengths 0
    // to 36 and just the last may parse.
    const Bytes directory = Directory(2, { { "mainData", 40, 3 }, { "level0", 43, 5 } });
    for (size_t available = 0; available <= directory.size(); ++available)
    {
        SCOPED_TRACE(available);
        Bytes offered(directory.begin(), directory.begin() + available);
        offered.resize(directory.size() + 16, 0x00);   // zeros would end a name early if read
        DirectoryStream stream;
        const bool parsed = stream.ParseDirectory(offered.data(), available);
        EXPECT_EQ(parsed, available == directory.size());
        EXPECT_EQ(stream.GetError(), parsed ? "" : kCantReadDirectory);
    }
}

TEST(FileStreamDirectory, HostileDirectoriesAreRefused)
{
    // logged separates two kinds of refusal. When the bytes run out before the announced entries
    // do, more data could still complete the directory and nothing is logged; a range that no
    // further data can mend is logged.
    struct Case { const char* name; Bytes directory; bool logged; };
    // Ends must fit a signed 32-bit value: 0x7FFFFFF0 + 0x10 is 0x80000000, one past the largest.
    // In 32-bit arithmetic 0xFFFFFFF0 + 0x20 would wrap to 0x10 and 16 + 0xFFFFFFFF to 15, so a
    // check on the wrapped sum alone would miss both.
    const Case cases[] = {
        { "count far beyond the entries", Directory(0xFFFFFFFFu, { { "mainData", 20, 1 } }), false },
        { "count one past the entries", Directory(2, { { "mainData", 20, 1 } }), false },
        { "end past the signed range", Directory(1, { { "mainData", 0x7FFFFFF0u, 0x10u } }), true },
        { "start negative as signed", Directory(1, { { "mainData", 0x80000000u, 0 } }), true },
        { "offset plus size wraps", Directory(1, { { "mainData", 0xFFFFFFF0u, 0x20u } }), true },
        { "size alone huge", Directory(1, { { "mainData", 16, 0xFFFFFFFFu } }), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        DirectoryStream stream;
        EXPECT_FALSE(stream.ParseDirectory(c.directory.data(), c.directory.size()));
        EXPECT_EQ(stream.GetError(), kCantReadDirectory);
        // A refused parse may leave the entries read before the bytes ran out, so the list need
        // not be empty here, but whatever it holds must be a proper range.
        for (const FileStreamEntry& entry : stream.GetFiles())
            EXPECT_LE(entry.start, entry.end);
        // An entry that can never be valid is reported once, however often the directory is read.
        EXPECT_FALSE(stream.ParseDirectory(c.directory.data(), c.directory.size()));
        // The capture spans both parses, so a count of 1 shows that the second one did not log
        // again.
        EXPECT_EQ(capture.CountContaining("lies outside the data"), c.logged ? 1u : 0u);
        if (c.logged)
        {
            EXPECT_TRUE(stream.GetFiles().empty());
        }
    }
}

TEST(FileStreamDirectory, FirstErrorStays)
{
    DirectoryStream stream;
    stream.SetError("first");
    const Bytes directory = Directory(1, { { "cut", 0, 0 } });
    // Five bytes hold the count and the "c" of "cut", so the name has no end and the parse fails;
    // that failure must not replace the error already set.
    EXPECT_FALSE(stream.ParseDirectory(directory.data(), 5));
    EXPECT_EQ(stream.GetError(), "first");
    stream.ClearError();
    EXPECT_FALSE(stream.HasError());
}

// The CRC runs over the listed files' bytes in directory order.
TEST(FileStreamCrc, ChecksListedFilesAgainstExpected)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes payload = BuildPayload(files);
    const uint32_t good = FilesCrc(files);
    // An expected CRC of 0 switches the check off, so a sample whose real CRC were 0 would make
    // the matching case prove nothing.
    ASSERT_NE(good, 0u);

    struct Case { const char* name; uint32_t expected; std::string error; };
    // Flipping one bit of the real CRC guarantees a value that differs from it, and the message
    // must show both in hexadecimal, expected first.
    const Case cases[] = {
        { "no expected CRC", 0, "" },
        { "matching", good, "" },
        { "mismatch", good ^ 0x10u, FormatString("CRC Mismatch. Expected %x, got %x. Will not load AssetBundle", good ^ 0x10u, good) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UncompressedFileStream stream;
        stream.SetExpectedSize(uint32_t(payload.size()));
        stream.SetExpectedCrc(c.expected);
        stream.Feed(payload.data(), payload.size());
        stream.Finish();
        EXPECT_EQ(stream.GetError(), c.error);
        // Runs for the mismatch too: a failed CRC sets the error but leaves the parsed file list
        // in place.
        ExpectFilesListed(stream, files);
    }
}

TEST(FileStreamCrc, EmptyDirectoryHasCrcZero)
{
    // The payload is just the four bytes of a zero count. With no file bytes to run over, the
    // computed CRC is 0, which the second case sees as "got 0".
    const Bytes payload = Directory(0, {});
    struct Case { const char* name; uint32_t expected; const char* error; };
    const Case cases[] = {
        { "no expected CRC", 0, "" },
        { "any expected CRC fails", 0xab, "CRC Mismatch. Expected ab, got 0. Will not load AssetBundle" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UncompressedFileStream stream;
        stream.SetExpectedSize(uint32_t(payload.size()));
        stream.SetExpectedCrc(c.expected);
        stream.Feed(payload.data(), payload.size());
        stream.Finish();
        EXPECT_EQ(stream.GetError(), c.error);
    }
}
