/*
 * Lets the engine create, serialize and register an object holding a list of asset references,
 * with registration supplying the factory and Transfer handing over the list.
 */
#include "Runtime/Misc/PreloadData.h"

#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
    Object* ProducePreloadData(MemLabelId label, ObjectCreationMode mode)
    {
        // The block is raw memory until the placement new below, so a failed allocation must
        // return null before any constructor runs.
        void* memory = MallocAlignedWithLabel(sizeof(PreloadData), alignof(PreloadData), label, 0, __FILE__, __LINE__);
        if (memory == nullptr)
            return nullptr;
        return new (memory) PreloadData(label, mode);
    }
}

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

void PreloadData::RegisterClass()
{
    // The base class goes in first because the registration below names it as parent; the lookup
    // avoids registering it twice.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "PreloadData", sizeof(PreloadData), &ProducePreloadData, false);
}

PreloadData* CastToPreloadData(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(ClassID(PreloadData)) ? static_cast<PreloadData*>(object) : nullptr;
}
