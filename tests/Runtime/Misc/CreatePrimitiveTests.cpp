// Primitives in the player's own class set, where only the capsule collider has a class: the game
// object is made with what can be added (the mesh filter hands its built-in mesh to the renderer,
// the capsule takes height 2) and the rest is skipped.
#include "Runtime/Misc/Player/CreatePrimitive.h"

#include "Runtime/Dynamics/PrimitiveColliders.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "tests/Runtime/Misc/LevelTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace LevelTests;

TEST(CreatePrimitiveWithThePlayersClassesTest, MissingClassesAreRefusedAndTheirStepsSkipped)
{
    ASSERT_TRUE(StartPlayerEngine().started);
    struct Case
    {
        unsigned type;
        const char* name;
        const char* collider;
        const char* mesh;
    };
    const Case cases[] = {
        {0, "Sphere", "SphereCollider", "New-Sphere.fbx"}, {1, "Capsule", "CapsuleCollider", "New-Capsule.fbx"},
        {2, "Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {3, "Cube", "BoxCollider", "Cube.fbx"}, {4, "Plane", "MeshCollider", "New-Plane.fbx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr);
        EXPECT_STREQ(primitive->GetName(), c.name);
        // Of the colliders only the capsule has a class; the mesh filter is one of the player's
        // classes.
        const bool capsule = std::string(c.collider) == "CapsuleCollider";
        EXPECT_EQ(log.Contains(std::string("Can't add component because class '") + c.collider + "' doesn't exist!"), !capsule);
        EXPECT_EQ(log.Count(), capsule ? 0u : 1u);
        // The transform (the renderer's requirement), the mesh filter with the built-in mesh, the
        // capsule collider when there is one, and the renderer with that mesh and the default
        // material.
        ASSERT_EQ(primitive->GetComponentCount(), capsule ? 4 : 3);
        if (capsule)
        {
            CapsuleCollider* collider = static_cast<CapsuleCollider*>(primitive->GetComponentPtrAtIndex(2));
            ASSERT_EQ(collider->GetClassID(), ClassID(CapsuleCollider));
            EXPECT_FLOAT_EQ(collider->GetHeight(), 2.0f);
        }
        EXPECT_EQ(primitive->GetComponentPtrAtIndex(0)->GetClassID(), ClassID(Transform));
        ASSERT_EQ(primitive->GetComponentPtrAtIndex(1)->GetClassID(), ClassID(MeshFilter));
        const MeshFilter* filter = static_cast<const MeshFilter*>(primitive->GetComponentPtrAtIndex(1));
        Object* mesh = GetBuiltinResourceManager().GetResource(ClassID(Mesh), c.mesh);
        EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), mesh != nullptr ? mesh->GetInstanceID() : 0);
        Renderer* renderer = CastToRenderer(primitive->GetComponentPtrAtIndex(capsule ? 3 : 2));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetClassID(), ClassID(MeshRenderer));
        EXPECT_EQ(static_cast<MeshRenderer*>(renderer)->GetSharedMesh().GetInstanceID(), filter->GetSharedMesh().GetInstanceID());
        ASSERT_EQ(renderer->GetMaterialCount(), 1);
        Object* material = GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID());
        DestroyObjectWithChecks(primitive);
    }
    EXPECT_EQ(CreatePrimitive(5), nullptr);
}
