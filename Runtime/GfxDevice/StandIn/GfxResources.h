#pragma once
// Stand-in for the graphics layer's list of device-level resource objects: their per-frame step,
// their level-change step and their release at shutdown. No such resource exists yet. The
// device's resource list replaces this file.

inline void UpdateGfxResourcesPerFrame() {}
inline void NotifyGfxResourcesLevelChange() {}
inline void ReleaseAllGfxResources() {}
