#pragma once
// MeshRenderer (class 23, renderer type 1): the renderer of the mesh its game object's mesh
// filter gives it. Here it is the renderer base alone, with no stored fields of its own: its
// local bounds from the mesh, its drawing and its batching come with the mesh renderer's own
// work (it draws nothing yet). Main thread only.
#include "Runtime/Filters/Renderer.h"

class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = ClassID(MeshRenderer);
    static constexpr uint8_t kRendererType = kRendererMesh;

    MeshRenderer(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // Nothing to draw yet.
    void Render(int subsetIndex, const Quelvar::ChannelAssigns& channels) override;

    static void InitializeClass() {}
    static void CleanupClass() {}
    static void RegisterClass();
};
