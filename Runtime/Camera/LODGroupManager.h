#pragma once
// LODGroupManager: the one registry of enabled LOD groups (Runtime/Camera/LODGroup.h). Three
// parallel arrays indexed by a group's manager index hold, per group, the current camera's level
// mask, its cross-fade factor and the group's world data (reference point, level distances, fade
// distance). Entry 0 is a dummy that is never evaluated: a group registered while disabled points
// its renderers at it, so their mask stays 0 and they are culled. For every culling request the
// scene asks for the masks of one camera (CalculateLODMasks); the culler asks for each visible
// renderer's fade (CalculateLODFade). The quality settings write the LOD bias and the maximum LOD
// level. Made by the LODGroup class's initialisation, deleted at its cleanup. Main thread only.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class LODGroup;
struct CullingParameters;

class LODGroupManager
{
public:
    enum { kMaximumLODLevels = 8 };

    // What the manager keeps of one group.
    struct LODGroupData
    {
        Vector3f worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
        float maxDistanceSqr = 0.0f;                 // square of the largest level distance
        float distances[kMaximumLODLevels] = {};     // world size / screen-relative height
        int lodCount = 0;
        float fadeDistance = 0.0f;                   // width of the cross-fade band; 0 none
        LODGroup* group = nullptr;
    };

    LODGroupManager();

    // A new entry (mask 0, fade 0, zeroed data) at the end; returns its index (above 0).
    int AddLODGroup();
    // Moves the last entry into index and shrinks the arrays by one. Returns the group that now
    // sits at index (its manager index must become index), or null when index was the last one.
    // Index 0 and indices out of range change nothing (null).
    LODGroup* RemoveLODGroup(int index);
    // Fills the entry's data: the level distances from the screen-relative heights (at most
    // eight are used) and the fade distance from the first height and the transition height.
    void SetLODGroupData(int index, LODGroup* group, const Vector3f& worldReferencePoint, float worldSize,
                         const float* screenRelativeHeights, int lodCount, float transitionHeight);
    // Only the reference point (a move that keeps the scale).
    void SetWorldReferencePoint(int index, const Vector3f& worldReferencePoint);

    // The level masks and fades of every entry for this camera (its orthographic flag, field of
    // view in degrees, orthographic size and position); returns the mask array, indexed by
    // manager index and valid until the next change of the manager.
    const uint8_t* CalculateLODMasks(const CullingParameters& parameters);
    // The cross-fade value of a renderer with LOD mask rendererMask in group index: 0.999 when
    // the renderer is not LOD-controlled or shows every level the group shows; else the group's
    // fade, or one minus it for the less detailed of two fading levels, in [0, 0.999].
    float CalculateLODFade(int index, uint32_t rendererMask) const;

    int GetEntryCount() const { return static_cast<int>(m_Masks.size()); }
    uint8_t GetMask(int index) const { return m_Masks[index]; }
    float GetFade(int index) const { return m_Fades[index]; }
    const LODGroupData& GetLODGroupData(int index) const { return m_GroupData[index]; }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    // The first level that may be chosen.
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }

private:
    dynamic_array<uint8_t> m_Masks;
    dynamic_array<float> m_Fades;
    dynamic_array<LODGroupData> m_GroupData;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

// The manager, or null outside the LODGroup class's lifetime.
LODGroupManager* GetLODGroupManager();
// Creates the manager (a second call keeps the first) and destroys it.
void InitializeLODGroupManager();
void CleanupLODGroupManager();
