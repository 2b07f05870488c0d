#pragma once
// LazyObjectReference<T>: one pointer-sized word that holds either a pointer to T (bit 0 clear)
// or, after a read transfer, an unresolved instance ID with bit 0 set (instance IDs are even).
// 0 and 1 both mean null. The first access resolves the ID in place, so later accesses cost one
// bit test. Main thread (resolving may load through the persistent manager).
#include "Runtime/BaseClasses/Object.h"

#include <cstdint>

template<class T>
class LazyObjectReference
{
public:
    LazyObjectReference() : m_Word(0) {}

    void SetObject(T* object) { m_Word = reinterpret_cast<uintptr_t>(object); }
    // Stores an unresolved instance ID.
    void SetInstanceID(int32_t instanceID) { m_Word = static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1u; }

    bool IsResolved() const { return (m_Word & 1u) == 0; }
    uintptr_t GetWord() const { return m_Word; }

    T* Get()
    {
        if (m_Word & 1u)
            Resolve();
        return reinterpret_cast<T*>(m_Word);
    }
    T* operator->() { return Get(); }
    operator T*() { return Get(); }

    // The referenced instance ID without resolving; 0 for null.
    int32_t GetInstanceID() const
    {
        if (m_Word & 1u)
            return m_Word < 2 ? 0 : static_cast<int32_t>(static_cast<intptr_t>(m_Word & ~uintptr_t(1)));
        const T* object = reinterpret_cast<const T*>(m_Word);
        return object != nullptr ? object->GetInstanceID() : 0;
    }

    // Replaces an unresolved ID by the object (looked up, else loaded) or by null. An object
    // that is not a T is refused (logged against contextInstanceID, the object itself when 0)
    // and resolves to null.
    void Resolve(int32_t contextInstanceID = 0)
    {
        if (m_Word < 2)
        {
            m_Word = 0;
            return;
        }
        if ((m_Word & 1u) == 0)
            return;   // already a pointer
        const int32_t instanceID = static_cast<int32_t>(static_cast<intptr_t>(m_Word & ~uintptr_t(1)));
        T* object = CheckedObjectCast<T>(InstanceIDToObject(instanceID), contextInstanceID);
        m_Word = reinterpret_cast<uintptr_t>(object);
    }

private:
    uintptr_t m_Word;
};
