// Fuzz target: a container arriving in pieces through the web stream, with its header, level
// table, directory and payload, uncached (memory streams) or cached (the disk-cached streams and
// the download cache, under a private library folder). Input:
//   byte 0: bit 0 cached, bit 1 an expected CRC follows;
//   byte 1: how the container is cut into pieces;
//   [4 bytes big-endian expected CRC when bit 1 is set]
//   the container.
// Between pieces the main thread's update runs, as the player loop does. Checks: levels
// available never pass the level table, listed memory files lie inside the decoded data, and the
// cache never writes outside its folders: after the stream is gone the library folder holds only
// "MirelCache" with "Shared" and "Temp", "Temp" is empty, and "Shared" holds only item folders
// named by 40 hexadecimal digits (and the cache's "__info").
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "PlatformDependent/CommonWebPlugin/CachingManager.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"

#include <mutex>
#include <set>

namespace
{
    const char kFuzzURL[] = "http://fuzz.invalid/bundle.mirel3d";

    size_t WebPieceSize(uint8_t selector, size_t index)
    {
        static const size_t kSizes[] = { 1, 13, 700, 4096, 65536, 131072, 131073, 400000 };
        return kSizes[(selector >> (index % 3 * 3)) & 7];
    }

    std::set<std::string> Names(const std::string& folder)
    {
        std::set<std::string> entries;
        std::set<std::string> names;
        ListDirectoryEntries(folder, entries);
        for (const std::string& entry : entries)
            names.insert(GetLastPathComponent(entry));
        return names;
    }

    bool IsItemFolderName(const std::string& name)
    {
        if (name.size() != 40)
            return false;
        for (char c : name)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        return true;
    }

    void CheckCacheStaysInside()
    {
        const std::string library = FuzzFolder() + "/Library";
        for (const std::string& name : Names(FuzzFolder()))
            MIREL_FUZZ_CHECK(name == "Library", "\"%s\" was written beside the library folder", name.c_str());
        for (const std::string& name : Names(library))
            MIREL_FUZZ_CHECK(name == "MirelCache", "\"%s\" was written into the library folder", name.c_str());
        for (const std::string& name : Names(library + "/MirelCache"))
            MIREL_FUZZ_CHECK(name == "Shared" || name == "Temp", "\"%s\" was written into the cache root", name.c_str());
        const std::set<std::string> temp = Names(library + "/MirelCache/Temp");
        MIREL_FUZZ_CHECK(temp.empty(), "%zu temporary folders were left behind", temp.size());
        for (const std::string& name : Names(library + "/MirelCache/Shared"))
            MIREL_FUZZ_CHECK(name == "__info" || IsItemFolderName(name), "\"%s\" in the cache folder is no item", name.c_str());
        // Items do not pile up from one input to the next.
        DeletePathRecursive(library + "/MirelCache/Shared");
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetApplicationFolder(kLibraryFolder, FuzzFolder() + "/Library");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const bool cached = (data[0] & 1) != 0;
    const bool withCrc = (data[0] & 2) != 0;
    const uint8_t selector = data[1];
    size_t at = 2;
    uint32_t crc = 0;
    if (withCrc)
    {
        if (size < 6)
            return 0;
        crc = (uint32_t(data[2]) << 24) | (uint32_t(data[3]) << 16) | (uint32_t(data[4]) << 8) | uint32_t(data[5]);
        at = 6;
    }

    static int inputs = 0;
    if (++inputs % 256 == 0)
        CleanupCachingManager();   // the cache's item list would grow without end

    MirelWebStream* stream = new MirelWebStream(cached ? kFuzzURL : nullptr, 0, crc);
    stream->Retain();
    for (size_t index = 0; at < size; ++index)
    {
        const size_t piece = std::min(WebPieceSize(selector, index), size - at);
        stream->AddData(data + at, piece, false);
        at += piece;
        UpdateAllWebStreams();
    }
    stream->AddData(nullptr, 0, true);
    stream->StopAndUpdate();

    const WebStreamHeader& header = stream->GetHeader();
    MIREL_FUZZ_CHECK(stream->GetLevelsAvailable() >= 0 && size_t(stream->GetLevelsAvailable()) <= header.levels.size(),
                     "%d levels available of %zu", stream->GetLevelsAvailable(), header.levels.size());
    {
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        FileStream* files = stream->GetFileStream();
        if (files != nullptr && !stream->HasError())
        {
            std::lock_guard<Mutex> filesLock(files->GetMutex());
            const uint32_t decoded = files->GetProcessedSize();
            for (const FileStreamEntry& entry : files->GetFiles())
            {
                MIREL_FUZZ_CHECK(entry.start >= 0 && entry.start <= entry.end, "file \"%s\" has start %d and end %d", entry.name.c_str(), entry.start, entry.end);
                if (entry.blocks == nullptr)
                    continue;
                MIREL_FUZZ_CHECK(uint32_t(entry.end) <= decoded, "file \"%s\" ends at %d, past the %u decoded bytes", entry.name.c_str(), entry.end, decoded);
                uint32_t sum = 0;
                for (int32_t offset = entry.start; offset < entry.end; offset += 997)
                    sum += entry.blocks[offset / kFileStreamBlockSize][offset % kFileStreamBlockSize];
                (void)sum;
            }
        }
    }
    stream->Release();
    if (cached)
        CheckCacheStaysInside();
    return 0;
}
