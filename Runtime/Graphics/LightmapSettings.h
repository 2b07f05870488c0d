#pragma once
// LightmapSettings: the per-level manager in manager-table slot 21 that lists the level's
// lightmap textures, the lightmapping mode and the light probes. Renderers refer to lightmaps by
// a one-byte index (254 and 255: none); the render loops read the texture IDs prepared here, 3
// per lightmap (main, indirect, third). Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class LightProbes;
class Texture2D;

// One lightmap: the main and indirect textures, and a third texture that is not serialized.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_ThirdLightmap;   // not serialized

    DECLARE_SERIALIZE(LightmapData)
};

// Lightmaps modes (m_LightmapsMode).
enum LightmapsMode
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
    kRNMMode = 3,
};

class LightmapSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID(LightmapSettings);
    // Renderers index lightmaps with one byte; 254 and 255 mean no lightmap.
    static constexpr int kMaxLightmaps = 254;

    typedef std::vector<LightmapData> LightmapList;

    // Texture IDs per lightmap in the ID array: main, indirect, third.
    static constexpr int kTexIDsPerLightmap = 3;

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Rebuilds the texture IDs.
    void AfterLoad(AfterLoadMode mode) override;

    // After the manager part: "m_LightProbes" ("PPtr<LightProbes>"), "m_Lightmaps" (a
    // "vector" of "LightmapData"), "m_LightmapsMode", "m_BakedColorSpace",
    // "m_UseDualLightmapsInForward", aligned to 4.
    DECLARE_OBJECT_SERIALIZE()

    const LightmapList& GetLightmaps() const { return m_Lightmaps; }
    // Takes the list and rebuilds the texture IDs.
    void SetLightmaps(const LightmapList& lightmaps);
    // Appends lightmaps (an additive level load), at most up to 254 in all: a longer list is
    // cut with an error; the texture IDs are rebuilt when any was appended.
    void AppendLightmaps(const LightmapList& lightmaps);

    // kTexIDsPerLightmap IDs per lightmap, 0 for an empty or unresolvable reference; what the
    // render loops bind. GetLightmapTexIDCount() lightmaps.
    const TextureID* GetLightmapTexIDs() const { return m_LightmapTexIDs.data(); }
    int GetLightmapTexIDCount() const { return m_LightmapTexIDCount; }
    // The light-probes object (loaded when needed), or null (also when the reference names an
    // object of another class). The probes class is scene rendering's (Runtime/Camera), above
    // this library: these two are defined with it, in Runtime/Camera/LightProbes.cpp.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    // Dual lightmaps are used by forward rendering only when both say so.
    bool IsDualLightmapsForward() const { return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    int32_t GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }

    static void RegisterClass();

private:
    // Frees the old IDs and resolves every reference of the list again.
    void RebuildLightmapTexIDs();

    dynamic_array<TextureID> m_LightmapTexIDs;   // derived, not serialized
    int m_LightmapTexIDCount = 0;
    PPtr<Object> m_LightProbes;   // the light-probes asset
    LightmapList m_Lightmaps;
    int m_LightmapsMode;
    int m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

// The object when its class derives from LightmapSettings, else null.
LightmapSettings* CastToLightmapSettings(Object* object);
// The settings of manager-table slot 21, or null when the slot is empty.
LightmapSettings* GetLightmapSettingsPtr();
