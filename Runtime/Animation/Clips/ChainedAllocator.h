#pragma once
// A bump allocator over a chain of blocks, for a clip's constant: single allocations are never
// freed or reused (Deallocate does nothing), and everything goes at once in Release or when the
// allocator dies. One per clip, used only by the code that reads or writes that clip.
#include "Runtime/torvane/Memory.h"

#include <cstddef>
#include <cstdint>

namespace torvane
{
namespace memory
{
    class ChainedAllocator : public Allocator
    {
    public:
        // Blocks of blockSize usable bytes unless an allocation or reservation needs more.
        explicit ChainedAllocator(size_t blockSize) : m_BlockSize(blockSize) {}
        ~ChainedAllocator() override { Release(); }
        ChainedAllocator(const ChainedAllocator&) = delete;
        ChainedAllocator& operator=(const ChainedAllocator&) = delete;

        // From the current block when size bytes fit at the alignment, else from a new block of
        // max(block size, size) usable bytes linked after it. Null only when the engine's
        // memory gives nothing.
        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void*) override {}
        // Keeps no statistics.
        void NoteAllocation(size_t, size_t, size_t, const char*, const char*, int) override {}

        // Creates the first block (block size) when the chain is empty.
        void EnsureFirstBlock();
        // Nothing for 0. On an empty chain the first block gets exactly size usable bytes (a
        // clip constant of its stored size fits in one block); otherwise a block of
        // max(block size, size) is appended and becomes current.
        void Reserve(size_t size);
        // Frees every block; the chain is empty again.
        void Release();

        // For tests and statistics: the chain's blocks in order and their usable sizes.
        size_t GetBlockCount() const;
        size_t GetBlockUsableSize(size_t index) const;
        // Whether address lies inside one of the chain's usable areas.
        bool Contains(const void* address) const;

    private:
        // Header of each block; the usable area starts at the header's end rounded up to 16.
        struct Block
        {
            Block* next;
            char* usableStart;
            size_t usableSize;
        };
        Block* NewBlock(size_t usableSize);
        void Append(Block* block);

        Block* m_First = nullptr;
        Block* m_Current = nullptr;
        char* m_Cursor = nullptr;   // next free byte of the current block
        size_t m_BlockSize;
    };
}
}
