/*
 * Writes small serialized files with the data builder, often changes a few of their bytes, and
 * checks what SerializedFile makes of them. A typical test fills a description, turns it into
 * bytes, opens these from memory blocks and then looks at the object table, the objects read or
 * the captured log. Header damage is refused silently with a kept cause, while damage found in the
 * metadata is logged as corruption. Source objects must live until the bytes are written, and the
 * memory blocks as long as the file opened on them. Log captures start before the step whose
 * messages are counted.
 */
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/Runtime/BaseClasses/UnbuiltTestClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace DataBuilder;

namespace
{
    // Source objects of a description, deleted at the end.
    struct Sources
    {
        ~Sources()
        {
            for (Object* object : objects)
                DeleteObjectWithLabel(object);
        }
        // The returned pointer is only borrowed: the asset is deleted with this struct, so the
        // struct has to outlive the writing of descriptions that point to it.
        TestAsset* Add(int32_t value)
        {
            TestAsset* asset = NewTestAsset(value);
            objects.push_back(asset);
            return asset;
        }
        std::vector<Object*> objects;
    };

    // Members are destroyed in reverse order, so the file goes before the blocks it was opened on.
    // Keep blocks declared first. Both sit behind pointers, so moving this struct does not change
    // their addresses.
    struct OpenedFile
    {
        std::unique_ptr<MemoryBlocks> blocks;
        std::unique_ptr<SerializedFile> file;
        bool opened = false;
    };

    // The result is returned for failed opens too, so callers must check opened before they use
    // the table. With a base, the blocks begin with that many filler bytes, the size includes
    // them, and the same number tells the file where it starts.
    OpenedFile Open(const Bytes& bytes, uint32_t options = 0, size_t base = 0)
    {
        OpenedFile result;
        result.blocks.reset(new MemoryBlocks(bytes, base));
        result.file.reset(new SerializedFile());
        result.opened = result.file->InitializeReadFromMemory(result.blocks->Blocks(), result.blocks->Size(), static_cast<uint32_t>(base), options);
        return result;
    }

    // Reads pathID as a TestAsset (unregistered); null when nothing was made.
    std::unique_ptr<TestAsset, void (*)(TestAsset*)> Read(SerializedFile& file, int32_t pathID)
    {
        Object* object = nullptr;
        // Each path ID gets its own even instance ID, for example 2018 for path 9.
        file.ReadObject(pathID, 2000 + 2 * pathID, kCreateObjectFromNonMainThread, true, object);
        // The cast is unchecked, so a non-null result must really be a TestAsset. A null pointer
        // never reaches the deleter.
        return std::unique_ptr<TestAsset, void (*)(TestAsset*)>(static_cast<TestAsset*>(object), [](TestAsset* a) { DeleteObjectWithLabel(a); });
    }

    // Gives objects with path IDs 1, 5 and 9 and values 11, 22 and 33. One reference stays inside
    // the file and one leads out of it. The description keeps pointers into sources, which must
    // therefore outlive its use.
    SerializedFileDescription ThreeObjects(Sources& sources)
    {
        SerializedFileDescription description;
        TestAsset* a = sources.Add(11);
        TestAsset* b = sources.Add(22);
        TestAsset* c = sources.Add(33);
        a->SetName("first");
        a->m_Numbers.push_back(7);
        a->m_Numbers.push_back(8);
        a->m_Other = PPtr<Object>(c);           // within the file
        // The ID stands for no live object; the builder finds it in the references map and writes
        // the pair (1, 77). File number 1 is the first external, as 0 means the file itself.
        b->m_Other.SetInstanceID(-424242);      // an object of another file
        description.references[-424242] = LocalIdentifier { 1, 77 };
        description.externals.push_back(ExternalDescription { "other/file.assets", {{1, 2, 3, 4}}, 3, "" });
        // Listed out of order: the builder sorts by path ID.
        description.objects.push_back(ObjectDescription { .pathID = 9, .object = c });
        description.objects.push_back(ObjectDescription { .pathID = 1, .object = a });
        description.objects.push_back(ObjectDescription { .pathID = 5, .object = b });
        return description;
    }
}

