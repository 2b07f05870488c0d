#pragma once
// Helpers shared by the fuzz targets: a check that stops the run with a message (libFuzzer then
// saves the input), a private folder for inputs that must live in files, and the 102400-byte
// memory blocks that files inside streamed containers arrive in.
#include "Runtime/Utilities/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A property every input must keep. A failure is a finding: libFuzzer reports the abort and
// saves the input that caused it.
#define MIREL_FUZZ_CHECK(condition, ...)                                             \
    do                                                                               \
    {                                                                                \
        if (!(condition))                                                            \
        {                                                                            \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n  ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                       \
            std::fprintf(stderr, "\n");                                              \
            std::abort();                                                            \
        }                                                                            \
    } while (0)

// A folder under /tmp for the whole run, removed when the process exits normally.
inline const std::string& FuzzFolder()
{
    static const std::string* folder = [] {
        char pattern[] = "/tmp/mirel-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        std::string* path = new std::string(made != nullptr ? made : "/tmp");
        if (made != nullptr)
            std::atexit([] { DeletePathRecursive(FuzzFolder()); });
        return path;
    }();
    return *folder;
}

// Bytes laid out in the blocks of a file held in memory, with the rest of the last block filled
// so that a read past the file's end finds bytes that are not zero. The storage is kept from one
// input to the next (fresh pages for every input cost more than the parsing).
class FuzzMemoryBlocks
{
public:
    static constexpr size_t kBlockSize = 102400;
    FuzzMemoryBlocks(const uint8_t* data, size_t size)
        : m_Size(size)
    {
        static std::vector<uint8_t> storage;
        const size_t count = size / kBlockSize + 1;
        if (storage.size() < count * kBlockSize)
            storage.resize(count * kBlockSize);
        if (size != 0)
            std::memcpy(storage.data(), data, size);
        std::memset(storage.data() + size, 0xCD, count * kBlockSize - size);
        for (size_t i = 0; i < count; ++i)
            m_Pointers.push_back(storage.data() + i * kBlockSize);
    }
    uint8_t** Blocks() { return m_Pointers.data(); }
    size_t Size() const { return m_Size; }

private:
    size_t m_Size;
    std::vector<uint8_t*> m_Pointers;
};
