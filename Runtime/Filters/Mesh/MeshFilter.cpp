/*
 * Keeps the mesh reference and passes it on at once to the mesh renderer on the same game object.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The renderer is optional: without one the mesh is just kept in m_Mesh.
    if (Component* renderer = gameObject->FindComponentDerivedFrom(ClassID(MeshRenderer)))
        static_cast<MeshRenderer*>(renderer)->SetSharedMesh(m_Mesh);
}

void MeshFilter::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "MeshFilter", sizeof(MeshFilter), &ProduceObject<MeshFilter>, false);
}