class SerializedFileTest : public ::testing::Test
{
protected:
    // Runs before each test, but the engine start-up inside happens once per process, guarded by a
    // static.
    void SetUp() override { InitializeSerializeTests(); RegisterUnbuiltTestClass(); }
};

// Every format version, both byte orders where the version has them, short and long path IDs:
// the builder's file reads back with its table, externals and object fields.
TEST_F(SerializedFileTest, RoundTripAcrossVersionsAndByteOrders)
{
    struct Case { const char* name; uint32_t version; bool longPathIDs; };
    const Case cases[] = {
        {"v9", 9, false}, {"v9 long IDs", 9, true}, {"v8", 8, false}, {"v7 long IDs", 7, true},
        {"v6", 6, false}, {"v5", 5, false}, {"v2", 2, false}, {"v0", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sources sources;
        // Built anew for each case, because the version and path ID width are changed on it
        // afterwards.
        SerializedFileDescription description = ThreeObjects(sources);
        description.formatVersion = c.version;
        description.longPathIDs = c.longPathIDs;
        // Must exist before the reads: it turns a pair into file * 1000 + path, so the expected
        // IDs below can be worked out by hand.
        TransferTest::FakeFileIdentifiers identifiers;
        LogCapture capture;
        // Files before version 7 carry no version string, so only the built-in resources file
        // (whose version is not checked) can hold objects.
        OpenedFile opened = Open(WriteSerializedFile(description), c.version < 7 ? uint32_t(kSerializedFileBuiltinResources) : 0u);
        ASSERT_TRUE(opened.opened);
        // An intact file must open without any message; the same count is checked again after the
        // reads.
        EXPECT_EQ(capture.Count(), 0u);

        const dynamic_array<ObjectEntry>& objects = opened.file->GetObjects();
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[0].pathID, 1);
        EXPECT_EQ(objects[1].pathID, 5);
        EXPECT_EQ(objects[2].pathID, 9);
        EXPECT_EQ(opened.file->GetHighestPathID(), 9);
        ASSERT_EQ(opened.file->GetExternalCount(), 1u);
        EXPECT_EQ(opened.file->GetExternal(0).pathName, "other/file.assets");
        // The type and GUID of an external are compared only from version 5 on; for older versions
        // the path name is the part checked.
        if (c.version >= 5)
        {
            EXPECT_EQ(opened.file->GetExternal(0).type, 3);
            EXPECT_EQ(opened.file->GetExternal(0).guid.data[3], 4u);
        }

        // Path 1 covers the name, the value, the array and a reference within the file; path 5
        // covers the reference to an external one.
        auto first = Read(*opened.file, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->GetName(), "first");
        EXPECT_EQ(first->m_Value, 11);
        ASSERT_EQ(first->m_Numbers.size(), 2u);
        EXPECT_EQ(first->m_Numbers[1], 8);
        EXPECT_EQ(first->m_Other.GetInstanceID(), 0 * 1000 + 9);     // (file 0, path 9)
        auto second = Read(*opened.file, 5);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_Other.GetInstanceID(), 1 * 1000 + 77);   // (file 1, path 77)
        EXPECT_TRUE(second->IsPersistent());
        EXPECT_EQ(capture.Count(), 0u);
    }
}

