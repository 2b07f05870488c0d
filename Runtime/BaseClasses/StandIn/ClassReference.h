#pragma once
// ClassReference<ID>: a reference to an object of a class whose own code comes with a later
// area (materials, textures), so that no C++ type names it yet. It is a PPtr<Object> in memory
// and transfers as "PPtr<ClassName>" like a typed PPtr. Used by the stand-ins of those areas'
// neighbours; the areas replace it with PPtr<T> when T exists.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

template<int kClassIDValue>
class ClassReference : public PPtr<Object>
{
public:
    static constexpr int kClassID = kClassIDValue;

    ClassReference() = default;
    explicit ClassReference(int32_t instanceID) { SetInstanceID(instanceID); }
    explicit ClassReference(const Object* object) : PPtr<Object>(object) {}

    // The object when it derives from the class, else null (loaded when needed).
    Object* Get() const
    {
        Object* object = PPtr<Object>::Get();
        return object != nullptr && object->IsDerivedFrom(kClassID) ? object : nullptr;
    }
};

template<int kClassIDValue>
struct SerializeTraits<ClassReference<kClassIDValue>> : SerializeDetail::ReferenceTraits<ClassReference<kClassIDValue>>
{
};
