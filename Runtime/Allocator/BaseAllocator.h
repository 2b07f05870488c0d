#pragma once
// Root of every allocator behind the memory labels, with the usage counters that the memory
// overview prints. Only the MemoryManager calls allocators directly.
#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // alignment is a power of two, at least 16 (the manager rounds it).
    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, int alignment) { return nullptr; }
    virtual void Deallocate(void* p) = 0;
    virtual bool Contains(const void* p) const = 0;
    // Releases p when this allocator owns it; false (and nothing done) otherwise. Allocators
    // with a lock answer and release under one lock.
    virtual bool TryDeallocate(void* p)
    {
        if (!Contains(p))
            return false;
        Deallocate(p);
        return true;
    }

    virtual size_t GetAllocatedMemorySize() const { return m_AllocatedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetAllocatorSizeTotalUsed() const { return GetAllocatedMemorySize() + GetBookKeepingMemorySize(); }
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.load(std::memory_order_relaxed); }
    // Requested size of a live block.
    virtual size_t GetPtrSize(const void* p) const { return 0; }

    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingBytes.load(std::memory_order_relaxed); }
    virtual int GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }
    int GetAllocatorNumber() const { return m_AllocatorNumber; }
    const char* GetName() const { return m_Name; }

protected:
    // Counter updates. Each allocator has one writer at a time (its own lock, or its owning
    // thread), so plain load/store keeps them cheap; other threads may read them for reports.
    void RegisterAllocation(size_t size, size_t overhead)
    {
        Add(m_AllocatedBytes, size);
        Add(m_BookKeepingBytes, overhead);
        const size_t allocated = m_AllocatedBytes.load(std::memory_order_relaxed);
        if (allocated > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(allocated, std::memory_order_relaxed);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    void UnregisterAllocation(size_t size, size_t overhead)
    {
        Add(m_AllocatedBytes, -size);
        Add(m_BookKeepingBytes, -overhead);
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    void AddBookKeeping(ptrdiff_t bytes) { Add(m_BookKeepingBytes, static_cast<size_t>(bytes)); }
    void SetReservedMemorySize(size_t bytes) { m_ReservedBytes.store(bytes, std::memory_order_relaxed); }

private:
    static void Add(std::atomic<size_t>& counter, size_t delta)
    {
        counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    const char* m_Name;
    int m_AllocatorNumber;
    std::atomic<size_t> m_AllocatedBytes{0};
    std::atomic<size_t> m_ReservedBytes{0};
    std::atomic<size_t> m_BookKeepingBytes{0};
    std::atomic<size_t> m_PeakAllocatedBytes{0};
    std::atomic<int> m_NumAllocations{0};
};