TEST_F(SerializedFileTest, BigEndianLongPathIDsKeepTheSecondWord)
{
    SerializedFileDescription description;
    description.bigEndian = true;
    description.longPathIDs = true;
    // Sixteen zero bytes are enough as data, since this test looks at the table and reads no
    // object.
    description.objects.push_back(ObjectDescription { .pathID = 3, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    description.objects.push_back(ObjectDescription { .pathID = 0x12345678, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    Bytes bytes = WriteSerializedFile(description);
    // In the 8 bytes of the first path ID, the first word is the (zero) high half.
    const size_t entry = FirstEntryOffset(description.versionString);
    // The smaller path ID comes first in the table, and in big-endian order its 3 is the last of
    // the eight bytes.
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 0, 0, 3};
    EXPECT_EQ(std::memcmp(bytes.data() + entry, expected, 8), 0);
    // Garbage in the high half is dropped.
    bytes[entry] = 0xAB;
    // The high word is now 0xAB000000, yet the path ID must still come out as 3.
    OpenedFile opened = Open(bytes);
    ASSERT_TRUE(opened.opened);
    ASSERT_EQ(opened.file->GetObjects().size(), 2u);
    EXPECT_TRUE(opened.file->IsBigEndian());
    EXPECT_EQ(opened.file->GetObjects()[0].pathID, 3);
    EXPECT_EQ(opened.file->GetObjects()[1].pathID, 0x12345678);
    // Finding the class by path ID shows that lookups, too, use the low word alone.
    EXPECT_EQ(opened.file->GetClassIDOfObject(3), kTestAssetClassID);
}

// Header refusals fail the open without a message; the file keeps the cause for callers that
// report a file they needed.
TEST_F(SerializedFileTest, HeaderRefusalsAreSilent)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        bool withObject;
        // Works on the finished bytes, so it can produce headers that the builder itself would not
        // write.
        std::function<void(Bytes&)> damage;
        bool opens;
        const char* failure;   // the beginning of the kept cause
    };
    // Several cases sit right at a limit. A data offset equal to the file size is accepted and one
    // more is refused; both use an empty table, so no object's data lies past the end. In version
    // 8 the metadata is at the end of the file and starts with the byte-order byte, so that byte
    // is found at the file size minus the metadata size.
    const Case cases[] = {
        {"intact v9", 9, true, [](Bytes&) {}, true, ""},
        {"empty", 9, true, [](Bytes& b) { b.clear(); }, false, "it is empty"},
        {"19 bytes", 9, true, [](Bytes& b) { b.resize(19); }, false, "it is too short to hold a serialized file header (19 bytes)"},
        {"version 1", 9, true, [](Bytes& b) { WriteHeaderField(b, kHeaderVersion, 1); }, false, "its format version 1 is not supported"},
        {"version 10", 9, true, [](Bytes& b) { WriteHeaderField(b, kHeaderVersion, 10); }, false, "its format version 10 is not supported"},
        {"metadata size all ones", 9, true, [](Bytes& b) { WriteHeaderField(b, kHeaderMetadataSize, 0xFFFFFFFF); }, false, "its header is damaged"},
        {"truncated file", 9, true, [](Bytes& b) { b.pop_back(); }, false, "it is truncated: its header gives "},
        {"data offset at the end", 9, false, [](Bytes& b) { WriteHeaderField(b, kHeaderDataOffset, ReadHeaderField(b, kHeaderFileSize)); }, true, ""},
        {"data offset past the end", 9, false, [](Bytes& b) { WriteHeaderField(b, kHeaderDataOffset, ReadHeaderField(b, kHeaderFileSize) + 1); }, false, "its header is damaged (data offset"},
        {"metadata past the end", 9, true, [](Bytes& b) { WriteHeaderField(b, kHeaderMetadataSize, ReadHeaderField(b, kHeaderFileSize)); }, false, "its header is damaged ("},
        {"endianness 2", 9, true, [](Bytes& b) { WriteHeaderField(b, kHeaderEndianess, 2); }, false, "its header is damaged (byte order 2)"},
        {"intact v8", 8, true, [](Bytes&) {}, true, ""},
        {"v8 metadata size 0", 8, true, [](Bytes& b) { WriteHeaderField(b, kHeaderMetadataSize, 0); }, false, "its header is damaged (metadata size 0"},
        {"v8 metadata size above the file", 8, true, [](Bytes& b) { WriteHeaderField(b, kHeaderMetadataSize, ReadHeaderField(b, kHeaderFileSize) + 1); }, false, "its header is damaged (metadata size"},
        {"v8 endianness 2", 8, true, [](Bytes& b) { b[b.size() - ReadHeaderField(b, kHeaderMetadataSize)] = 2; }, false, "its header is damaged (byte order 2)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription description;
        description.formatVersion = c.version;
        if (c.withObject)
            description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(8, 0) });
        Bytes bytes = WriteSerializedFile(description);
        // Taken before the damage, because the truncation message names both sizes.
        const size_t intactSize = bytes.size();
        c.damage(bytes);
        LogCapture capture;
        // An open that fails still returns the file object, which is what lets the kept cause be
        // read below.
        OpenedFile opened = Open(bytes);
        EXPECT_EQ(opened.opened, c.opens);
        EXPECT_EQ(capture.Count(), 0u);
        EXPECT_TRUE(BeginsWith(opened.file->GetOpenFailure(), c.failure)) << opened.file->GetOpenFailure();
        if (c.opens)
        {
            // Every string begins with an empty one, so the prefix check above proves nothing for
            // files that open; this comparison does.
            EXPECT_EQ(opened.file->GetOpenFailure(), "");
        }
        if (std::string(c.name) == "truncated file")
        {
            // One byte was removed, so the header still gives the intact size while the file has
            // one byte less.
            EXPECT_EQ(opened.file->GetOpenFailure(),
                      "it is truncated: its header gives " + std::to_string(intactSize) + " bytes, the file has " + std::to_string(intactSize - 1));
        }
    }
}

