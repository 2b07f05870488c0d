/*
 * Builds a game object for a primitive type from a table row that names its collider class and
 * built-in mesh. The mesh is assigned first, then the collider is adjusted, and finally the
 * renderer gets the default material in slot 0.
 */
#include "Runtime/Misc/Player/CreatePrimitive.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"

namespace
{
    struct Primitive
    {
        const char* name;
        const char* collider;
        const char* mesh;
    };
    // Indexed directly by the primitive type, so the rows must stay in the order of the kPrimitive
    // constants that CreatePrimitive compares the same value with.
    const Primitive kPrimitives[] = {
        { "Sphere", "SphereCollider", "New-Sphere.fbx" },
        { "Capsule", "CapsuleCollider", "New-Capsule.fbx" },
        { "Cylinder", "CapsuleCollider", "New-Cylinder.fbx" },
        { "Cube", "BoxCollider", "Cube.fbx" },
        { "Plane", "MeshCollider", "New-Plane.fbx" },
    };

    // The first component whose class derives from the named class; null when no such class is
    // registered or the game object has none.
    Component* FindComponentDerivedFromClassNamed(GameObject& gameObject, const char* className)
    {
        const int classID = StringToClassID(className);
        return classID >= 0 ? gameObject.FindComponentDerivedFrom(classID) : nullptr;
    }
}

GameObject* CreatePrimitive(unsigned type)
{
    // With five rows, types 0 to 4 pass. The type is unsigned, so a negative number converted to
    // it becomes huge and is refused here as well.
    if (type >= sizeof(kPrimitives) / sizeof(kPrimitives[0]))
        return nullptr;
    const Primitive& primitive = kPrimitives[type];
    GameObject& gameObject = CreateGameObject(primitive.name, "MeshFilter", primitive.collider, "MeshRenderer", nullptr);
    BuiltinResourceManager& resources = GetBuiltinResourceManager();

    Component* meshFilter = FindComponentDerivedFromClassNamed(gameObject, "MeshFilter");
    if (meshFilter != nullptr && meshFilter->IsDerivedFrom(MeshFilter::kClassID))
        static_cast<MeshFilter*>(meshFilter)->SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(resources.GetResource(ClassID(Mesh), primitive.mesh))));

    // Capsule and cylinder share CapsuleCollider and get a fixed height instead of a fit to the
    // mesh. The sphere matches neither branch and keeps its collider as created. Cube and plane
    // are reset, which has to come after SetSharedMesh.
    if (type == kPrimitiveCapsule || type == kPrimitiveCylinder)
    {
        if (Component* capsule = FindComponentDerivedFromClassNamed(gameObject, "CapsuleCollider"))
            static_cast<CapsuleCollider*>(capsule)->SetHeight(2.0f);
    }
    else if (type == kPrimitiveCube || type == kPrimitivePlane)
    {
        // Fits itself to the mesh that is now present.
        if (Component* collider = gameObject.FindComponentDerivedFrom(ClassID(Collider)))
            ResetAndAwakeComponent(*collider);
    }

    if (Renderer* renderer = CastToRenderer(gameObject.FindComponentDerivedFrom(ClassID(Renderer))))
    {
        // A new renderer has no material slot yet; slot 0 is made for the material.
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        // Stays as constructed when the built-in material is not found, and is assigned to slot 0
        // all the same.
        Renderer::MaterialReference material;
        if (Object* resource = resources.GetResource(ClassID(Material), "Default-Diffuse.mat"))
            material.SetInstanceID(resource->GetInstanceID());
        renderer->SetMaterial(0, material);
    }
    return &gameObject;
}
