// Primitives with the mesh filter and, for the colliders the physics area will bring, test classes
// under their names: every component in its order, the built-in mesh through the mesh filter
// into the mesh renderer, the capsule's height, the box and mesh colliders reset after the mesh,
// the default material.
#include "Runtime/Misc/Player/CreatePrimitive.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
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
    constexpr int kTestRegistrationEntry = 200;
    constexpr int kTestSphereCollider = 201;
    // The capsule collider is the player's own (class 136).
    constexpr int kTestBoxCollider = 203;
    constexpr int kTestMeshCollider = 204;

    std::vector<std::string>& Events()
    {
        static std::vector<std::string> events;
        return events;
    }

    // The mesh the game object's mesh filter holds when a collider is called.
    std::string FilterMeshOf(const Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        Component* filter = gameObject != nullptr ? gameObject->FindComponentDerivedFrom(MeshFilter::kClassID) : nullptr;
        Mesh* mesh = filter != nullptr ? static_cast<MeshFilter*>(filter)->GetSharedMesh().Get() : nullptr;
        return std::string(" [") + (mesh != nullptr ? mesh->GetName() : "none") + "]";
    }

    template<int kClassIDValue>
    class TestCollider : public CapsuleCollider
    {
    public:
        using CapsuleCollider::CapsuleCollider;
        int GetClassID() const override { return kClassIDValue; }
        void SetHeight(float height) override { Events().push_back("height " + std::to_string(height) + FilterMeshOf(*this)); }
        void Reset() override { Events().push_back("reset " + ClassIDToString(kClassIDValue) + FilterMeshOf(*this)); }
        void AfterLoad(AfterLoadMode mode) override
        {
            Events().push_back("afterload" + std::to_string(int(mode)) + " " + ClassIDToString(kClassIDValue) + FilterMeshOf(*this));
        }
    };

    template<class T>
    Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MIREL_MALLOC(label, sizeof(T));
        return new (memory) T(label, mode);
    }

    void RegisterPrimitiveTestClasses()
    {
        MeshFilter::RegisterClass();
        Object::RegisterClassInfo(kTestSphereCollider, ClassID(Collider), "SphereCollider", sizeof(TestCollider<kTestSphereCollider>), &Produce<TestCollider<kTestSphereCollider>>, false);
        Object::RegisterClassInfo(kTestBoxCollider, ClassID(Collider), "BoxCollider", sizeof(TestCollider<kTestBoxCollider>), &Produce<TestCollider<kTestBoxCollider>>, false);
        Object::RegisterClassInfo(kTestMeshCollider, ClassID(Collider), "MeshCollider", sizeof(TestCollider<kTestMeshCollider>), &Produce<TestCollider<kTestMeshCollider>>, false);
    }

    const bool s_Registered = [] {
        // Under a free ID past the engine's classes: the colliders' base is registered by then.
        RegisterClass(kTestRegistrationEntry, &RegisterPrimitiveTestClasses, nullptr, nullptr, nullptr);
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
        const char* mesh;
        std::vector<std::string> events;   // the collider's calls once the mesh was set
    };
    const Case cases[] = {
        {0, "Sphere", "SphereCollider", "New-Sphere.fbx", {}},
        {1, "Capsule", "CapsuleCollider", "New-Capsule.fbx", {}},
        // A cylinder's collider is a capsule collider.
        {2, "Cylinder", "CapsuleCollider", "New-Cylinder.fbx", {}},
        // The cube's mesh is the one without "New-"; its collider fits itself to it afterwards.
        {3, "Cube", "BoxCollider", "Cube.fbx", {"reset BoxCollider [Cube.fbx]", "afterload0 BoxCollider [Cube.fbx]"}},
        {4, "Plane", "MeshCollider", "New-Plane.fbx", {"reset MeshCollider [New-Plane.fbx]", "afterload0 MeshCollider [New-Plane.fbx]"}},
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

        // What the collider was asked once the mesh was set (its creation reset comes first,
        // before the filter has a mesh).
        std::vector<std::string> after;
        for (const std::string& event : Events())
            if (event.find(" [none]") == std::string::npos)
                after.push_back(event);
        EXPECT_EQ(after, c.events);
        if (std::string(c.collider) == "CapsuleCollider")
            EXPECT_FLOAT_EQ(static_cast<CapsuleCollider*>(primitive->GetComponentPtrAtIndex(2))->GetHeight(), 2.0f);
        else
            EXPECT_FALSE(Events().empty()) << "the collider was made";
        Events().clear();

        // The filter handed its mesh to the renderer.
        Mesh* builtin = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), c.mesh));
        ASSERT_NE(builtin, nullptr);
        EXPECT_EQ(static_cast<MeshFilter*>(primitive->GetComponentPtrAtIndex(1))->GetSharedMesh().Get(), builtin);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(CastToRenderer(primitive->GetComponentPtrAtIndex(3)));
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetCachedMesh(), builtin);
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