TEST_F(SerializedFileTest, OpensAtABasePositionInsideMemory)
{
    Sources sources;
    SerializedFileDescription description = ThreeObjects(sources);
    // The file starts 1000 bytes into the blocks. If positions were not counted from that base,
    // the header or the object data would be read from the filler or from the wrong place.
    OpenedFile opened = Open(WriteSerializedFile(description), 0, 1000);
    ASSERT_TRUE(opened.opened);
    auto first = Read(*opened.file, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_Value, 11);
}

TEST_F(SerializedFileTest, OpensFromDisk)
{
    Sources sources;
    FixtureFolder folder;
    const std::string path = folder.Write("level0", WriteSerializedFile(ThreeObjects(sources)));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeReadFromFile(path, nullptr, nullptr, nullptr, 7168, 2, 0));
    EXPECT_EQ(file.GetPathName(), path);
    // Path 9 belongs to the source with the value 33, although it was listed first in the
    // description.
    auto third = Read(file, 9);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_Value, 33);
}

TEST_F(SerializedFileTest, TargetPlatformAndVersionString)
{
    const char* kCorrupted = "because it is corrupted.";
    struct Case
    {
        const char* name;
        int32_t platform;
        const char* version;
        bool withObject;
        uint32_t options;
        bool opens;
        const char* message;
    };
    // Platform 9 is accepted and 10 refused. A line feed and 1 after the version string is
    // tolerated, a line feed and 2 is not. A foreign version is refused only when the file holds
    // objects and is not opened as built-in resources, which the last two cases show.
    const Case cases[] = {
        {"platform 10", 10, "4.0.0r7", true, 0, false, "File's Build target is: 10\n"},
        {"4.0.0r7", 9, "4.0.0r7", true, 0, true, nullptr},
        {"line feed then 1", 9, "4.0.0r7\n1", true, 0, true, nullptr},
        {"line feed then 2", 9, "4.0.0r7\n2", true, 0, false, "Expected version: 4.0.0r7. Actual version: 4.0.0r7\n2."},
        {"other version", 9, "3.5.7f6", true, 0, false, "Actual version: 3.5.7f6."},
        {"empty table", 9, "3.5.7f6", false, 0, true, nullptr},
        {"built-in resources", 9, "3.5.7f6", true, kSerializedFileBuiltinResources, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription description;
        description.targetPlatform = c.platform;
        description.versionString = c.version;
        if (c.withObject)
            description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(8, 0) });
        // Created before the open, since the messages checked here come from the open itself.
        LogCapture capture;
        OpenedFile opened = Open(WriteSerializedFile(description), c.options);
        EXPECT_EQ(opened.opened, c.opens);
        if (c.message != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.message));
            EXPECT_TRUE(capture.Contains(std::string("Failed to read file 'none' ") + kCorrupted));
            // One message gives the reason and the second says that the file could not be read;
            // nothing more may be logged.
            EXPECT_EQ(capture.Count(), 2u);
        }
        else
        {
            EXPECT_EQ(capture.Count(), 0u);
        }
    }
}

