#pragma once
// InstanceIDIndex<Value>: a flat hash table from instance ID to a small value (the persistent
// manager's index of its integration records). Open addressing with linear probing over one
// power-of-two array of slots, at most half full; removal shifts the following entries back, so
// there are no tombstones and lookups stay short after many removals. No memory per entry:
// a whole-file load that reserves for its object count inserts without allocating.
//
// Slots come from the memory manager on the label given at construction. Not thread-safe: the
// owner guards it (the integration mutex). Value must be trivially copyable.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

template<class Value>
class InstanceIDIndex
{
    static_assert(std::is_trivially_copyable_v<Value>, "slots are moved with plain copies");

public:
    explicit InstanceIDIndex(MemLabelId label) : m_Label(label) {}
    ~InstanceIDIndex() { FreeWithLabel(m_Slots, m_Label); }
    InstanceIDIndex(const InstanceIDIndex&) = delete;
    InstanceIDIndex& operator=(const InstanceIDIndex&) = delete;

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }

    // The value of id, or null. The pointer stays valid until the next insert or erase.
    Value* find(int32_t id)
    {
        if (m_Count == 0)
            return nullptr;
        for (size_t i = Home(id);; i = (i + 1) & m_Mask)
        {
            Slot& slot = m_Slots[i];
            if (!slot.used)
                return nullptr;
            if (slot.id == id)
                return &slot.value;
        }
    }
    bool contains(int32_t id) { return find(id) != nullptr; }

    // The value of id and true when it was added (value-initialised), or the existing value and
    // false. Null and false only when the table could not grow (out of memory).
    std::pair<Value*, bool> try_emplace(int32_t id)
    {
        if ((m_Count + 1) * 2 > m_Capacity && !Rehash(m_Capacity == 0 ? kMinimumCapacity : m_Capacity * 2))
            return {nullptr, false};
        size_t i = Home(id);
        for (; m_Slots[i].used; i = (i + 1) & m_Mask)
            if (m_Slots[i].id == id)
                return {&m_Slots[i].value, false};
        m_Slots[i].used = true;
        m_Slots[i].id = id;
        m_Slots[i].value = Value();
        ++m_Count;
        return {&m_Slots[i].value, true};
    }

    // Removes id; false when it is not there.
    bool erase(int32_t id)
    {
        if (m_Count == 0)
            return false;
        size_t hole = Home(id);
        for (;; hole = (hole + 1) & m_Mask)
        {
            if (!m_Slots[hole].used)
                return false;
            if (m_Slots[hole].id == id)
                break;
        }
        // Backward shift: an entry further on moves into the hole unless its home lies
        // (cyclically) after the hole and at or before its own slot.
        for (size_t next = (hole + 1) & m_Mask; m_Slots[next].used; next = (next + 1) & m_Mask)
        {
            const size_t home = Home(m_Slots[next].id);
            const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (stays)
                continue;
            m_Slots[hole] = m_Slots[next];
            hole = next;
        }
        m_Slots[hole].used = false;
        --m_Count;
        return true;
    }

    // Keeps the slots for the next batch.
    void clear()
    {
        if (m_Count == 0)
            return;
        for (size_t i = 0; i < m_Capacity; ++i)
            m_Slots[i].used = false;
        m_Count = 0;
    }

    // Room for count entries without growing.
    void reserve(size_t count)
    {
        size_t capacity = m_Capacity == 0 ? kMinimumCapacity : m_Capacity;
        while (capacity < count * 2)
            capacity *= 2;
        if (capacity != m_Capacity)
            Rehash(capacity);
    }

private:
    struct Slot
    {
        int32_t id;
        bool used;
        Value value;
    };
    static constexpr size_t kMinimumCapacity = 16;

    // Fibonacci hashing: the high bits of the product spread consecutive and strided IDs (a
    // reserved range numbers objects 2 apart) over the table.
    size_t Home(int32_t id) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> m_Shift) & m_Mask;
    }

    bool Rehash(size_t capacity)
    {
        Slot* slots = static_cast<Slot*>(MallocAlignedWithLabel(capacity * sizeof(Slot), 16, m_Label,
                                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (slots == nullptr)
            return false;
        for (size_t i = 0; i < capacity; ++i)
            slots[i].used = false;
        Slot* old = m_Slots;
        const size_t oldCapacity = m_Capacity;
        m_Slots = slots;
        m_Capacity = capacity;
        m_Mask = capacity - 1;
        m_Shift = 64 - static_cast<unsigned>(__builtin_ctzll(capacity));
        for (size_t i = 0; i < oldCapacity; ++i)
        {
            if (!old[i].used)
                continue;
            size_t j = Home(old[i].id);
            while (m_Slots[j].used)
                j = (j + 1) & m_Mask;
            m_Slots[j] = old[i];
        }
        FreeWithLabel(old, m_Label);
        return true;
    }

    Slot* m_Slots = nullptr;
    size_t m_Capacity = 0;   // 0 or a power of two
    size_t m_Mask = 0;
    unsigned m_Shift = 64;
    size_t m_Count = 0;
    MemLabelId m_Label;
};
