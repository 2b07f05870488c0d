#pragma once
// Helpers of the web stream and download cache tests: a stream held by one reference, a
// download thread fed from the loopback HTTP server, the main-thread update loop, and a library
// folder (the download cache's root) under a temporary folder.
#include "Platform/Foundation/ApplicationFolders.h"
#include "PlatformDependent/CommonWebPlugin/CachingManager.h"
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"
#include "Runtime/Utilities/File.h"
#include "tests/PlatformDependent/CommonWebPlugin/ContainerPayload.h"
#include "tests/PlatformDependent/CommonWebPlugin/LoopbackHttpServer.h"
#include "tests/Support/TempFolder.h"
#include "tools/containerwriter/ContainerWriter.h"

#include <chrono>
#include <functional>
#include <set>
#include <thread>

// The creator's reference to a stream, released at the end.
class StreamReference
{
public:
    StreamReference(const char* cacheURL, int cacheVersion, uint32_t expectedCrc)
        : m_Stream(new MirelWebStream(cacheURL, cacheVersion, expectedCrc))
    {
        m_Stream->Retain();
    }
    ~StreamReference() { m_Stream->Release(); }
    StreamReference(const StreamReference&) = delete;
    StreamReference& operator=(const StreamReference&) = delete;
    MirelWebStream* operator->() const { return m_Stream; }
    MirelWebStream& operator*() const { return *m_Stream; }

private:
    MirelWebStream* m_Stream;
};

// Runs the main-thread update every millisecond until done() holds or the time runs out.
inline bool UpdateUntil(const std::function<bool()>& done, double seconds = 20.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        UpdateAllWebStreams();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits (without updating) until the worker has processed bytes container bytes.
inline bool WaitForProcessed(MirelWebStream& stream, uint32_t bytes, double seconds = 10.0)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (stream.GetBytesProcessed() < bytes && !stream.HasError())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The download thread: fetches url from the loopback server into the stream.
class Download
{
public:
    Download(MirelWebStream& stream, const std::string& url)
        : m_Thread([&stream, url, this] {
              m_Succeeded = FetchLoopback(url, [&stream](const uint8_t* bytes, size_t length, bool last) { stream.AddData(bytes, length, last); });
          })
    {
    }
    ~Download() { Join(); }
    bool Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Succeeded;
    }

private:
    bool m_Succeeded = false;
    std::thread m_Thread;
};

// The library folder (root of the download cache) in a temporary folder while it lives; the
// caching manager is freed before and after.
class CacheRootScope
{
public:
    CacheRootScope()
    {
        CleanupCachingManager();
        SetApplicationFolder(kLibraryFolder, m_Folder.Path());
    }
    ~CacheRootScope()
    {
        CleanupCachingManager();
        SetApplicationFolder(kLibraryFolder, std::string());
    }
    std::string Root() const { return m_Folder.Path() + "/MirelCache"; }
    std::string Shared() const { return Root() + "/Shared"; }
    std::string Temp() const { return Root() + "/Temp"; }
    const std::string& Library() const { return m_Folder.Path(); }

private:
    TempFolder m_Folder;
};

// Entry names of a folder (not recursive), without the folder part.
inline std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> entries;
    std::set<std::string> names;
    ListDirectoryEntries(folder, entries);
    for (const std::string& entry : entries)
        names.insert(GetLastPathComponent(entry));
    return names;
}

inline Bytes ReadWholeFile(const std::string& path)
{
    std::string text;
    ReadFileToString(path, text);
    return Bytes(text.begin(), text.end());
}
