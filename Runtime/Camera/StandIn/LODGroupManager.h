#pragma once
// Stand-in for the level-of-detail group manager of the scene rendering area: the two settings
// the quality levels write. Selecting LOD levels comes with that area, which replaces this file.
// Nothing creates the manager here but tests. Main thread only.
#include <cstdint>

class LODGroupManager
{
public:
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    // The lowest LOD index that may be shown.
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }

private:
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
};

// The manager, or null when none exists.
LODGroupManager* GetLODGroupManager();
// Creates the manager (a second call keeps the first) and destroys it.
void InitializeLODGroupManager();
void CleanupLODGroupManager();
