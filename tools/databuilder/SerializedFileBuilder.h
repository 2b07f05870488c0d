#pragma once
// The data builder: writes serialized asset files from a description that tests (and tools)
// write in code. Object data goes through each class's own write transfer with file-local
// references, so what the player reads is what the engine itself writes.
//
// The description lists the objects (an engine object, or raw bytes for data the transfer must
// never produce), the external files, and the header choices: format version, byte order of the
// metadata, long path IDs, version string and target platform. Objects are written in ascending
// path-ID order, as the reader expects.
#include "Runtime/Serialize/Transfer/LocalIdentifierConverter.h"
#include "Runtime/Serialize/SerializedFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;

namespace DataBuilder
{
    typedef std::vector<uint8_t> Bytes;

    struct ObjectDescription
    {
        int32_t pathID = 0;
        // Written through its TransferWrite; not owned.
        Object* object = nullptr;
        // The class ID in the table; 0 takes the object's class.
        int classID = 0;
        // Used as the object's data when object is null.
        Bytes rawData;
        int32_t typeID = 0;
        int16_t destroyed = 0;
    };

    struct ExternalDescription
    {
        std::string pathName;
        SerializedFileGUID guid;
        int32_t type = 0;
        std::string leadingString;   // format version 6 and later
    };

    struct SerializedFileDescription
    {
        uint32_t formatVersion = kSerializedFileFormatVersion;
        bool bigEndian = false;
        bool longPathIDs = false;
        std::string versionString = kSerializedFileVersionString;
        int32_t targetPlatform = kSerializedFileTargetPlatform;
        uint32_t typeTreeCount = 0;
        std::vector<ExternalDescription> externals;
        std::vector<ObjectDescription> objects;
        // How references to objects outside the description are written: instance ID ->
        // (file ID, path ID). References to described objects become (0, their path ID);
        // anything else is written as (0, 0).
        std::map<int32_t, LocalIdentifier> references;
        // Bytes between the metadata and the first object (version 9), and between objects.
        uint32_t dataAlignment = 16;
    };

    // The file's bytes.
    Bytes WriteSerializedFile(const SerializedFileDescription& description);
    // Writes the file to path; false (logged) when it cannot be written.
    bool WriteSerializedFile(const SerializedFileDescription& description, const std::string& path);

    // Offsets of the header fields, for tests that damage a file on purpose.
    enum HeaderOffset
    {
        kHeaderMetadataSize = 0,
        kHeaderFileSize = 4,
        kHeaderVersion = 8,
        kHeaderDataOffset = 12,
        kHeaderEndianess = 16,
    };
    uint32_t ReadHeaderField(const Bytes& file, HeaderOffset offset);
    void WriteHeaderField(Bytes& file, HeaderOffset offset, uint32_t value);
}
