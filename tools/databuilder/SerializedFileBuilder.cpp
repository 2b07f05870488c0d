/*
 * Turns a description into the bytes of a serialized file and can patch header fields of the
 * result. Objects are sorted by path ID and serialized first, since the metadata table needs their
 * sizes and starts; then the metadata is built, and last the file is laid out and its header
 * filled in. From version 9 the order is header, metadata, data; before that it is header, data,
 * metadata. While objects are serialized, a converter installed as the current one turns their
 * references into file and path IDs.
 */
#include "tools/databuilder/SerializedFileBuilder.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace DataBuilder
{
    namespace
    {
        // Metadata in the file's byte order.
        class MetadataWriter
        {
        public:
            explicit MetadataWriter(bool bigEndian) : m_BigEndian(bigEndian) {}

            void U32(uint32_t value)
            {
                // The swap assumes a little-endian host. The value 9 is stored as 09 00 00 00, or
                // as 00 00 00 09 when bigEndian is set.
                if (m_BigEndian)
                    value = __builtin_bswap32(value);
                Raw(&value, 4);
            }
            void U16(uint16_t value)
            {
                if (m_BigEndian)
                    value = __builtin_bswap16(value);
                Raw(&value, 2);
            }
            // The extra byte is the terminating zero, so an empty text still takes one byte.
            void String(const std::string& text) { Raw(text.c_str(), text.size() + 1); }
            void Raw(const void* bytes, size_t size)
            {
                const uint8_t* b = static_cast<const uint8_t*>(bytes);
                m_Bytes.insert(m_Bytes.end(), b, b + size);
            }
            const Bytes& Get() const { return m_Bytes; }

        private:
            bool m_BigEndian;
            Bytes m_Bytes;
        };

        // References of the file being written: described objects are (0, path ID).
        class BuilderIdentifiers : public LocalIdentifierConverter
        {
        public:
            // Installs itself as the current converter for as long as it lives and remembers the
            // one before, so it must be destroyed before anything else relies on that converter.
            explicit BuilderIdentifiers(const SerializedFileDescription& description) : m_Previous(GetLocalIdentifierConverter())
            {
                m_Identifiers = description.references;
                // Described objects are entered after the references, so an object present in both
                // is written as (0, its path ID).
                for (const ObjectDescription& object : description.objects)
                    if (object.object != nullptr)
                        m_Identifiers[object.object->GetInstanceID()] = LocalIdentifier { 0, object.pathID };
                SetLocalIdentifierConverter(this);
            }
            ~BuilderIdentifiers() override { SetLocalIdentifierConverter(m_Previous); }

            // Only writing is served here; the reverse lookup gives 0 for every input.
            int32_t LocalIdentifierToInstanceID(int32_t, int32_t) override { return 0; }
            LocalIdentifier InstanceIDToLocalIdentifier(int32_t instanceID) override
            {
                auto found = m_Identifiers.find(instanceID);
                return found != m_Identifiers.end() ? found->second : LocalIdentifier();
            }

        private:
            LocalIdentifierConverter* m_Previous;
            std::map<int32_t, LocalIdentifier> m_Identifiers;
        };

        // Raw bytes are used unchanged when there is no object. Otherwise the object's own
        // transfer writes into a memory stream, and a BuilderIdentifiers must be alive at that
        // point for its references to come out right.
        Bytes ObjectData(const ObjectDescription& object)
        {
            if (object.object == nullptr)
                return object.rawData;
            dynamic_array<uint8_t> stream(kMemSerialization);
            MemoryCacheWriter cacher(stream);
            BinaryWriteTransfer transfer(kTransferFileLocalReferences);
            transfer.GetCachedWriter().InitWrite(cacher);
            object.object->TransferWrite(transfer);
            // Finishes the cached writer before the stream is copied, so that no buffered bytes
            // are left behind.
            transfer.GetCachedWriter().CompleteWriting();
            return Bytes(stream.begin(), stream.end());
        }

        void PutBigEndian32(uint8_t* at, uint32_t value)
        {
            at[0] = uint8_t(value >> 24);
            at[1] = uint8_t(value >> 16);
            at[2] = uint8_t(value >> 8);
            at[3] = uint8_t(value);
        }

        // Rounds up to a multiple of the alignment: 45 with 16 gives 60 / 16 = 3, times 16 = 48.
        // An alignment of 0 or 1 leaves the value alone, which also avoids dividing by zero.
        size_t AlignUp(size_t value, size_t alignment)
        {
            return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
        }
    }

    Bytes WriteSerializedFile(const SerializedFileDescription& description)
    {
        const uint32_t version = description.formatVersion;

        // Pointers into the description are sorted, so the caller's list keeps its order and no
        // object data is copied.
        std::vector<const ObjectDescription*> objects;
        for (const ObjectDescription& object : description.objects)
            objects.push_back(&object);
        // The stable sort keeps objects with equal path IDs in the order of the description;
        // duplicates are not rejected.
        std::stable_sort(objects.begin(), objects.end(), [](const ObjectDescription* a, const ObjectDescription* b) { return a->pathID < b->pathID; });

        // Object data first: its placement is relative to the data offset (version 9) or the
        // file's start (older versions, whose data follows the 20-byte header).
        std::vector<Bytes> data;
        {
            // The block limits the converter to the transfers; the previous one is back before the
            // metadata is built.
            BuilderIdentifiers identifiers(description);
            for (const ObjectDescription* object : objects)
                data.push_back(ObjectData(*object));
        }
        std::vector<uint32_t> starts;
        size_t dataSize = 0;
        const size_t firstStart = version >= 9 ? 0 : 20;
        for (const Bytes& bytes : data)
        {
            // Padding goes before an object and not after the last one. Sizes 5 and 10 with
            // alignment 16 give starts 0 and 16 and a data size of 26; before version 9 the same
            // starts are stored as 20 and 36.
            dataSize = AlignUp(dataSize, description.dataAlignment);
            starts.push_back(static_cast<uint32_t>(firstStart + dataSize));
            dataSize += bytes.size();
        }

        MetadataWriter metadata(description.bigEndian);
        // Older versions carry the byte order as the first metadata byte; from version 9 it sits
        // in the header at byte 16 instead.
        if (version < 9)
            metadata.Raw(description.bigEndian ? "\1" : "\0", 1);
        if (version >= 7)
            metadata.String(description.versionString);
        if (version >= 8)
            metadata.U32(static_cast<uint32_t>(description.targetPlatform));
        metadata.U32(description.typeTreeCount);
        if (version >= 7)
            metadata.U32(description.longPathIDs ? 1 : 0);
        metadata.U32(static_cast<uint32_t>(objects.size()));
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const ObjectDescription& object = *objects[i];
            if (version >= 7 && description.longPathIDs)
            {
                // 8 bytes in the file's order; the high half is the sign extension.
                const uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(object.pathID));
                // The half order has to be chosen here because U32 swaps only within four bytes.
                // Path ID 5 becomes the words 5, 0 in little-endian order and 0, 5 in big-endian
                // order.
                if (description.bigEndian)
                {
                    metadata.U32(uint32_t(wide >> 32));
                    metadata.U32(uint32_t(wide));
                }
                else
                {
                    metadata.U32(uint32_t(wide));
                    metadata.U32(uint32_t(wide >> 32));
                }
            }
            else
            {
                metadata.U32(static_cast<uint32_t>(object.pathID));
            }
            metadata.U32(starts[i]);
            metadata.U32(static_cast<uint32_t>(data[i].size()));
            metadata.U32(static_cast<uint32_t>(object.typeID));
            // A class ID given in the description wins over the object's real one, which lets a
            // test store a mismatch. Raw data without a class ID gets 0.
            const int classID = object.classID != 0 ? object.classID : (object.object != nullptr ? object.object->GetClassID() : 0);
            metadata.U16(static_cast<uint16_t>(classID));
            metadata.U16(static_cast<uint16_t>(object.destroyed));
        }
        metadata.U32(static_cast<uint32_t>(description.externals.size()));
        for (const ExternalDescription& external : description.externals)
        {
            // The fields of an external grow with the version: below 5 just the path name, at 5
            // the GUID and type before it, from 6 the leading string ahead of those.
            if (version >= 6)
                metadata.String(external.leadingString);
            if (version >= 5)
            {
                for (uint32_t word : external.guid.data)
                    metadata.U32(word);
                metadata.U32(static_cast<uint32_t>(external.type));
            }
            metadata.String(external.pathName);
        }
        if (version >= 5)
            metadata.String(std::string());

        const Bytes& meta = metadata.Get();
        Bytes file;
        uint32_t dataOffset = 0;
        if (version >= 9)
        {
            // The data offset is counted from the start of the file. With 100 bytes of metadata
            // and alignment 16, 120 is rounded up to 128.
            dataOffset = static_cast<uint32_t>(AlignUp(20 + meta.size(), description.dataAlignment));
            // Zero filling supplies the header's unused bytes and the gaps before aligned objects,
            // so only real content is copied in.
            file.resize(dataOffset + dataSize, 0);
            std::memcpy(file.data() + 20, meta.data(), meta.size());
            file[16] = description.bigEndian ? 1 : 0;
            // Empty data is skipped because the pointer of an empty vector may be null, which
            // memcpy does not allow even for zero bytes.
            for (size_t i = 0; i < data.size(); ++i)
                if (!data[i].empty())
                    std::memcpy(file.data() + dataOffset + starts[i], data[i].data(), data[i].size());
        }
        else
        {
            // The starts already include the 20 header bytes in this layout, so they index the
            // file directly, and dataOffset stays 0.
            file.resize(20 + dataSize, 0);
            for (size_t i = 0; i < data.size(); ++i)
                if (!data[i].empty())
                    std::memcpy(file.data() + starts[i], data[i].data(), data[i].size());
            file.insert(file.end(), meta.begin(), meta.end());
        }
        // Header numbers are big-endian whatever bigEndian says, as that choice covers the
        // metadata alone. They are set last because the file size is known only once the metadata
        // is in place; the metadata size leaves out the header and the padding.
        PutBigEndian32(file.data() + kHeaderMetadataSize, static_cast<uint32_t>(meta.size()));
        PutBigEndian32(file.data() + kHeaderFileSize, static_cast<uint32_t>(file.size()));
        PutBigEndian32(file.data() + kHeaderVersion, version);
        PutBigEndian32(file.data() + kHeaderDataOffset, dataOffset);
        return file;
    }

    bool WriteSerializedFile(const SerializedFileDescription& description, const std::string& path)
    {
        const Bytes bytes = WriteSerializedFile(description);
        if (!WriteBytesToFile(bytes.data(), bytes.size(), path))
        {
            ErrorString("Could not write serialized file " + path);
            return false;
        }
        return true;
    }

    // A file too short for the field reads as 0, which cannot be told apart from a stored 0.
    uint32_t ReadHeaderField(const Bytes& file, HeaderOffset offset)
    {
        // The byte order is a single byte, while the other fields are four bytes wide.
        if (offset == kHeaderEndianess)
            return file.size() > 16 ? file[16] : 0;
        if (file.size() < size_t(offset) + 4)
            return 0;
        const uint8_t* at = file.data() + offset;
        // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does
        // not run into a sign bit.
        return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
    }

    // Changes bytes in place and never grows the file; if the field does not fit, nothing is
    // written and the caller is not told.
    void WriteHeaderField(Bytes& file, HeaderOffset offset, uint32_t value)
    {
        if (offset == kHeaderEndianess)
        {
            // Just the low byte is kept, so 0x102 is stored as 2.
            if (file.size() > 16)
                file[16] = static_cast<uint8_t>(value);
            return;
        }
        if (file.size() >= size_t(offset) + 4)
            PutBigEndian32(file.data() + offset, value);
    }
}
