#pragma once
// PPtr<T>: a typed reference to an engine object, held as its instance ID. Dereferencing looks
// the ID up in the instance-ID map and loads the object through the persistent manager when it
// is not in memory; an object that is not a T is refused (logged) and reads as null.
#include "Runtime/BaseClasses/Object.h"

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Get() const
    {
        return CheckedObjectCast<T>(InstanceIDToObject(m_InstanceID));
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

private:
    int32_t m_InstanceID;
};
