/*
 * Gives the renderer base its type, leaves drawing empty, and registers the class once its base
 * class is known to be registered.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererType)
{
}

void MeshRenderer::Render(int, const Quelvar::ChannelAssigns&)
{
}

void MeshRenderer::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Renderer)) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Renderer), "MeshRenderer", sizeof(MeshRenderer), &ProduceObject<MeshRenderer>, false);
}
