#pragma once
// Stand-in for the lightmap settings of the textures area: the per-level manager in manager-table
// slot 21 that lists the level's lightmaps, the lightmapping mode and the light probes, with
// its whole serialized form, so that levels carry their lightmaps and an additive load can
// append them. Not here yet: the texture IDs the render loops read (the textures area replaces
// this file when textures exist). Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/StandIn/ClassReference.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <vector>

// One lightmap: the main and indirect textures, and a third texture that is not serialized.
struct LightmapData
{
    ClassReference<ClassID(Texture2D)> m_Lightmap;
    ClassReference<ClassID(Texture2D)> m_IndirectLightmap;
    ClassReference<ClassID(Texture2D)> m_ThirdLightmap;   // not serialized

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

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }

    // After the manager part: "m_LightProbes" ("PPtr<LightProbes>"), "m_Lightmaps" (a
    // "vector" of "LightmapData"), "m_LightmapsMode", "m_BakedColorSpace",
    // "m_UseDualLightmapsInForward", aligned to 4.
    DECLARE_OBJECT_SERIALIZE()

    const LightmapList& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const LightmapList& lightmaps) { m_Lightmaps = lightmaps; }
    // Appends lightmaps, at most up to 254 in all; a longer list is cut with an error.
    void AppendLightmaps(const LightmapList& lightmaps);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    // Dual lightmaps are used by forward rendering only when both say so.
    bool IsDualLightmapsForward() const { return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool use) { m_UseDualLightmapsInForward = use; }
    int32_t GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }

    static void RegisterClass();

private:
    PPtr<Object> m_LightProbes;   // the light-probes asset (its class is not in this player yet)
    LightmapList m_Lightmaps;
    int m_LightmapsMode;
    int m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

// The object when its class derives from LightmapSettings, else null.
LightmapSettings* CastToLightmapSettings(Object* object);
// The settings of manager-table slot 21, or null when the slot is empty.
LightmapSettings* GetLightmapSettingsPtr();
