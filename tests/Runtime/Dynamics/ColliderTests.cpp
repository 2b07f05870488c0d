// Colliders: each kind's shape at its size and centre, static without a rigidbody and on the
// body when there is one (also from a child), the capsule's scaled extents, forced re-creation
// of a disabled collider, layers as shape groups, and a mesh that cooks to nothing.
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>

using namespace PhysicsTest;

namespace
{
class ColliderTest : public PhysicsFixture
{
};

TEST_F(ColliderTest, CapsuleExtents)
{
    struct Case
    {
        const char* name;
        float radius, height;
        Vector3f scale;
        // The height that comes out is the straight part between the two round ends, while the
        // height that goes in is measured over the whole capsule.
        float radiusOut, heightOut;
    };
    // The rows follow radius × max(|x|, |z|) and height × |y| − 2 × the scaled radius, each kept
    // at 0.00001 or more. For "scaled" that is 0.5 × 2 = 1 and 2 × 3 − 2 × 1 = 4. A height of 1.5
    // with radius 1 gives −0.5, which is raised to 0.00001.
    const Case cases[] = {
        {"plain", 0.5f, 2.0f, Vector3f(1, 1, 1), 0.5f, 1.0f},
        {"scaled", 0.5f, 2.0f, Vector3f(2, 3, 1), 1.0f, 4.0f},
        {"height below twice the radius", 1.0f, 1.5f, Vector3f(1, 1, 1), 1.0f, 0.00001f},
        {"negative y", 0.5f, 2.0f, Vector3f(1, -3, 1), 0.5f, 5.0f},
        {"negative x and z", 0.5f, 2.0f, Vector3f(-2, 3, -1), 1.0f, 4.0f},
        {"zero", 0.0f, 0.0f, Vector3f(1, 1, 1), 0.00001f, 0.00001f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Left unset on purpose, as both are output references that the call fills.
        float r, h;
        CapsuleCollider::GetScaledExtents(c.radius, c.height, c.scale, r, h);
        EXPECT_FLOAT_EQ(r, c.radiusOut);
        EXPECT_FLOAT_EQ(h, c.heightOut);
    }
}

TEST_F(ColliderTest, CapsuleShapeAndHeightChanges)
{
    GameObject& object = MakeObject("Capsule", Vector3f(0.0f, 0.0f, 0.0f));
    // Scaled before the collider is added, so the first shape already has to take the negative y
    // into account.
    object.QueryComponent<Transform>()->SetLocalScale(Vector3f(1.0f, -2.0f, 1.0f));
    CapsuleCollider& capsule = AddCollider<CapsuleCollider>(object);
    ASSERT_NE(capsule.GetShape(), nullptr);
    EXPECT_EQ(capsule.GetShape()->GetType(), kPhysicsShapeCapsule);
    EXPECT_FLOAT_EQ(capsule.GetShape()->GetCapsuleHeight(), 3.0f);   // |−2 × 2| − 2 × 0.5
    // Changing the height must update the live shape. The getter keeps the unscaled 0.5, while the
    // shape gets 0.5 × 2 − 2 × 0.5 = 0, raised to 0.00001.
    capsule.SetHeight(0.5f);
    EXPECT_FLOAT_EQ(capsule.GetHeight(), 0.5f);
    EXPECT_FLOAT_EQ(capsule.GetShape()->GetCapsuleHeight(), 0.00001f);
    EXPECT_EQ(capsule.GetClassID(), 136);
    EXPECT_TRUE(Object::IsDerivedFromClassID(136, ClassID(Collider)));
}

TEST_F(ColliderTest, EachKindMakesItsShapeStaticOrOnItsBody)
{
    GameObject& still = MakeObject("Still", Vector3f(2.0f, 0.0f, 0.0f));
    SphereCollider& sphere = AddCollider<SphereCollider>(still);
    sphere.SetRadius(0.25f);
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetRigidbody(), nullptr);
    EXPECT_FALSE(sphere.GetShape()->GetActor().IsDynamic());
    // The object sits at x = 2 and the radius is 0.25, so the bounds run from 1.75 to 2.25. They
    // also show that a radius set after the collider was added reaches the shape.
    const PhysicsBounds bounds = sphere.GetShape()->GetWorldBounds();
    EXPECT_NEAR(bounds.min.x, 1.75f, 1e-4f);
    EXPECT_NEAR(bounds.max.x, 2.25f, 1e-4f);

    GameObject& moving = MakeObject("Moving", Vector3f(0.0f, 5.0f, 0.0f));
    BoxCollider& box = AddCollider<BoxCollider>(moving);
    box.SetSize(Vector3f(2.0f, 1.0f, 1.0f));
    box.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    // A rigidbody added later takes the collider's shape onto its actor.
    Rigidbody& body = AddBody(moving);
    EXPECT_EQ(box.GetRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->GetShapeCount(), 1);
    // Lowest y is 5 for the object, plus 1 for the centre, minus half the height of 1, which gives
    // 5.5. Largest x is half the width of 2.
    const PhysicsBounds boxBounds = box.GetShape()->GetWorldBounds();
    EXPECT_NEAR(boxBounds.min.y, 5.5f, 1e-3f);
    EXPECT_NEAR(boxBounds.max.x, 1.0f, 1e-3f);
    // A child's collider sits on the parent's body, placed relative to it.
    GameObject& child = MakeObject("Child", Vector3f(3.0f, 5.0f, 0.0f), &moving);
    SphereCollider& childSphere = AddCollider<SphereCollider>(child);
    EXPECT_EQ(childSphere.GetRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->GetShapeCount(), 2);
    // The child stands at x = 3 and its radius is left at the default 0.5, so its near side is at
    // 2.5 in world space even though the shape belongs to the parent's actor.
    EXPECT_NEAR(childSphere.GetShape()->GetWorldBounds().min.x, 2.5f, 1e-3f);
    // Taking the body away puts the colliders back on static actors of their own.
    DestroyObjectWithChecks(&body);
    // The shape is fetched again through the collider, since the actor that held it went away with
    // the body.
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetRigidbody(), nullptr);
}

