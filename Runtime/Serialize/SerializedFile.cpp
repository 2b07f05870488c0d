/*
 * Opens a serialized file from disk or from memory blocks, checks its header and metadata, and
 * then creates and fills objects from it on request. Both initialise calls set up the reader and
 * pass through BeginRead to ReadHeader, which settles the byte order and hands the metadata block
 * to ReadMetadata; that fills the object table and the external references. Lookups by path ID and
 * ReadObject depend on the table staying in ascending path ID order, which ReadMetadata enforces
 * and MarkDestroyed preserves. An instance is opened once, and its tables are meaningful only if
 * that open returned true.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
    // Four 32-bit words, then the byte order byte at offset 16; the last three bytes are not
    // looked at.
    constexpr size_t kHeaderSize = 20;
    constexpr size_t kMemoryBlockSize = 102400;
    constexpr int kScriptComponentClassID = 114;

    // Built by shifts, so the result does not depend on the byte order of the machine: 00 00 10 00
    // gives 4096.
    uint32_t ReadBigEndian32(const uint8_t* bytes)
    {
        return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
    }

    // A string with a line feed is judged only by what follows the first one, which must be
    // exactly "1"; without a line feed the whole string must equal the expected version.
    bool VersionStringMatches(const std::string& version)
    {
        const size_t lineFeed = version.find('\n');
        if (lineFeed != std::string::npos)
            return version.compare(lineFeed + 1, std::string::npos, "1") == 0;
        return version == kSerializedFileVersionString;
    }
}

// Reads the metadata block, swapping multi-byte fields when the file's byte order differs. Every
// read checks what is left of the block first; a read past the end fails the whole block.
struct SerializedFile::MetadataReader
{
    const uint8_t* cursor;
    const uint8_t* end;
    bool swap;
    // Once set it stays set, so a caller may read several fields in a row and test it once
    // afterwards.
    bool failed = false;

    size_t Left() const { return static_cast<size_t>(end - cursor); }

    // Copies size bytes and advances, or fails without moving the cursor. The destination is
    // zeroed on failure, so U32 and U16 return 0 rather than an uninitialised value.
    bool Take(void* destination, size_t size)
    {
        if (failed || Left() < size)
        {
            failed = true;
            std::memset(destination, 0, size);
            return false;
        }
        std::memcpy(destination, cursor, size);
        cursor += size;
        return true;
    }
    uint32_t U32()
    {
        uint32_t value;
        Take(&value, 4);
        return swap ? __builtin_bswap32(value) : value;
    }
    uint16_t U16()
    {
        uint16_t value;
        Take(&value, 2);
        return swap ? __builtin_bswap16(value) : value;
    }
    // A zero-terminated string. One that runs into the end of the block without its zero byte
    // fails the block: the block must hold every field it announces. Nothing is left to search
    // at the end of the block, nor in an empty block (whose pointers are both null).
    std::string String()
    {
        if (failed)
            return std::string();
        if (Left() == 0)
        {
            failed = true;
            return std::string();
        }
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(cursor, 0, Left()));
        if (zero == nullptr)
        {
            // Moving to the end leaves nothing for a later read to pick up from the middle of the
            // unterminated text.
            failed = true;
            cursor = end;
            return std::string();
        }
        std::string text(reinterpret_cast<const char*>(cursor), static_cast<size_t>(zero - cursor));
        cursor = zero + 1;
        return text;
    }
    // A count of records of at least minimumRecordSize bytes each, which must fit in the rest.
    bool Count(uint32_t& count, size_t minimumRecordSize)
    {
        count = U32();
        if (failed)
            return false;
        // The product is taken in 64 bits: 214748365 records of 20 bytes are 4294967300 bytes,
        // which would wrap to 4 in 32 bits and pass. Passing this test also bounds what the caller
        // reserves for the records.
        if (static_cast<uint64_t>(count) * minimumRecordSize > Left())
        {
            failed = true;
            return false;
        }
        return true;
    }
};

SerializedFile::SerializedFile()
    : m_Objects(kMemSerialization)
{
}

SerializedFile::~SerializedFile()
{
    // The resource images and the memory blocks are borrowed, so only the reader is deleted here.
    delete m_Reader;
}

std::string SerializedFile::GetPathName() const
{
    return m_Reader != nullptr ? m_Reader->GetPathName() : std::string();
}

bool SerializedFile::InitializeReadFromFile(const std::string& path, ResourceImage* resG, ResourceImage* res, ResourceImage* resS,
                                            size_t cacheSize, size_t maxCachedBlocks, uint32_t options, uint32_t basePosition)
{
    m_BasePosition = basePosition;
    FileCacherRead* reader = new FileCacherRead(path, cacheSize, maxCachedBlocks);
    // Stored before the open is checked, so that the destructor frees the reader and GetPathName
    // can name the file even when the open fails.
    m_Reader = reader;
    m_ResourceImages[0] = resG;
    m_ResourceImages[1] = res;
    m_ResourceImages[2] = resS;
    if (!reader->IsOpen())
        return Refuse("it could not be opened for reading");
    return BeginRead(options);
}

bool SerializedFile::InitializeReadFromMemory(uint8_t** blocks, size_t totalSize, uint32_t basePosition, uint32_t options)
{
    m_OpenedFromMemory = true;
    m_BasePosition = basePosition;
    // The caller must have split the data into blocks of exactly this size, as the reader is told
    // nothing else about their layout.
    m_Reader = new MemoryCacherReadBlocks(blocks, totalSize, kMemoryBlockSize);
    return BeginRead(options);
}

bool SerializedFile::BeginRead(uint32_t options)
{
    m_Options = options | kSerializedFileOpened;
    // Only a starting value: ReadHeader replaces it with the byte order found in the file once
    // that has been checked.
    m_Endianess = (options & kSerializedFileSwapEndianess) != 0 ? 1 : 0;
    if (m_Reader == nullptr)
        return true;
    return ReadHeader();
}

// Keeps the reason for GetOpenFailure and returns false, so that a check can refuse and leave in
// one statement.
bool SerializedFile::Refuse(std::string failure)
{
    m_OpenFailure = std::move(failure);
    return false;
}

bool SerializedFile::ReadHeader()
{
    // Every refusal before the metadata is parsed is silent: the file counts as absent. The cause
    // is kept for callers that report a file they needed.
    const uint64_t length = m_Reader->GetFileLength();
    if (length == 0 && m_BasePosition == 0)
        return Refuse("it is empty");
    // The length is tested first because the subtraction is unsigned and would wrap for a file
    // under 20 bytes. With 100 bytes, a base position of 80 still leaves room for the header and
    // 81 does not.
    if (length < kHeaderSize || m_BasePosition > length - kHeaderSize)
        return Refuse(FormatString("it is too short to hold a serialized file header (%llu bytes)",
                                   static_cast<unsigned long long>(length > m_BasePosition ? length - m_BasePosition : 0)));
    uint8_t header[kHeaderSize];
    ReadFromCacher(*m_Reader, header, m_BasePosition, kHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header + 0);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint32_t dataOffset = ReadBigEndian32(header + 12);

    if (metadataSize == 0xFFFFFFFFu)
        return Refuse("its header is damaged (metadata size 0xFFFFFFFF)");
    if (version == 1 || version > kSerializedFileFormatVersion)
        return Refuse(FormatString("its format version %u is not supported", version));
    // Added in 64 bits so that a large size cannot wrap past the check. Bytes beyond the announced
    // size are accepted, which lets the serialized file sit inside a larger one: at base 4096 with
    // size 1000, the container needs at least 5096 bytes.
    if (uint64_t(m_BasePosition) + fileSize > length)
        return Refuse(FormatString("it is truncated: its header gives %u bytes, the file has %llu", fileSize,
                                   static_cast<unsigned long long>(length - m_BasePosition)));

    uint64_t metadataStart;
    uint32_t metadataLength;
    uint8_t endianess;
    if (version >= 9)
    {
        if (dataOffset > fileSize)
            return Refuse(FormatString("its header is damaged (data offset %u past the file's %u bytes)", dataOffset, fileSize));
        // The block must lie inside the file, or it would be read from beyond it.
        if (kHeaderSize + uint64_t(metadataSize) > fileSize)
            return Refuse(FormatString("its header is damaged (%u bytes of metadata do not fit in the file's %u bytes)", metadataSize, fileSize));
        endianess = header[16];
        metadataStart = kHeaderSize;
        metadataLength = metadataSize;
    }
    else
    {
        // Both tests protect the subtractions below: a size of 0 would make the metadata length
        // wrap, and one above the file size would make the position wrap.
        if (metadataSize == 0 || metadataSize > fileSize)
            return Refuse(FormatString("its header is damaged (metadata size %u in a file of %u bytes)", metadataSize, fileSize));
        // Before version 9 the metadata is the tail of the file and its first byte is the byte
        // order. With a file size of 1000 and a metadata size of 200, that byte is at 800 and the
        // fields fill the 199 bytes from 801 on.
        const uint64_t endianessPosition = uint64_t(fileSize) - metadataSize;
        ReadFromCacher(*m_Reader, &endianess, m_BasePosition + endianessPosition, 1);
        metadataStart = endianessPosition + 1;
        metadataLength = metadataSize - 1;
        // The header's word is ignored for these versions, so object positions count from the
        // start of the serialized file.
        dataOffset = 0;
    }
    if (endianess > 1)
        return Refuse(FormatString("its header is damaged (byte order %u)", endianess));
    m_Endianess = endianess;

    dynamic_array<uint8_t> metadata(kMemSerialization);
    // A version 9 header may announce 0 bytes of metadata and pass the checks above; the first
    // field read then fails the block.
    metadata.resize_uninitialized(metadataLength);
    ReadFromCacher(*m_Reader, metadata.data(), m_BasePosition + metadataStart, metadataLength);

    MetadataReader reader { metadata.data(), metadata.data() + metadataLength, m_Endianess != 0 };
    // All failures of the metadata end here, including the build target and version mismatches
    // that ReadMetadata has already logged, so those produce two messages.
    if (!ReadMetadata(reader, version, dataOffset, fileSize))
    {
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", m_Reader->GetPathName().c_str()));
        return Refuse("it is corrupted");
    }
    m_OpenFailure.clear();
    return true;
}

// Reads the fields strictly in stream order, with the format version deciding which are present,
// so a field cannot be moved or skipped without shifting those after it. A false return may leave
// entries already added to the tables.
bool SerializedFile::ReadMetadata(MetadataReader& reader, uint32_t version, uint32_t dataOffset, uint32_t fileSize)
{
    // No test is needed right after this: a failure here persists and is caught by the next check
    // of the reader.
    if (version >= 7)
        m_VersionString = reader.String();

    if (version >= 8)
    {
        m_TargetPlatform = static_cast<int32_t>(reader.U32());
        if (reader.failed)
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                                     "Please make sure to build asset bundles using the build target platform that it is used by.\n"
                                     "File's Build target is: %d\n", m_TargetPlatform));
            return false;
        }
    }

    const uint32_t typeTreeCount = reader.U32();
    if (reader.failed)
        return false;
    if (typeTreeCount != 0)
        ErrorString("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.");

    bool longPathIDs = false;
    if (version >= 7)
        longPathIDs = reader.U32() != 0;

    // Path ID of 8 or 4 bytes, then three 32-bit words and two 16-bit ones: 8 + 12 + 4 = 24, or 4
    // + 12 + 4 = 20. Must match the reads in the loop, since Count relies on it.
    const size_t entrySize = longPathIDs ? 24 : 20;
    uint32_t objectCount;
    if (!reader.Count(objectCount, entrySize))
        return false;
    const size_t firstEntry = m_Objects.size();
    m_Objects.reserve(m_Objects.size() + objectCount);
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        ObjectEntry entry;
        if (longPathIDs)
        {
            // Only the low 32 bits are kept: the first word of a little-endian file, the
            // second of a big-endian one.
            uint32_t words[2];
            words[0] = reader.U32();
            words[1] = reader.U32();
            // U32 fixes the bytes inside each word but not the order of the two words. Path ID 5
            // arrives as 0, 5 in a big-endian file and as 5, 0 in a little-endian one.
            entry.pathID = static_cast<int32_t>(m_Endianess != 0 ? words[1] : words[0]);
        }
        else
        {
            entry.pathID = static_cast<int32_t>(reader.U32());
        }
        const uint32_t byteStart = reader.U32();
        const uint32_t byteSize = reader.U32();
        entry.typeID = static_cast<int32_t>(reader.U32());
        entry.classID = static_cast<int16_t>(reader.U16());
        entry.destroyed = static_cast<int16_t>(reader.U16());
        if (reader.failed)
            return false;

        // Worked out in 64 bits so the sums cannot wrap. With a file size of 1000, a data offset
        // of 200 and a byte start of 700, the object starts at 900 and may hold up to 100 bytes.
        // The INT32_MAX limit on the size also keeps the int casts in ReadObject exact.
        const int64_t start = int64_t(byteStart) + dataOffset;
        if (start > INT32_MAX || byteSize > uint32_t(INT32_MAX) || start + int64_t(byteSize) > int64_t(fileSize))
            return false;
        // Every lookup is a binary search over the table, so a file lists each path ID once and
        // in ascending order; a repeated ID would also make two objects of one instance ID.
        if (m_Objects.size() > firstEntry && entry.pathID <= m_Objects.back().pathID)
            return false;
        // Still relative to the base position, which ReadObject adds.
        entry.byteStart = static_cast<uint32_t>(start);
        entry.byteSize = byteSize;
        m_Objects.push_back(entry);
    }

    // The version string matters only when there are objects to read; a nonzero type tree count or
    // the built-in resources option also skips the comparison.
    if (!m_Objects.empty() && typeTreeCount == 0 && (m_Options & kSerializedFileBuiltinResources) == 0 && !VersionStringMatches(m_VersionString))
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: 4.0.0r7. Actual version: %s.",
                                 m_Reader->GetPathName().c_str(), m_VersionString.c_str()));
        return false;
    }

    if (version >= 5)
    {
        // Each record: (version 6) at least the empty leading string, GUID, type and at least
        // the empty path.
        const size_t minimumRecord = (version >= 6 ? 1 : 0) + 16 + 4 + 1;
        uint32_t externalCount;
        if (!reader.Count(externalCount, minimumRecord))
            return false;
        for (uint32_t i = 0; i < externalCount; ++i)
        {
            ExternalReference reference;
            if (version >= 6)
                reader.String();
            for (uint32_t& word : reference.guid.data)
                word = reader.U32();
            reference.type = static_cast<int32_t>(reader.U32());
            reference.pathName = reader.String();
            if (reader.failed)
                return false;
            m_Externals.push_back(std::move(reference));
        }
        // One more string closes the block. Its text is dropped, but it must be present and
        // terminated, or the final return reports failure.
        reader.String();
    }
    else
    {
        // Before version 5 an external is only its path.
        uint32_t externalCount;
        // The smallest record is the lone zero byte of an empty path. The GUID and type of these
        // references keep their zero defaults.
        if (!reader.Count(externalCount, 1))
            return false;
        for (uint32_t i = 0; i < externalCount; ++i)
        {
            ExternalReference reference;
            reference.pathName = reader.String();
            if (reader.failed)
                return false;
            m_Externals.push_back(std::move(reference));
        }
    }
    return !reader.failed;
}

// Tries the hinted entry first and falls back to a binary search. In a table of IDs 1, 2, 5,
// finding 2 at index 1 stores hint 2, so a following request for 5 is answered without a search.
// The returned pointer is into the table, so it must not be held across MarkDestroyed, which may
// shift or reallocate the entries.
const ObjectEntry* SerializedFile::FindEntry(int32_t pathID) const
{
    // Relaxed order is enough because the hint is checked against the table size and the path ID
    // before use; a stale one costs only a search.
    const size_t hint = m_NextEntryHint.load(std::memory_order_relaxed);
    if (hint < m_Objects.size() && m_Objects[hint].pathID == pathID)
    {
        m_NextEntryHint.store(hint + 1, std::memory_order_relaxed);
        return &m_Objects[hint];
    }
    const ObjectEntry* found = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                                                [](const ObjectEntry& entry, int32_t id) { return entry.pathID < id; });
    // The search yields the first entry not below pathID, which may be a different ID or the end
    // of the table. A miss leaves the hint as it was.
    if (found == m_Objects.end() || found->pathID != pathID)
        return nullptr;
    m_NextEntryHint.store(static_cast<size_t>(found - m_Objects.begin()) + 1, std::memory_order_relaxed);
    return found;
}

bool SerializedFile::IsAvailable(int32_t pathID) const
{
    const ObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr && entry->destroyed == 0;
}

int SerializedFile::GetClassIDOfObject(int32_t pathID) const
{
    const ObjectEntry* entry = FindEntry(pathID);
    // Destroyed entries answer too: one that MarkDestroyed inserted gives 0, not -1.
    return entry != nullptr ? entry->classID : -1;
}

bool SerializedFile::MarkDestroyed(int32_t pathID)
{
    // Set even when the path ID was missing, since a destroyed entry is then inserted. Entries
    // that the file itself lists as destroyed do not set it.
    m_HasDestroyedEntries = true;
    ObjectEntry* found = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                                          [](const ObjectEntry& entry, int32_t id) { return entry.pathID < id; });
    if (found != m_Objects.end() && found->pathID == pathID)
    {
        found->destroyed = 1;
        return true;
    }
    // Kept as an index because push_back may reallocate the table and leave the found pointer
    // dangling.
    const size_t index = static_cast<size_t>(found - m_Objects.begin());
    m_Objects.push_back(ObjectEntry());
    // Opens a gap at the sorted position, as appending would break the binary searches. Marking 3
    // in a table of 1, 2, 5 gives index 2: 5 moves to index 3 and 3 takes its place. For an ID
    // above all others the range is empty and the new slot is already right; GetHighestPathID then
    // returns that destroyed ID.
    std::move_backward(m_Objects.begin() + index, m_Objects.end() - 1, m_Objects.end());
    m_Objects[index] = ObjectEntry { pathID, 0, 0, 0, 0, 1 };
    return false;
}

// Appends to pathIDs without clearing it, so a caller can collect from several files.
void SerializedFile::GetLoadablePathIDs(dynamic_array<int32_t>& pathIDs) const
{
    for (const ObjectEntry& entry : m_Objects)
    {
        if (entry.destroyed != 0)
            continue;
        const ClassInfo* info = Object::GetClassInfo(entry.classID);
        if (info != nullptr && info->factory != nullptr)
            pathIDs.push_back(entry.pathID);
    }
}

int SerializedFile::AddExternalReference(const ExternalReference& reference)
{
    m_Externals.push_back(reference);
    // The count after the addition, so the new reference is at the returned value minus one: the
    // first one added returns 1 and is GetExternal(0).
    return static_cast<int>(m_Externals.size());
}

// An object passed in is filled in place, and its class is not compared with the entry's, so the
// caller must pass one of the matching class.
void SerializedFile::ReadObject(int32_t pathID, int32_t instanceID, ObjectCreationMode mode, bool markPersistent, Object*& object)
{
    const ObjectEntry* entry = FindEntry(pathID);
    if (entry == nullptr || entry->destroyed != 0)
        return;

    if (object == nullptr)
    {
        object = CreateObjectOfClass(entry->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorString(FormatString("Could not produce class with ID %d", int(entry->classID)));
            return;
        }
    }
    object->SetIsPersistent(markPersistent);

    if (m_Endianess == 0)
    {
        // The open options and the transfer flags share one word, so a new bit in either set must
        // not collide with the other.
        BinaryReadTransfer transfer(m_Options | kTransferFileLocalReferences | (mode == kCreateObjectFromNonMainThread ? uint32_t(kTransferLoadingThread) : 0u));
        CacheWrapReader& reader = transfer.GetCachedReader();
        // Position in the underlying reader: with a base position of 4096, an entry at 900 starts
        // at 4996.
        const size_t start = size_t(m_BasePosition) + entry->byteStart;
        reader.SetResourceImages(m_ResourceImages[0], m_ResourceImages[1], m_ResourceImages[2]);
        reader.InitRead(*m_Reader, start, entry->byteSize);
        object->TransferRead(transfer);
        const size_t end = reader.EndRead();
        const int bytesRead = static_cast<int>(end - start);
        // A transfer that consumed 44 bytes of a 48-byte entry shows that the class's field list
        // and the file disagree. This is only logged: the object keeps whatever was read, and its
        // neighbours are unaffected because each object starts from its own entry's position.
        if (bytesRead != static_cast<int>(entry->byteSize))
        {
            if (entry->classID == kScriptComponentClassID)
                ErrorString(FormatString("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                                         "Did you #ifdef MIREL_EDITOR a section of your serialized properties in any of your scripts?",
                                         bytesRead, int(entry->byteSize)));
            else
                ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                                         object->GetClassName().c_str(), bytesRead, int(entry->byteSize)));
        }
    }
    else
    {
        // Object data is never byte-swapped, so objects of a big-endian file keep their
        // constructed values. Say so once per file, or the load would look like a success.
        if (!m_ReportedUnreadObjects)
        {
            m_ReportedUnreadObjects = true;
            ErrorStringObject(FormatString("The objects of the file '%s' were not read: the file is big-endian and its object data cannot be read on this platform.",
                                           m_Reader->GetPathName().c_str()), object->GetInstanceID());
        }
    }

    // Applies to objects the caller supplied as well as to those created here, and also when a
    // big-endian file left the data unread.
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object->SetHideFlags(Object::kHideFlagsMask);
}
