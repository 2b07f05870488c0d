#pragma once
// InstanceIDIndex<Value>: a flat hash table from instance ID to a small value (the persistent
// manager's index of its integration records). Two arrays: a power-of-two array of bucket heads
// (4 bytes each) and the entries (ID, value, next in bucket) in the order they were added, with
// removed entries reused first. No memory per entry: a whole-file load that reserves for its
// object count inserts without allocating.
//
// IDs are handed out in order (a file's reserved range numbers its objects 2 apart) and a load
// inserts them in that order, so neighbouring IDs get neighbouring buckets and the entries are
// appended one after another: a batch writes both arrays front to back instead of missing the
// cache on every insert. The higher bits of the ID are mixed into the bucket so that IDs a
// multiple of the table size apart do not share a bucket.
//
// Memory comes from the memory manager on the label given at construction. Not thread-safe: the
// owner guards it (the integration mutex). Value must be trivially copyable.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

template<class Value>
class InstanceIDIndex
{
    static_assert(std::is_trivially_copyable_v<Value>, "entries are moved with plain copies");

public:
    explicit InstanceIDIndex(MemLabelId label) : m_Label(label) {}
    ~InstanceIDIndex()
    {
        FreeWithLabel(m_Buckets, m_Label);
        FreeWithLabel(m_Entries, m_Label);
    }
    InstanceIDIndex(const InstanceIDIndex&) = delete;
    InstanceIDIndex& operator=(const InstanceIDIndex&) = delete;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }

    // The value of id, or null. The pointer stays valid until the next insert or erase.
    Value* find(int32_t id)
    {
        if (m_Count == 0)
            return nullptr;
        for (uint32_t e = m_Buckets[Bucket(id)]; e != kNone; e = m_Entries[e].next)
            if (m_Entries[e].id == id)
                return &m_Entries[e].value;
        return nullptr;
    }
    bool contains(int32_t id) { return find(id) != nullptr; }

    // The value of id and true when it was added (value-initialised), or the existing value and
    // false. Null and false only when the table could not grow (out of memory).
    std::pair<Value*, bool> try_emplace(int32_t id)
    {
        if (m_BucketCount != 0)
            for (uint32_t e = m_Buckets[Bucket(id)]; e != kNone; e = m_Entries[e].next)
                if (m_Entries[e].id == id)
                    return {&m_Entries[e].value, false};
        if (m_Free == kNone && m_Used == m_EntryCapacity && !Grow(m_Count + 1))
            return {nullptr, false};
        uint32_t e;
        if (m_Free != kNone)
        {
            e = m_Free;
            m_Free = m_Entries[e].next;
        }
        else
        {
            e = static_cast<uint32_t>(m_Used++);
        }
        uint32_t& head = m_Buckets[Bucket(id)];
        m_Entries[e].id = id;
        m_Entries[e].next = head;
        m_Entries[e].value = Value();
        head = e;
        ++m_Count;
        return {&m_Entries[e].value, true};
    }

    // Removes id; false when it is not there.
    bool erase(int32_t id)
    {
        if (m_Count == 0)
            return false;
        for (uint32_t* link = &m_Buckets[Bucket(id)]; *link != kNone; link = &m_Entries[*link].next)
        {
            const uint32_t e = *link;
            if (m_Entries[e].id != id)
                continue;
            *link = m_Entries[e].next;
            m_Entries[e].next = m_Free;
            m_Free = e;
            if (--m_Count == 0)
            {
                // Every bucket is empty again: the next batch appends from the front.
                m_Used = 0;
                m_Free = kNone;
            }
            return true;
        }
        return false;
    }

    // Keeps the memory for the next batch. Empties only the buckets the entries used (removed
    // ones included, which is harmless): the work of the batch, not of the table's size.
    void clear()
    {
        for (size_t i = 0; i < m_Used; ++i)
            m_Buckets[Bucket(m_Entries[i].id)] = kNone;
        m_Used = 0;
        m_Count = 0;
        m_Free = kNone;
    }

    // Room for count entries without growing.
    void reserve(size_t count)
    {
        if (count > m_EntryCapacity)
            Grow(count);
    }

private:
    struct Entry
    {
        int32_t id;
        uint32_t next;   // the next entry of the bucket, or of the free list; kNone at the end
        Value value;
    };
    static constexpr uint32_t kNone = ~uint32_t(0);
    static constexpr size_t kMinimumCapacity = 16;

    size_t Bucket(int32_t id) const
    {
        const uint32_t bits = static_cast<uint32_t>(id);
        const uint32_t high = static_cast<uint32_t>(((static_cast<uint64_t>(bits) >> m_BucketBits) * 0x9E3779B97F4A7C15ull) >> 32);
        return ((bits >> 1) ^ high) & (m_BucketCount - 1);
    }

    // Room for at least count entries, with at least as many buckets (rounded up to a power of
    // two); every entry is linked into its new bucket.
    bool Grow(size_t count)
    {
        size_t capacity = m_EntryCapacity == 0 ? kMinimumCapacity : m_EntryCapacity;
        while (capacity < count)
            capacity *= 2;
        if (capacity >= kNone)
            return false;
        Entry* entries = static_cast<Entry*>(MallocAlignedWithLabel(capacity * sizeof(Entry), 16, m_Label,
                                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        uint32_t* buckets = static_cast<uint32_t*>(MallocAlignedWithLabel(capacity * sizeof(uint32_t), 16, m_Label,
                                                                          kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (entries == nullptr || buckets == nullptr)
        {
            FreeWithLabel(entries, m_Label);
            FreeWithLabel(buckets, m_Label);
            return false;
        }
        // Compacted into the new array in their order (removed entries dropped).
        Entry* old = m_Entries;
        const size_t oldUsed = m_Used;
        uint32_t* oldBuckets = m_Buckets;
        std::vector<bool> removed;
        if (m_Free != kNone)
        {
            removed.assign(oldUsed, false);
            for (uint32_t e = m_Free; e != kNone; e = old[e].next)
                removed[e] = true;
        }
        m_Entries = entries;
        m_Buckets = buckets;
        m_EntryCapacity = capacity;
        m_BucketCount = capacity;
        m_BucketBits = static_cast<unsigned>(__builtin_ctzll(capacity)) + 1;
        for (size_t i = 0; i < m_BucketCount; ++i)
            m_Buckets[i] = kNone;
        m_Used = 0;
        m_Free = kNone;
        for (size_t i = 0; i < oldUsed; ++i)
        {
            if (!removed.empty() && removed[i])
                continue;
            const uint32_t e = static_cast<uint32_t>(m_Used++);
            uint32_t& head = m_Buckets[Bucket(old[i].id)];
            m_Entries[e] = old[i];
            m_Entries[e].next = head;
            head = e;
        }
        FreeWithLabel(old, m_Label);
        FreeWithLabel(oldBuckets, m_Label);
        return true;
    }

    uint32_t* m_Buckets = nullptr;
    size_t m_BucketCount = 0;       // 0 or a power of two, as many as there is room for entries
    unsigned m_BucketBits = 0;      // log2 of the bucket count, plus 1 for the ID's unused low bit
    Entry* m_Entries = nullptr;
    size_t m_EntryCapacity = 0;
    size_t m_Used = 0;              // entries [0, m_Used) were handed out; removed ones are on the free list
    uint32_t m_Free = kNone;
    size_t m_Count = 0;
    MemLabelId m_Label;
};
