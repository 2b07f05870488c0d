#pragma once
// The player's steps for device-level resource objects: the per-frame step, the level-change
// step and the release at shutdown. No such resource exists yet, so each step does nothing;
// the player loop and the level loading call them at their places.

inline void UpdateGfxResourcesPerFrame() {}
inline void NotifyGfxResourcesLevelChange() {}
inline void ReleaseAllGfxResources() {}
