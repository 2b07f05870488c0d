#pragma once
// Helpers of the serialized-file tests: engine start-up with the TestAsset class, a private
// folder for fixture files, reading a file held in memory blocks, a stepping clock, and the
// position of the object table inside a version-9 file (for tests that damage entries).
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tools/databuilder/SerializedFileBuilder.h"
#include "tools/databuilder/TestAsset.h"

#include "Platform/Linux/Clock.h"
#include "Runtime/Utilities/File.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

inline void InitializeSerializeTests()
{
    static const bool initialized = [] {
        RegisterTestAssetClass();
        InitializeEngineClassesOnce();
        return true;
    }();
    (void)initialized;
}

// A fresh folder under /tmp, removed with its contents at the end.
class FixtureFolder
{
public:
    FixtureFolder()
    {
        char pattern[] = "/tmp/mirel-serialize-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_Path = made != nullptr ? made : "/tmp";
    }
    ~FixtureFolder() { DeletePathRecursive(m_Path); }
    const std::string& Root() const { return m_Path; }
    std::string Path(const std::string& name) const { return m_Path + "/" + name; }
    std::string Write(const std::string& name, const DataBuilder::Bytes& bytes) const
    {
        const std::string path = Path(name);
        WriteBytesToFile(bytes.data(), bytes.size(), path);
        return path;
    }

private:
    std::string m_Path;
};

// A file's bytes in the 102400-byte blocks of a file in memory, optionally after `base` bytes of
// something else.
class MemoryBlocks
{
public:
    static constexpr size_t kBlockSize = 102400;
    explicit MemoryBlocks(const DataBuilder::Bytes& bytes, size_t base = 0)
    {
        m_Size = bytes.size() + base;
        const size_t count = m_Size / kBlockSize + 1;
        m_Storage.assign(count * kBlockSize, 0xCD);
        if (!bytes.empty())
            std::memcpy(m_Storage.data() + base, bytes.data(), bytes.size());
        for (size_t i = 0; i < count; ++i)
            m_Pointers.push_back(m_Storage.data() + i * kBlockSize);
    }
    uint8_t** Blocks() { return m_Pointers.data(); }
    size_t Size() const { return m_Size; }

private:
    std::vector<uint8_t> m_Storage;
    std::vector<uint8_t*> m_Pointers;
    size_t m_Size;
};

// Each reading advances by `step` seconds; sleeps last a few microseconds of real time.
class SteppingClock : public Clock
{
public:
    explicit SteppingClock(double step) : m_Step(step) { m_Previous = SetClock(this); }
    ~SteppingClock() override { SetClock(m_Previous); }
    double GetTimeSinceStartup() override
    {
        double now = m_Now.load();
        while (!m_Now.compare_exchange_weak(now, now + m_Step)) {}
        return now + m_Step;
    }
    void Sleep(long, long) override { std::this_thread::sleep_for(std::chrono::microseconds(50)); }

private:
    double m_Step;
    std::atomic<double> m_Now { 0.0 };
    Clock* m_Previous;
};

// Where the first object entry of a little-endian version-9 file begins.
inline size_t FirstEntryOffset(const std::string& versionString)
{
    return 20 + versionString.size() + 1 + 4 + 4 + 4 + 4;
}

inline void PutLittle32(DataBuilder::Bytes& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

#include "Runtime/Serialize/PersistentManager.h"

// Makes a folder the working (data) folder while it lives.
class WorkingFolderScope
{
public:
    explicit WorkingFolderScope(const std::string& folder) : m_Previous(GetCurrentDirectory()) { SetCurrentDirectory(folder); }
    ~WorkingFolderScope() { SetCurrentDirectory(m_Previous); }

private:
    std::string m_Previous;
};

// A persistent manager over a fixture folder. Every TestAsset still alive at the end (sources
// and loaded objects) is deleted before the manager goes.
class PersistentManagerFixture
{
public:
    PersistentManagerFixture()
    {
        InitializeSerializeTests();
        manager.reset(new PathNamePersistentManager(0, 2));
    }
    ~PersistentManagerFixture()
    {
        manager->IntegrateAllThreadedObjects();
        DeleteAllTestAssets();
        manager.reset();
    }
    static void DeleteAllTestAssets()
    {
        dynamic_array<Object*> objects;
        Object::FindAllDerivedObjects(kTestAssetClassID, &objects, false);
        for (Object* object : objects)
            DeleteObjectImmediate(object);
    }

    FixtureFolder folder;
    std::unique_ptr<PathNamePersistentManager> manager;
};