TEST_F(SerializedFileTest, TypeTreesAreReportedAndIgnored)
{
    SerializedFileDescription description;
    // Asks the builder for one type tree, which is enough to skip the version check, so the odd
    // string below does not stop the open.
    description.typeTreeCount = 1;
    description.versionString = "anything";   // not checked when the file has type trees
    description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(8, 0) });
    LogCapture capture;
    OpenedFile opened = Open(WriteSerializedFile(description));
    EXPECT_TRUE(opened.opened);
    EXPECT_TRUE(capture.Contains("Serialized file contains typetree's but the target can't use them. Will ignore typetrees."));
}

// An entry's data must lie inside the file: ending exactly at its end is fine, one past fails.
TEST_F(SerializedFileTest, EntryBoundsAgainstTheFileSize)
{
    // The size field lies 8 bytes into the entry. Extra 0 writes back the true size 8, so the data
    // ends exactly at the end of the file; extra 1 claims 9 bytes and reaches one past it.
    for (int extra : {0, 1})
    {
        SCOPED_TRACE(extra);
        SerializedFileDescription description;
        description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(8, 0) });
        Bytes bytes = WriteSerializedFile(description);
        // The object is the last thing in the file; it ends at the file size.
        PutLittle32(bytes, FirstEntryOffset(description.versionString) + 8, 8 + extra);
        LogCapture capture;
        OpenedFile opened = Open(bytes);
        EXPECT_EQ(opened.opened, extra == 0);
        EXPECT_EQ(capture.Contains("because it is corrupted."), extra != 0);
    }
}

// Lookups are binary searches: a table whose path IDs are not strictly ascending is refused as
// corrupted. A repeated path ID used to give two objects of one instance ID, one of them lost.
TEST_F(SerializedFileTest, ObjectTableMustListPathIDsInAscendingOrder)
{
    // The first entry keeps path ID 1, so only the second and third are given.
    struct Case { const char* name; int32_t secondPathID; int32_t thirdPathID; bool opens; };
    const Case cases[] = {
        {"ascending", 2, 3, true},
        {"gaps", 5, 9, true},
        {"second repeats the first", 1, 3, false},
        {"third repeats the second", 2, 2, false},
        {"third below the first", 2, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription description;
        // The builder sorts by path ID, so a wrong order cannot be asked for in the description. A
        // valid table is written first and its path IDs are then overwritten in the bytes.
        for (int32_t pathID : {1, 2, 3})
            description.objects.push_back(ObjectDescription { .pathID = pathID, .classID = kTestAssetClassID, .rawData = Bytes(8, 0) });
        Bytes bytes = WriteSerializedFile(description);
        const size_t entry = FirstEntryOffset(description.versionString);
        // Size of one entry with short path IDs: the second entry starts 20 bytes after the first
        // and the third 40 bytes after it.
        const size_t kEntrySize = 20;
        PutLittle32(bytes, entry + kEntrySize, static_cast<uint32_t>(c.secondPathID));
        PutLittle32(bytes, entry + 2 * kEntrySize, static_cast<uint32_t>(c.thirdPathID));
        LogCapture capture;
        OpenedFile opened = Open(bytes);
        EXPECT_EQ(opened.opened, c.opens);
        EXPECT_EQ(capture.Contains("Failed to read file 'none' because it is corrupted."), !c.opens);
        if (c.opens)
        {
            // The overwritten ID must be found too, not merely accepted: with gaps, path 9 is
            // looked up in the table 1, 5, 9.
            EXPECT_TRUE(opened.file->IsAvailable(c.thirdPathID));
        }
    }
}

TEST_F(SerializedFileTest, SizeMismatchIsReportedAndTheObjectKept)
{
    Sources sources;
    TestAsset* source = sources.Add(5);
    SerializedFileDescription written;
    written.objects.push_back(ObjectDescription { .pathID = 1, .object = source });
    // Serves only as the source of the object's bytes as the builder writes them.
    const Bytes exact = WriteSerializedFile(written);

    // The same object's bytes with four bytes more than the transfer reads.
    SerializedFileDescription padded;
    ObjectDescription raw { .pathID = 1, .classID = kTestAssetClassID };
    {
        // The entry refers into the table of this opened file, so its bytes are copied out before
        // the scope ends.
        OpenedFile opened = Open(exact);
        const ObjectEntry& entry = opened.file->GetObjects()[0];
        // The start and size are used directly as positions in the file's bytes, which works
        // because this file was opened at base 0.
        raw.rawData.assign(exact.begin() + entry.byteStart, exact.begin() + entry.byteStart + entry.byteSize);
    }
    // Kept before the padding is added: it is the number of bytes the transfer really reads, and
    // the message must show it next to size + 4.
    const int size = static_cast<int>(raw.rawData.size());
    raw.rawData.insert(raw.rawData.end(), 4, 0);
    padded.objects.push_back(raw);
    LogCapture capture;
    OpenedFile opened = Open(WriteSerializedFile(padded));
    ASSERT_TRUE(opened.opened);
    auto object = Read(*opened.file, 1);
    ASSERT_NE(object, nullptr);
    // The surplus comes after the fields, so the value is read correctly and the mismatch leads
    // only to a message.
    EXPECT_EQ(object->m_Value, 5);
    EXPECT_TRUE(capture.Contains(FormatString("Mismatched serialization in the builtin class 'TestAsset'. (Read %d bytes but expected %d bytes)", size, size + 4)));
}

TEST_F(SerializedFileTest, BigEndianObjectsKeepDefaultsAndSaySo)
{
    Sources sources;
    SerializedFileDescription description;
    description.bigEndian = true;
    description.objects.push_back(ObjectDescription { .pathID = 1, .object = sources.Add(99) });
    description.objects.push_back(ObjectDescription { .pathID = 2, .object = sources.Add(98) });
    FixtureFolder folder;
    // Written to disk because the expected message contains the path of the file.
    const std::string path = folder.Write("bigendian.assets", WriteSerializedFile(description));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeReadFromFile(path, nullptr, nullptr, nullptr, 7168, 2, 0));
    // Begins after the open, so the count covers just the two reads.
    LogCapture capture;
    auto object = Read(file, 1);
    ASSERT_NE(object, nullptr);
    // The object is created, but its fields are not filled: the value is 0, not the 99 that was
    // written.
    EXPECT_EQ(object->m_Value, 0);
    auto second = Read(file, 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 0);
    // One message for the file, not one per object.
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Contains("The objects of the file '" + path + "' were not read: the file is big-endian"));
}

