#pragma once
// NavMeshLayers: the global manager in manager-table slot 17 that names the 32 navigation
// layers and gives each a traversal cost. Layers 0 to 2 are built in, 3 to 31 are the user's.
// Loaded once with the global settings; main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <string>

// One layer. The edit type says which fields an editor may change: bit 0 the name, bit 1 the
// cost; a field that may not be changed carries meta flag 16 in the type tree.
struct NavMeshLayerData
{
    std::string name;
    float cost = 1.0f;
    int editType = 3;

    DECLARE_SERIALIZE_NO_PPTR(NavMeshLayerData)
};

class NavMeshLayers : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(NavMeshLayers);
    static constexpr int kLayerCount = 32;
    static constexpr int kBuiltinLayerCount = 3;

    // 32 layers with empty names (Reset gives the defaults).
    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // "Default" 1 (edit type 2), "Not Walkable" 1 (0), "Jump" 2 (2), then empty names with cost 1
    // and edit type 3.
    void Reset() override;

    // After the manager part, the 32 layers as "Built-in Layer 0".."Built-in Layer 2" and
    // "User Layer 0".."User Layer 28", each a "NavMeshLayerData" of "name", "cost", "editType".
    DECLARE_OBJECT_SERIALIZE()

    const NavMeshLayerData& GetLayer(int index) const { return m_Layers[index]; }
    void SetLayer(int index, const NavMeshLayerData& layer) { m_Layers[index] = layer; }

    static void RegisterClass();

private:
    NavMeshLayerData m_Layers[kLayerCount];
};
