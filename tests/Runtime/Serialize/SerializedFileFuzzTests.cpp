// A bounded mutation loop over files written by the data builder: every damaged file must open
// or fail cleanly, and every object it lists must read without a crash, a hang or a sanitizer
// report. Fixed seeds keep runs reproducible.
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/Serialize/SerializedFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace DataBuilder;

namespace
{
    // Builds one intact file per shape. The shapes mix format versions, byte orders and path ID
    // widths, so that mutations reach different branches of the parser.
    std::vector<Bytes> Seeds()
    {
        std::vector<Bytes> seeds;
        struct Shape { uint32_t version; bool bigEndian; bool longPathIDs; };
        const Shape shapes[] = {{9, false, false}, {9, false, true}, {9, true, true}, {8, false, false}, {6, false, false}, {5, true, false}, {2, false, false}};
        for (const Shape& shape : shapes)
        {
            SerializedFileDescription description;
            description.formatVersion = shape.version;
            description.bigEndian = shape.bigEndian;
            description.longPathIDs = shape.longPathIDs;
            description.externals.push_back(ExternalDescription { .pathName = "sharedassets0.assets", .type = 2 });
            description.externals.push_back(ExternalDescription { .pathName = "library/mirel default resources" });
            std::vector<TestAsset*> assets;
            for (int i = 1; i <= 4; ++i)
            {
                // Assets 1 to 4 get path IDs 3, 6, 9 and 12 and hold 3, 6, 9 and 12 numbers. The
                // gaps leave unused path IDs between the entries, and the arrays differ in length.
                TestAsset* asset = NewTestAsset(i);
                asset->SetName("asset");
                for (int n = 0; n < i * 3; ++n)
                    asset->m_Numbers.push_back(n);
                // From the second asset on, each refers to the one before it, so the seeds also
                // contain references within the file.
                if (!assets.empty())
                    asset->m_Other = PPtr<Object>(assets.back());
                assets.push_back(asset);
                description.objects.push_back(ObjectDescription { .pathID = i * 3, .object = asset });
            }
            seeds.push_back(WriteSerializedFile(description));
            // The description holds bare pointers to the assets, so they can go only after the
            // file has been written.
            for (TestAsset* asset : assets)
                DeleteObjectWithLabel(asset);
        }
        return seeds;
    }

    // References of damaged files may hold any pair; they become IDs without arithmetic.
    class AnyIdentifiers : public LocalIdentifierConverter
    {
    public:
        // Installs itself for its own lifetime; the destructor puts the previous converter back,
        // so scopes of this kind must end in reverse order.
        AnyIdentifiers() : m_Previous(GetLocalIdentifierConverter()) { SetLocalIdentifierConverter(this); }
        ~AnyIdentifiers() override { SetLocalIdentifierConverter(m_Previous); }
        // The casts to unsigned keep the XOR on plain bit patterns, and a result exists for any
        // pair: (0, 5) gives 5 and (-1, 0) gives -1.
        int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID) override { return static_cast<int32_t>(static_cast<uint32_t>(fileID) ^ static_cast<uint32_t>(pathID)); }
        LocalIdentifier InstanceIDToLocalIdentifier(int32_t) override { return LocalIdentifier(); }

    private:
        LocalIdentifierConverter* m_Previous;
    };

    // Applies one to four random changes in place. Later changes work on the result of earlier
    // ones, so a file can be both shortened and altered.
    void Mutate(Bytes& bytes, std::mt19937& random)
    {
        static const uint32_t kInteresting[] = {0, 1, 2, 9, 10, 0x7F, 0x80, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
        const int steps = 1 + static_cast<int>(random() % 4);
        // A cut at position 0 empties the file; the loop must stop then, because the position is
        // taken modulo the size.
        for (int s = 0; s < steps && !bytes.empty(); ++s)
        {
            const size_t at = random() % bytes.size();
            switch (random() % 6)
            {
            case 0:
                bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8));
                break;
            case 1:
                bytes[at] = static_cast<uint8_t>(random());
                break;
            case 2:
            {
                // An interesting 32-bit value, either byte order, mostly inside the header and
                // metadata where the counts and sizes are.
                const size_t where = random() % 2 ? at : random() % std::min<size_t>(bytes.size(), 160);
                uint32_t value = kInteresting[random() % (sizeof(kInteresting) / sizeof(kInteresting[0]))];
                // Without the swap the loop below stores the low byte first, so 0x7FFF lands as FF
                // 7F 00 00; swapped, it lands as 00 00 7F FF.
                if (random() % 2)
                    value = __builtin_bswap32(value);
                // A value placed near the end is cut off there, so the file does not grow.
                for (size_t i = 0; i < 4 && where + i < bytes.size(); ++i)
                    bytes[where + i] = static_cast<uint8_t>(value >> (8 * i));
                break;
            }
            case 3:
                // The position is below the size, so this step shortens the file by at least one
                // byte.
                bytes.resize(at);
                break;
            case 4:
                // One extra byte shifts the rest of the file, so sizes and offsets stored before
                // it no longer match the data.
                bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(random()));
                break;
            default:
            {
                // A header field set to a size near the real ones.
                const HeaderOffset fields[] = {kHeaderMetadataSize, kHeaderFileSize, kHeaderDataOffset};
                const HeaderOffset field = fields[random() % 3];
                // The random term runs from 0 to 8, so the field moves by -4 to +4; such near
                // misses test the exact limits.
                WriteHeaderField(bytes, field, ReadHeaderField(bytes, field) + static_cast<uint32_t>(random() % 9) - 4);
                break;
            }
            }
        }
    }
}

TEST(SerializedFileFuzzTest, MutatedFilesOpenOrFailCleanly)
{
    InitializeSerializeTests();
    const std::vector<Bytes> seeds = Seeds();
    // Must be in place before any object is read, since reading a reference asks the current
    // converter for an ID.
    AnyIdentifiers identifiers;
    LogCapture capture;
    std::mt19937 random(20240611);
    int opened = 0;
    int objectsRead = 0;
    const int kIterations = 4000;
    for (int iteration = 0; iteration < kIterations; ++iteration)
    {
        // Each round damages a new copy of a seed, so damage does not build up from round to
        // round.
        Bytes bytes = seeds[static_cast<size_t>(iteration) % seeds.size()];
        Mutate(bytes, random);
        // Declared before the file, so the file is destroyed first and its memory outlives it.
        MemoryBlocks blocks(bytes);
        SerializedFile file;
        const uint32_t options = iteration % 7 == 0 ? uint32_t(kSerializedFileBuiltinResources) : 0u;
        if (!file.InitializeReadFromMemory(blocks.Blocks(), blocks.Size(), 0, options))
            continue;
        ++opened;
        dynamic_array<int32_t> pathIDs;
        file.GetLoadablePathIDs(pathIDs);
        for (int32_t pathID : pathIDs)
        {
            Object* object = nullptr;
            // All objects use instance ID 2, which works because each is deleted before the next
            // is read. The pointer stays null when nothing was made.
            file.ReadObject(pathID, 2, kCreateObjectFromNonMainThread, true, object);
            if (object != nullptr)
                ++objectsRead;
            DeleteObjectWithLabel(object);
        }
        capture.Clear();
    }
    // The loop must have exercised both outcomes.
    EXPECT_GT(opened, kIterations / 20);
    // With 4000 rounds, more than 200 files must open and at least one must be refused. Otherwise
    // the mutations are too harsh or too weak to test both paths.
    EXPECT_LT(opened, kIterations);
    EXPECT_GT(objectsRead, 0);
}