TEST_F(ColliderTest, ForcedRecreationOfADisabledColliderDoesNothing)
{
    GameObject& object = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = AddCollider<BoxCollider>(object);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    MessageData data;
    // Re-creation has to respect the switch: a handler that built a shape regardless would give
    // the disabled collider one here.
    object.SendMessageToComponents(kForceRecreateCollider, data);
    EXPECT_EQ(box.GetShape(), nullptr);
    box.SetEnabled(true);
    object.SendMessageToComponents(kForceRecreateCollider, data);
    EXPECT_NE(box.GetShape(), nullptr);
}

TEST_F(ColliderTest, TheShapeGroupFollowsTheLayer)
{
    GameObject& object = MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    object.SetLayer(4);
    BoxCollider& box = AddCollider<BoxCollider>(object);
    EXPECT_EQ(box.GetShape()->GetGroup(), 4);
    // The layer changes while the shape exists, so the group must follow without the collider
    // being added again. The shape is asked for anew each time, not kept in a pointer.
    object.SetLayer(9);
    EXPECT_EQ(box.GetShape()->GetGroup(), 9);
}

TEST_F(ColliderTest, MeshesThatCookToNothingGiveNoShape)
{
    const Vector3f square[] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    const Vector3f line[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    // Seen from above, this winding makes (b − a) × (c − a) point along +y for both triangles. The
    // same indices on the collinear points give triangles of zero area.
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    struct Case
    {
        const char* name;
        const Vector3f* points;
        // Zero takes no entries from the shared index array, which leaves a mesh with vertices but
        // no triangles.
        uint32_t indexCount;
        bool shape;
    };
    const Case cases[] = {
        {"a floor", square, 6, true},
        {"collinear points", line, 6, false},
        {"no triangles", square, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(c.points, 4);
        mesh->SetIndices(triangles, c.indexCount, 0, kMeshTopologyTriangles);
        GameObject& object = MakeObject("Mesh", Vector3f(0.0f, 0.0f, 0.0f));
        MeshCollider& collider = AddCollider<MeshCollider>(object);
        // Starts capturing after the collider was added without a mesh, so the count covers only
        // what assigning the mesh logs.
        LogCapture log;
        collider.SetSharedMesh(mesh);
        EXPECT_EQ(collider.GetShape() != nullptr, c.shape);
        EXPECT_EQ(log.CountContaining("cooks to nothing"), c.shape ? 0u : 1u);
        // The object and its collider go before the mesh they use. The entry is then taken off the
        // fixture's list, so the list does not keep a destroyed object.
        DestroyGameObjectHierarchy(object);
        m_Objects.pop_back();
        DeleteObjectWithLabel(mesh);
    }
}

TEST_F(ColliderTest, ABodyLandsOnAMeshFloor)
{
    const Vector3f square[] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(square, 4);
    mesh->SetIndices(triangles, 6, 0, kMeshTopologyTriangles);
    GameObject& floor = MakeObject("MeshFloor", Vector3f(0.0f, 0.0f, 0.0f));
    AddCollider<MeshCollider>(floor).SetSharedMesh(mesh);
    GameObject& ball = MakeObject("Ball", Vector3f(0.0f, 2.0f, 0.0f));
    AddBody(ball);
    AddCollider<SphereCollider>(ball);
    // Long enough for the ball to fall 1.5 units and settle. Its centre then rests one default
    // radius, 0.5, above the floor at y = 0, with 0.05 allowed for the contact.
    Steps(150);
    EXPECT_NEAR(PositionOf(ball).y, 0.5f, 0.05f);
    DeleteObjectWithLabel(mesh);
}
} // namespace