TEST_F(SerializedFileTest, ReadObjectOfMissingDestroyedAndUnproducibleEntries)
{
    // Path 1 is an ordinary entry, path 2 is marked destroyed in the table, and path 3 has a class
    // that makes no object. Path 4, asked for below, is not in the table at all.
    SerializedFileDescription description;
    description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    description.objects.push_back(ObjectDescription { .pathID = 2, .classID = kTestAssetClassID, .rawData = Bytes(16, 0), .destroyed = 1 });
    description.objects.push_back(ObjectDescription { .pathID = 3, .classID = kUnbuiltTestClassID, .rawData = Bytes(4, 0) });
    OpenedFile opened = Open(WriteSerializedFile(description));
    ASSERT_TRUE(opened.opened);
    LogCapture capture;
    EXPECT_EQ(Read(*opened.file, 4), nullptr);
    EXPECT_EQ(Read(*opened.file, 2), nullptr);
    // Missing and destroyed entries are normal cases and give null without a message; only the
    // class that cannot be produced is logged.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(Read(*opened.file, 3), nullptr);
    EXPECT_TRUE(capture.Contains("Could not produce class with ID " + std::to_string(kUnbuiltTestClassID)));

    dynamic_array<int32_t> loadable;
    opened.file->GetLoadablePathIDs(loadable);
    // The destroyed entry is left out; the unbuilt class is registered (its factory makes
    // nothing), so its entry counts.
    ASSERT_EQ(loadable.size(), 2u);
    EXPECT_EQ(loadable[0], 1);
    EXPECT_EQ(loadable[1], 3);
}

