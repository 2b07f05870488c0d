// Fuzz target: the serialized-file reader (header, metadata, object table, external references,
// and each object's read transfer). The input is a whole file, opened from memory blocks as a
// file inside a streamed container is, once as an ordinary file and once as the built-in
// resources file (whose version string is not checked). Every object it lists is created with
// the real engine classes and read.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/Transfer/LocalIdentifierConverter.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "tools/databuilder/TestAsset.h"

namespace
{
    // References of a damaged file may hold any pair; they become IDs without touching any
    // table, so the reader alone is under test.
    class AnyIdentifiers : public LocalIdentifierConverter
    {
    public:
        int32_t LocalIdentifierToInstanceID(int32_t fileID, int32_t pathID) override
        {
            return static_cast<int32_t>((static_cast<uint32_t>(fileID) ^ static_cast<uint32_t>(pathID)) & ~1u);
        }
        LocalIdentifier InstanceIDToLocalIdentifier(int32_t) override { return LocalIdentifier(); }
    };

    void ReadEveryObject(SerializedFile& file, size_t fileSize)
    {
        const dynamic_array<ObjectEntry>& entries = file.GetObjects();
        for (const ObjectEntry& entry : entries)
        {
            MIREL_FUZZ_CHECK(uint64_t(entry.byteStart) + entry.byteSize <= fileSize,
                             "object %d lies outside the %zu-byte file (start %u, size %u)", entry.pathID, fileSize,
                             entry.byteStart, entry.byteSize);
        }

        dynamic_array<int32_t> pathIDs;
        file.GetLoadablePathIDs(pathIDs);
        for (int32_t pathID : pathIDs)
        {
            Object* object = nullptr;
            file.ReadObject(pathID, 2, kCreateObjectFromNonMainThread, true, object);
            if (object != nullptr)
                DeleteObjectWithLabel(object);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterTestAssetClass();
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    static AnyIdentifiers identifiers;
    SetLocalIdentifierConverter(&identifiers);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t kOptions[] = { 0u, uint32_t(kSerializedFileBuiltinResources) };
    for (uint32_t options : kOptions)
    {
        FuzzMemoryBlocks blocks(data, size);
        SerializedFile file;
        if (file.InitializeReadFromMemory(blocks.Blocks(), blocks.Size(), 0, options))
            ReadEveryObject(file, size);
    }
    return 0;
}
