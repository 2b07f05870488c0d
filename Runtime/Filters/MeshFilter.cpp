/*
 * Holds a mesh reference and pushes it to the mesh renderer of the same game object, both after
 * loading and on assignment. The push goes one way: a renderer added later gets nothing from here
 * until the next load or assignment.
 */
#include "Runtime/Filters/MeshFilter.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Serialize/TransferFunctions.h"

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    // Storing the member into itself changes nothing; the call is made for the hand-over to the
    // renderer.
    SetSharedMesh(m_Mesh);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (Component* renderer = gameObject->FindComponentDerivedFrom(ClassID(MeshRenderer)))
        static_cast<MeshRenderer*>(renderer)->SetSharedMesh(m_Mesh);
}

void MeshFilter::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "MeshFilter", sizeof(MeshFilter), &ProduceObject<MeshFilter>, false);
}
