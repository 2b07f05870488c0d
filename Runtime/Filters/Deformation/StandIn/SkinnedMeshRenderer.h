#pragma once
// Stand-in for the per-frame skinning of the visible skinned meshes. No skinned mesh exists yet.
// The skinning area replaces this file.

class SkinnedMeshRenderer
{
public:
    static void UpdateAllSkinnedMeshes(int /*mode*/) {}
};
