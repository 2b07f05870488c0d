/*
 * Transfers the renderers' fields in serialized order, guards the lightmap index byte and
 * registers the renderer classes. A transfer runs the Component fields first and then the
 * renderer's own, including those held in the BaseRenderer part, which has no transfer function of
 * its own. Registration makes sure of the base class before adding the derived one, so
 * MeshRenderer pulls in Renderer and Renderer pulls in Component.
 */
#include "Runtime/Camera/StandIn/Renderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging.h"

template<class TransferFunction>
void LightmapTilingOffset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
    {
        m_LightmapIndex = kNoLightmap;
        return;
    }
    // The unsigned cast turns negatives into huge values, so -2 fails this one test just as 256
    // does. 255 passes and equals kNoLightmap, so it reads back as -1.
    if (static_cast<unsigned>(index) <= 255u)
    {
        m_LightmapIndex = static_cast<uint8_t>(index);
        return;
    }
    m_LightmapIndex = kNoLightmap;
    ErrorString("Lightmap index must be less than 256");
}

Renderer::Renderer(MemLabelId label, ObjectCreationMode mode, uint8_t rendererType)
    : Component(label, mode)
    , BaseRenderer(rendererType)
{
}

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 1);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 1);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void Renderer::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Renderer", sizeof(Renderer), &ProduceNothing, true);
}

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererType)
{
}

void MeshRenderer::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Renderer)) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Renderer), "MeshRenderer", sizeof(MeshRenderer), &ProduceObject<MeshRenderer>, false);
}

Renderer* CastToRenderer(Object* object)
{
    // The null test must come first, and the cast relies on the class check: an object of another
    // class has no Renderer part to point at.
    return object != nullptr && object->IsDerivedFrom(ClassID(Renderer)) ? static_cast<Renderer*>(object) : nullptr;
}
