// Primitives in the player's own class set, where the mesh filter and the colliders do not exist
// yet: the game object is made with what can be added and the rest is skipped.
#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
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
    };
    const Case cases[] = {
        {0, "Sphere", "SphereCollider"}, {1, "Capsule", "CapsuleCollider"}, {2, "Cylinder", "CapsuleCollider"},
        {3, "Cube", "BoxCollider"}, {4, "Plane", "MeshCollider"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr);
        EXPECT_STREQ(primitive->GetName(), c.name);
        EXPECT_TRUE(log.Contains("Can't add component because class 'MeshFilter' doesn't exist!"));
        EXPECT_TRUE(log.Contains(std::string("Can't add component because class '") + c.collider + "' doesn't exist!"));
        EXPECT_EQ(log.Count(), 2u);
        // The transform (the renderer's requirement) and the renderer with the default material.
        ASSERT_EQ(primitive->GetComponentCount(), 2);
        EXPECT_EQ(primitive->GetComponentPtrAtIndex(0)->GetClassID(), ClassID(Transform));
        Renderer* renderer = CastToRenderer(primitive->GetComponentPtrAtIndex(1));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetClassID(), ClassID(MeshRenderer));
        ASSERT_EQ(renderer->GetMaterialCount(), 1);
        Object* material = GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat");
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID());
        DestroyObjectWithChecks(primitive);
    }
    EXPECT_EQ(CreatePrimitive(5), nullptr);
}