// Marking works on the opened table in memory. Known entries are flagged in place, while an
// unknown path ID gets a new entry of its own.
TEST_F(SerializedFileTest, MarkDestroyed)
{
    SerializedFileDescription description;
    description.objects.push_back(ObjectDescription { .pathID = 2, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    description.objects.push_back(ObjectDescription { .pathID = 8, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    OpenedFile opened = Open(WriteSerializedFile(description));
    SerializedFile& file = *opened.file;
    EXPECT_TRUE(file.IsAvailable(8));
    EXPECT_TRUE(file.MarkDestroyed(8));
    EXPECT_FALSE(file.IsAvailable(8));
    // False means that the path ID was not in the table, not that the call did nothing.
    EXPECT_FALSE(file.MarkDestroyed(5));   // unknown: inserted in order, destroyed
    EXPECT_FALSE(file.IsAvailable(5));
    EXPECT_TRUE(file.HasDestroyedEntries());
    ASSERT_EQ(file.GetObjects().size(), 3u);
    // The new entry has to land between 2 and 8, because lookups search the table by halves and
    // need it sorted.
    EXPECT_EQ(file.GetObjects()[1].pathID, 5);
    // The entry for path 2 must be unaffected by the insertion and by the marks on the others.
    EXPECT_TRUE(file.IsAvailable(2));
}

TEST_F(SerializedFileTest, BuiltinResourcesObjectsAreHidden)
{
    Sources sources;
    SerializedFileDescription description;
    description.objects.push_back(ObjectDescription { .pathID = 1, .object = sources.Add(1) });
    // The option passed to the open decides this: the written file itself says nothing about
    // hiding, yet the object comes out with all four low hide flags set.
    OpenedFile opened = Open(WriteSerializedFile(description), kSerializedFileBuiltinResources);
    auto object = Read(*opened.file, 1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
}

// Counts and strings that would carry the parse past the end of the metadata fail the file, and
// so does a block with no metadata at all: a version 9 block of size 0, or an older file's block
// that holds only its byte-order byte (size 1). The entry offsets below are those of version 9.
TEST_F(SerializedFileTest, MetadataIsNeverReadPastItsEnd)
{
    struct Case { const char* name; uint32_t version; std::function<void(Bytes&, size_t entry)> damage; };
    // Offsets are relative to the first entry. The object count is the 4 bytes before it, and the
    // external count follows the single 20-byte entry. The metadata starts after the 20-byte
    // header, so a size of entry - 20 + 10 ends it ten bytes into that entry, and a size of 3 ends
    // it inside the version string.
    const Case cases[] = {
        {"object count too large", 9, [](Bytes& b, size_t entry) { PutLittle32(b, entry - 4, 0x40000000); }},
        {"external count too large", 9, [](Bytes& b, size_t entry) { PutLittle32(b, entry + 20, 0x7FFFFFFF); }},
        {"metadata cut inside the table", 9, [](Bytes& b, size_t entry) { WriteHeaderField(b, kHeaderMetadataSize, static_cast<uint32_t>(entry - 20 + 10)); }},
        {"metadata cut inside the version string", 9, [](Bytes& b, size_t) { WriteHeaderField(b, kHeaderMetadataSize, 3); }},
        {"v9 empty metadata", 9, [](Bytes& b, size_t) { WriteHeaderField(b, kHeaderMetadataSize, 0); }},
        {"v8 metadata of the byte-order byte alone", 8, [](Bytes& b, size_t) { WriteHeaderField(b, kHeaderMetadataSize, 1); }},
        {"v6 metadata of the byte-order byte alone", 6, [](Bytes& b, size_t) { WriteHeaderField(b, kHeaderMetadataSize, 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription description;
        description.formatVersion = c.version;
        // Exactly one object is needed: with more entries, the external count would no longer be
        // 20 bytes after the first one.
        description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(8, 0) });
        Bytes bytes = WriteSerializedFile(description);
        // The offset is valid for version 9 only; the cases for versions 8 and 6 ignore it and
        // change just the header.
        c.damage(bytes, FirstEntryOffset(description.versionString));
        LogCapture capture;
        OpenedFile opened = Open(bytes);
        EXPECT_FALSE(opened.opened);
        // These files pass the header checks and fail during the parse, so unlike header refusals
        // they are logged.
        EXPECT_TRUE(capture.Contains("Failed to read file 'none' because it is corrupted."));
    }
}
