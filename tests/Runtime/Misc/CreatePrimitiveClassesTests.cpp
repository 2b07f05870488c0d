// Primitives with the classes the meshes and physics areas will bring, here test classes under
// their names: every component in its order, the built-in mesh through the mesh filter, the
// capsule's height, the box and mesh colliders reset after the mesh, the default material.
#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Dynamics/StandIn/Colliders.h"
#include "Runtime/Filters/Mesh/StandIn/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "tests/Runtime/Misc/LevelTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace LevelTests;

namespace
{
    // Class IDs the engine leaves free (below the class count).
    constexpr int kTestMeshFilter = 200;
    constexpr int kTestSphereCollider = 201;
    constexpr int kTestCapsuleCollider = 202;
    constexpr int kTestBoxCollider = 203;
    constexpr int kTestMeshCollider = 204;

    std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }

    class TestMeshFilter : public MeshFilter
    {
    public:
        using MeshFilter::MeshFilter;
        int GetClassID() const override { return kTestMeshFilter; }
        void SetSharedMesh(PPtr<Object> mesh) override
        {
            m_Mesh = mesh;
            Object* object = mesh.GetInstanceID() != 0 ? Object::FindByInstanceID(mesh.GetInstanceID()) : nullptr;
            Events().push_back(std::string("mesh ") + (object != nullptr ? object->GetName() : "none"));
        }
        PPtr<Object> m_Mesh;
    };

    template<int kClassIDValue>
    class TestCollider : public CapsuleCollider
    {
    public:
        using CapsuleCollider::CapsuleCollider;
        int GetClassID() const override { return kClassIDValue; }
        void SetHeight(float height) override { Events().push_back("height " + std::to_string(height)); }
        void Reset() override { Events().push_back("reset " + ClassIDToString(kClassIDValue)); }
        void AfterLoad(AfterLoadMode mode) override { Events().push_back("afterload" + std::to_string(int(mode)) + " " + ClassIDToString(kClassIDValue)); }
    };

    template<class T>
    Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MIREL_MALLOC(label, sizeof(T));
        return new (memory) T(label, mode);
    }

    void RegisterPrimitiveTestClasses()
    {
        Object::RegisterClassInfo(kTestMeshFilter, ClassID(Component), "MeshFilter", sizeof(TestMeshFilter), &Produce<TestMeshFilter>, false);
        Object::RegisterClassInfo(kTestSphereCollider, ClassID(Collider), "SphereCollider", sizeof(TestCollider<kTestSphereCollider>), &Produce<TestCollider<kTestSphereCollider>>, false);
        Object::RegisterClassInfo(kTestCapsuleCollider, ClassID(Collider), "CapsuleCollider", sizeof(TestCollider<kTestCapsuleCollider>), &Produce<TestCollider<kTestCapsuleCollider>>, false);
        Object::RegisterClassInfo(kTestBoxCollider, ClassID(Collider), "BoxCollider", sizeof(TestCollider<kTestBoxCollider>), &Produce<TestCollider<kTestBoxCollider>>, false);
        Object::RegisterClassInfo(kTestMeshCollider, ClassID(Collider), "MeshCollider", sizeof(TestCollider<kTestMeshCollider>), &Produce<TestCollider<kTestMeshCollider>>, false);
    }

    const bool s_Registered = [] {
        RegisterClass(kTestMeshFilter, &RegisterPrimitiveTestClasses, nullptr, nullptr, nullptr);
        return true;
    }();
}

TEST(CreatePrimitiveTest, EachTypeBuildsItsGameObject)
{
    ASSERT_TRUE(s_Registered);
    ASSERT_TRUE(StartPlayerEngine().started) << StartPlayerEngine().console;
    struct Case
    {
        unsigned type;
        const char* name;
        const char* collider;
        std::vector<std::string> events;   // after the components were made
    };
    const Case cases[] = {
        {0, "Sphere", "SphereCollider", {"mesh New-Sphere.fbx"}},
        {1, "Capsule", "CapsuleCollider", {"mesh New-Capsule.fbx", "height 2.000000"}},
        // A cylinder's collider is a capsule collider.
        {2, "Cylinder", "CapsuleCollider", {"mesh New-Cylinder.fbx", "height 2.000000"}},
        // The cube's mesh is the one without "New-"; its collider fits itself to it afterwards.
        {3, "Cube", "BoxCollider", {"mesh Cube.fbx", "reset BoxCollider", "afterload0 BoxCollider"}},
        {4, "Plane", "MeshCollider", {"mesh New-Plane.fbx", "reset MeshCollider", "afterload0 MeshCollider"}},
    };
    Object* material = GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat");
    ASSERT_NE(material, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        GameObject* primitive = CreatePrimitive(c.type);
        ASSERT_NE(primitive, nullptr);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_STREQ(primitive->GetName(), c.name);
        ASSERT_EQ(primitive->GetComponentCount(), 4);
        const std::vector<std::string> classes = {
            ClassIDToString(primitive->GetComponentPtrAtIndex(0)->GetClassID()), ClassIDToString(primitive->GetComponentPtrAtIndex(1)->GetClassID()),
            ClassIDToString(primitive->GetComponentPtrAtIndex(2)->GetClassID()), ClassIDToString(primitive->GetComponentPtrAtIndex(3)->GetClassID())};
        EXPECT_EQ(classes, (std::vector<std::string>{"Transform", "MeshFilter", c.collider, "MeshRenderer"}));

        // What happened after the components were made (their own creation resets come first).
        std::vector<std::string> after;
        bool meshSet = false;
        for (const std::string& event : Events())
        {
            meshSet = meshSet || event.rfind("mesh ", 0) == 0;
            if (meshSet)
                after.push_back(event);
        }
        EXPECT_EQ(after, c.events);
        Events().clear();

        Renderer* renderer = CastToRenderer(primitive->GetComponentPtrAtIndex(3));
        ASSERT_NE(renderer, nullptr);
        ASSERT_GE(renderer->GetMaterialCount(), 1);
        EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID());
        DestroyObjectWithChecks(primitive);
    }

    // A type past the plane makes nothing.
    dynamic_array<Object*> before(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(GameObject), &before, false);
    EXPECT_EQ(CreatePrimitive(5), nullptr);
    dynamic_array<Object*> afterwards(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(GameObject), &afterwards, false);
    EXPECT_EQ(afterwards.size(), before.size());
}
