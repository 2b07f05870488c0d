#pragma once
// The animation library's allocator on the engine's labelled memory. Each block is taken with
// room for a pointer-wide word just before the address handed out, which holds the start of the
// block taken, so that Deallocate can give it back.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/torvane/Memory.h"

#include <cstdint>

class MirelTorvaneAllocator : public torvane::memory::Allocator
{
public:
    explicit MirelTorvaneAllocator(MemLabelId label) : m_Label(label) {}

    // size + alignment + a word - 1 bytes on the label; the result is the block start plus a
    // word, rounded up to the alignment. Null when the memory manager gives nothing.
    void* Allocate(size_t size, size_t alignment) override;
    // Gives back the block start stored before block; nothing for null.
    void Deallocate(void* block) override;
    // Statistics only: adds bytes to the process-wide total (AllocatedByteTotal).
    void NoteAllocation(size_t bytes, size_t count, size_t alignment, const char* typeName, const char* file, int line) override;

    MemLabelId GetLabel() const { return m_Label; }
    // Bytes announced through NoteAllocation by every adapter of the process.
    static uint64_t AllocatedByteTotal();

private:
    MemLabelId m_Label;
};
