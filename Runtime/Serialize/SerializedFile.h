#pragma once
// SerializedFile: one serialized asset file ("mainData", "level%d", "sharedassets%d.assets", the
// built-in resources file, or a file inside a streamed container), opened for reading.
//
// Layout: a 20-byte big-endian header (metadata size, file size, format version, data offset,
// endianness byte), a metadata block (version string, target platform, object table, external
// references) in the byte order the endianness byte names, and the objects' data, which the
// objects' own read transfers consume. Every check of the header and the metadata is made
// against what is left of the block: files may come from downloads.
//
// Thread: no lock of its own. The persistent manager owns every SerializedFile and calls it
// with its main mutex held, from the main thread or the loading thread.
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

class CacheReaderBase;
class Object;
class ResourceImage;

// Options of an open (bits of the options word).
enum SerializedFileOptions : uint32_t
{
    kSerializedFileOpened = 0x100,             // always set by the open
    kSerializedFileSwapEndianess = 0x200,      // seeds the byte order before the header is read
    kSerializedFileBuiltinResources = 0x1000000, // version not checked; objects get all hide flags
};

// The only target platform this player accepts.
constexpr int32_t kSerializedFileTargetPlatform = 9;
// The highest format version this player reads.
constexpr uint32_t kSerializedFileFormatVersion = 9;
// The version string files of this player carry.
constexpr const char* kSerializedFileVersionString = "4.0.0r7";

struct SerializedFileGUID
{
    uint32_t data[4] = {0, 0, 0, 0};
};

struct ExternalReference
{
    std::string pathName;
    int32_t type = 0;
    SerializedFileGUID guid;
};

struct ObjectEntry
{
    int32_t pathID;
    uint32_t byteStart;   // data offset already added
    uint32_t byteSize;
    int32_t typeID;
    int16_t classID;
    int16_t destroyed;
};

class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens path through a FileCacherRead of cacheSize-byte blocks. The resource images are
    // borrowed. True on success.
    bool InitializeReadFromFile(const std::string& path, ResourceImage* resG, ResourceImage* res, ResourceImage* resS,
                                size_t cacheSize, size_t maxCachedBlocks, uint32_t options, uint32_t basePosition = 0);
    // Opens totalSize bytes held in 102400-byte blocks (borrowed).
    bool InitializeReadFromMemory(uint8_t** blocks, size_t totalSize, uint32_t basePosition, uint32_t options);

    // Creates (when object is null) and reads the object of pathID. Nothing for a missing or
    // destroyed path ID; object stays null when its class cannot be created.
    void ReadObject(int32_t pathID, int32_t instanceID, ObjectCreationMode mode, bool markPersistent, Object*& object);

    bool IsAvailable(int32_t pathID) const;
    // Class ID of an entry; ask only after IsAvailable.
    int GetClassIDOfObject(int32_t pathID) const;
    // True when the entry existed; a missing path ID is inserted as a destroyed entry.
    bool MarkDestroyed(int32_t pathID);
    // In table order: every entry that is not destroyed and whose class has a factory.
    void GetLoadablePathIDs(dynamic_array<int32_t>& pathIDs) const;
    int32_t GetHighestPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }

    // Appends a reference; returns the new external count.
    int AddExternalReference(const ExternalReference& reference);
    size_t GetExternalCount() const { return m_Externals.size(); }
    const ExternalReference& GetExternal(size_t index) const { return m_Externals[index]; }

    const dynamic_array<ObjectEntry>& GetObjects() const { return m_Objects; }
    bool IsBigEndian() const { return m_Endianess != 0; }
    bool IsOpenedFromMemory() const { return m_OpenedFromMemory; }
    bool IsDirty() const { return false; }
    bool HasDestroyedEntries() const { return m_HasDestroyedEntries; }
    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    const std::string& GetVersionString() const { return m_VersionString; }
    // The cacher's path name ("none" for files in memory), as messages name the file.
    std::string GetPathName() const;
    // Why the open failed ("it is empty", "it is truncated: ..."), for callers that report a file
    // they needed; empty after a successful open. Header refusals log nothing themselves.
    const std::string& GetOpenFailure() const { return m_OpenFailure; }

private:
    struct MetadataReader;

    bool BeginRead(uint32_t options);
    bool ReadHeader();
    bool Refuse(std::string failure);
    bool ReadMetadata(MetadataReader& reader, uint32_t formatVersion, uint32_t dataOffset, uint32_t fileSize);
    const ObjectEntry* FindEntry(int32_t pathID) const;

    uint32_t m_BasePosition = 0;
    dynamic_array<ObjectEntry> m_Objects;
    // Index after the entry FindEntry found last: a whole-file load asks for the entries in table
    // order, so the next one is usually there. Only a hint (any thread may ask).
    mutable std::atomic<size_t> m_NextEntryHint{0};
    // Entries never move while the list grows: std::deque keeps blocks.
    std::deque<ExternalReference> m_Externals;
    uint8_t m_Endianess = 0;       // 0 native, 1 swapped
    bool m_ReportedUnreadObjects = false;   // a big-endian file's objects were said to be unread
    bool m_HasDestroyedEntries = false;
    bool m_OpenedFromMemory = false;
    uint32_t m_Options = 0;
    int32_t m_TargetPlatform = -2;
    std::string m_VersionString;
    std::string m_OpenFailure;
    CacheReaderBase* m_Reader = nullptr;   // owned
    ResourceImage* m_ResourceImages[3] = {nullptr, nullptr, nullptr};   // borrowed
};
