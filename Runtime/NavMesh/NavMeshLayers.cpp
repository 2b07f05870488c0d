/*
 * Fills, serializes and registers the table of 32 navigation layers. Reset writes the defaults,
 * while the manager's Transfer walks the table in index order and hands each entry to the entry's
 * own Transfer, which derives the editing flags from the edit type. RegisterClass makes the class
 * known to the object system together with its factory.
 */
#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/Serialize/TransferFunctions.h"

#include <cstdio>

namespace
{
    // Meta flag of a field an editor may not change.
    constexpr uint32_t kNotEditable = 16;
    // The edit type's own field: not editable, and a hidden inner part.
    constexpr uint32_t kEditTypeMetaFlags = 17;
}

template<class TransferFunction>
void NavMeshLayerData::Transfer(TransferFunction& transfer)
{
    // A set bit leaves its field editable: edit type 2 (binary 10) gives the name flag 16 and the
    // cost 0, while edit type 3 gives both 0.
    transfer.Transfer(name, "name", (editType & 1) != 0 ? 0 : kNotEditable);
    transfer.Transfer(cost, "cost", (editType & 2) != 0 ? 0 : kNotEditable);
    transfer.Transfer(editType, "editType", kEditTypeMetaFlags);
}

NavMeshLayers::NavMeshLayers(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

void NavMeshLayers::Reset()
{
    GlobalGameManager::Reset();
    m_Layers[0] = NavMeshLayerData{"Default", 1.0f, 2};
    m_Layers[1] = NavMeshLayerData{"Not Walkable", 1.0f, 0};
    m_Layers[2] = NavMeshLayerData{"Jump", 2.0f, 2};
    for (int i = kBuiltinLayerCount; i < kLayerCount; ++i)
        m_Layers[i] = NavMeshLayerData{std::string(), 1.0f, 3};
}

template<class TransferFunction>
void NavMeshLayers::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    for (int i = 0; i < kLayerCount; ++i)
    {
        // The longest name, "Built-in Layer 2", takes 17 bytes with its terminator. User numbering
        // restarts at 0, so index 31 becomes "User Layer 28".
        char name[32];
        if (i < kBuiltinLayerCount)
            std::snprintf(name, sizeof(name), "Built-in Layer %d", i);
        else
            std::snprintf(name, sizeof(name), "User Layer %d", i - kBuiltinLayerCount);
        transfer.Transfer(m_Layers[i], name);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshLayers)

void NavMeshLayers::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "NavMeshLayers", sizeof(NavMeshLayers),
                              &ProduceObject<NavMeshLayers>, false);
}
