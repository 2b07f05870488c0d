// The Physics and Collider bindings over the physics manager (a test manager in slot 10 answers
// the raycasts), and the managed form of a collision.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/CollisionRecord.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/ExportGenerated/PhysicsBindings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/ExportGenerated/BindingsProbeTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace
{
// Adds nothing to Rigidbody; the inherited constructors let NewComponent build it.
class TestRigidbody : public Rigidbody
{
public:
    using Rigidbody::Rigidbody;
};

// A collider whose attached body is whatever the test stores in `rigidbody`, null by default, so
// no game object or hierarchy is needed to attach one.
class TestCollider : public Collider
{
public:
    using Collider::Collider;
    Rigidbody* GetRigidbody() override { return rigidbody; }
    Rigidbody* rigidbody = nullptr;
};

// Creates a component with an instance ID but no game object. The caller owns it and deletes it
// with DeleteObjectWithLabel; the label given to the constructor is the one the memory was
// allocated under.
template<class T>
T* NewComponent()
{
    T* object = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(object);
    return object;
}

// A scene with one shape: every ray that reaches it hits `hit`.
class OneShapeScene : public PhysicsManager
{
public:
    using PhysicsManager::PhysicsManager;
    bool RaycastClosest(const Ray& ray, float distance, RaycastHit& out, uint32_t layerMask) override
    {
        // Recorded before the answer is chosen, so misses count too. An empty `casts` therefore
        // proves that the binding returned without asking the scene.
        casts.push_back({ray, distance, layerMask});
        if (!answer)
            return false;
        // Written on a hit only; on a miss `out` keeps what the caller had in it.
        out = hit;
        return true;
    }

    // The arguments as the binding passed them on, after it has normalised the direction and
    // bounded the distance.
    struct Cast
    {
        Ray ray;
        float distance;
        uint32_t layerMask;
    };
    std::vector<Cast> casts;
    bool answer = true;
    RaycastHit hit {};
};

// Puts a OneShapeScene in the physics manager slot for each test, so a test can check both what
// the binding asks of the scene and what it makes of the answer.
class PhysicsBindingsTest : public BindingsProbeTest
{
protected:
    void SetUp() override
    {
        BindingsProbeTest::SetUp();
        collider = NewComponent<TestCollider>();
        rigidbody = NewComponent<TestRigidbody>();
        scene = new (MIREL_MALLOC(kMemBaseObject, sizeof(OneShapeScene))) OneShapeScene(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(scene);
        // Read before the slot is overwritten, so that TearDown can put the earlier manager back.
        previousPhysics = FindGameManager(kPhysicsManagerSlot);
        SetGameManager(kPhysicsManagerSlot, scene);
        // In order: point, normal, face ID, distance, UV and collider. The values differ from
        // field to field, so a mix-up in the conversion shows up in the checks.
        scene->hit = {Vector3f(1, 2, 3), Vector3f(0, 1, 0), 7, 2.5f, Vector2f(0.25f, 0.75f), collider};
    }

    void TearDown() override
    {
        if (scene != nullptr)
        {
            // The slot is restored before the scene is deleted, so the table does not keep a
            // pointer to a deleted manager. This also repairs the slot after a test that emptied
            // it.
            SetGameManager(kPhysicsManagerSlot, previousPhysics);
            DeleteObjectWithLabel(scene);
        }
        // The test of a gone collider deletes it itself and sets the pointer to null.
        if (collider != nullptr)
            DeleteObjectWithLabel(collider);
        DeleteObjectWithLabel(rigidbody);
        BindingsProbeTest::TearDown();
    }

    struct Result
    {
        bool hit;
        std::vector<float> values;
        MonoObject* collider;
        MonoObject* rigidbody;
    };

    // Physics.Raycast from managed code.
    Result Raycast(Vector3f origin, Vector3f direction, float distance, int layerMask, bool throughRay)
    {
        // One-element arrays serve as output boxes: the managed probe writes its results into
        // them, and they are read back after the call.
        MonoArray* hit = ScriptingArrayNew(mono_get_boolean_class(), 1);
        MonoArray* values = Floats(10);
        MonoArray* colliders = ScriptingArrayNew(EngineClass("Collider"), 1);
        MonoArray* rigidbodies = ScriptingArrayNew(EngineClass("Rigidbody"), 1);
        MonoBoolean ray = throughRay ? 1 : 0;
        // Numbers and the flag are passed by address, arrays as the object pointers themselves.
        // The order must match the nine parameters of the managed probe.
        void* arguments[] = {Floats({origin.x, origin.y, origin.z}), Floats({direction.x, direction.y, direction.z}), &distance, &layerMask, &ray,
            hit, values, colliders, rigidbodies};
        Probe("Raycast", arguments, 9);
        // The hit flag is read as a one-byte MonoBoolean, the element size of a managed bool
        // array. The object entries are null where the probe stored no object.
        return {*static_cast<MonoBoolean*>(ScriptingArrayElements(hit, 1)) != 0, Read(values),
            mono_array_get(colliders, MonoObject*, 0), mono_array_get(rigidbodies, MonoObject*, 0)};
    }

    OneShapeScene* scene = nullptr;   // in slot 10 for the test
    GameManager* previousPhysics = nullptr;
    TestCollider* collider = nullptr;
    TestRigidbody* rigidbody = nullptr;
};
}

TEST_F(PhysicsBindingsTest, RecordLayoutsAreTheScriptsOnes)
{
    uint32_t alignment = 0;
    // The tests below pass native records straight to managed methods and read managed arrays
    // through native structs, which works only while both sides agree on the layout.
    EXPECT_EQ(mono_class_value_size(EngineClass("RaycastHit"), &alignment), static_cast<int>(sizeof(ScriptingRaycastHit)));
    EXPECT_EQ(mono_class_value_size(EngineClass("ContactPoint"), &alignment), static_cast<int>(sizeof(ScriptingContactPoint)));
    MonoClassField* field = mono_class_get_field_from_name(EngineClass("RaycastHit"), "m_Collider");
    ASSERT_NE(field, nullptr);
    // Mono counts the field offsets of a value type as if it were boxed, header included. Taking
    // off sizeof(MonoObject) gives the offset within the bare struct, as offsetof does.
    EXPECT_EQ(mono_field_get_offset(field) - sizeof(MonoObject), offsetof(ScriptingRaycastHit, collider));
}

// The binding's own checks, before the scene is asked.
TEST_F(PhysicsBindingsTest, ZeroDirection_FalseWithoutCastingAndTheColliderCleared)
{
    MonoObject* stale = GetScriptingWrapper(collider);
    // The second direction is not exactly zero, but its length of 0.00001 is too short to
    // normalise and is treated the same way.
    for (Vector3f direction : {Vector3f(0, 0, 0), Vector3f(0, 1e-5f, 0)})
    {
        ScriptingRaycastHit record {};
        // The record starts with leftovers from an earlier hit, so a cleared field can be told
        // from one that was left alone.
        record.collider = stale;
        record.distance = 9.0f;
        Vector3f origin(1, 1, 1);
        float distance = 100.0f;
        int mask = -1;
        void* arguments[] = {&origin, &direction, &record, &distance, &mask};
        EXPECT_FALSE(CallBool("Physics", "INTERNAL_CALL_Internal_Raycast", nullptr, arguments, 5));
        EXPECT_EQ(raised, "");
        EXPECT_EQ(record.collider, nullptr);
        // Only the collider is reset on this path; the old distance stays, so callers must go by
        // the returned value or the collider.
        EXPECT_EQ(record.distance, 9.0f);
    }
    EXPECT_TRUE(scene->casts.empty());
}

TEST_F(PhysicsBindingsTest, RaycastNormalisesTheDirectionAndBoundsAnInfiniteDistance)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The direction has length 4, so the scene should get (0, 0, 1). The infinite distance should
    // arrive as FLT_MAX, and the mask 0x21, bits 0 and 5, unchanged.
    const Result result = Raycast(Vector3f(0, 0, -5), Vector3f(0, 0, 4), infinity, 0x21, false);
    EXPECT_EQ(raised, "");
    ASSERT_TRUE(result.hit);
    ASSERT_EQ(scene->casts.size(), 1u);
    EXPECT_EQ(scene->casts[0].ray.origin.z, -5.0f);
    EXPECT_EQ(scene->casts[0].ray.direction.z, 1.0f);
    EXPECT_EQ(scene->casts[0].distance, FLT_MAX);
    EXPECT_EQ(scene->casts[0].layerMask, 0x21u);
    EXPECT_EQ(result.collider, GetScriptingWrapper(collider));
    // The collider has no body yet, and a hit on it gives a null rigidbody rather than an
    // exception.
    EXPECT_EQ(result.rigidbody, nullptr);

    // Through a Ray, whose direction is stored normalised; a finite distance is passed as it is.
    collider->rigidbody = rigidbody;
    const Result throughRay = Raycast(Vector3f(0, 0, 0), Vector3f(3, 4, 0), 12.0f, -1, true);
    ASSERT_TRUE(throughRay.hit);
    // (3, 4, 0) has length 5, which gives 0.6 and 0.8. Neither is exact in binary, hence the
    // comparison with a tolerance. Index 1 is used because the scene keeps the first cast as well.
    EXPECT_FLOAT_EQ(scene->casts[1].ray.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(scene->casts[1].ray.direction.y, 0.8f);
    EXPECT_EQ(scene->casts[1].distance, 12.0f);
    EXPECT_EQ(throughRay.rigidbody, GetScriptingWrapper(rigidbody));

    scene->answer = false;
    const Result miss = Raycast(Vector3f(0, 0, 0), Vector3f(1, 0, 0), 1.0f, -1, false);
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(miss.collider, nullptr);
}

TEST_F(PhysicsBindingsTest, HitRecordInTheScriptsFieldOrder)
{
    // Calls the internal call with a native record instead of going through the managed probe, so
    // the fields are read exactly where the binding wrote them.
    ScriptingRaycastHit record {};
    Vector3f origin(0, 0, 0);
    Vector3f direction(0, 0, 1);
    float distance = 100.0f;
    int mask = -1;
    void* arguments[] = {&origin, &direction, &record, &distance, &mask};
    EXPECT_TRUE(CallBool("Physics", "INTERNAL_CALL_Internal_Raycast", nullptr, arguments, 5));
    EXPECT_EQ(record.point.z, 3.0f);
    EXPECT_EQ(record.normal.y, 1.0f);
    EXPECT_EQ(record.faceID, 7);
    EXPECT_EQ(record.distance, 2.5f);
    EXPECT_EQ(record.uv.x, 0.25f);
    EXPECT_EQ(record.uv.y, 0.75f);
    EXPECT_EQ(record.collider, GetScriptingWrapper(collider));
}

// Without a physics manager nothing is hit.
TEST_F(PhysicsBindingsTest, WithoutAPhysicsManagerNothingIsHit)
{
    // Only the slot is emptied. The scene object lives on, so its list of casts can still be
    // checked, and TearDown deletes it.
    SetGameManager(kPhysicsManagerSlot, nullptr);
    EXPECT_FALSE(Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 10.0f, -1, false).hit);
    EXPECT_TRUE(scene->casts.empty());
}

TEST_F(PhysicsBindingsTest, AttachedRigidbody_AndAGoneCollider)
{
    MonoObject* wrapper = GetScriptingWrapper(collider);
    // A live collider without a body answers null and raises nothing; compare the deleted collider
    // below, where the same getter raises.
    EXPECT_EQ(Call("Collider", "get_attachedRigidbody", wrapper, nullptr, 0), nullptr);
    EXPECT_EQ(raised, "");
    collider->rigidbody = rigidbody;
    EXPECT_EQ(Call("Collider", "get_attachedRigidbody", wrapper, nullptr, 0), GetScriptingWrapper(rigidbody));

    // The collider goes; a hit that still names its wrapper has no rigidbody and raises nothing.
    const ScriptingGCHandle keep = ScriptingGCHandleNewPinned(wrapper);
    // The same steps as destroying an object behind its wrapper: unlink, then delete. The pinned
    // handle taken just before keeps the wrapper usable.
    collider->SetScriptObject(nullptr);
    DeleteObjectWithLabel(collider);
    // Tells TearDown that the collider is already deleted.
    collider = nullptr;
    Call("Collider", "get_attachedRigidbody", wrapper, nullptr, 0);
    EXPECT_EQ(raised, "System.NullReferenceException");
    // RaycastHit.rigidbody of a record naming it (an instance call on the record itself).
    ScriptingRaycastHit record {};
    record.collider = wrapper;
    // An instance method of a value type takes the address of the bare struct as its self. The
    // cast just satisfies the helper's parameter type; no MonoObject header is there.
    EXPECT_EQ(Call("RaycastHit", "get_rigidbody", reinterpret_cast<MonoObject*>(&record), nullptr, 0), nullptr);
    EXPECT_EQ(raised, "");
    ScriptingGCHandleFree(keep);
}

TEST_F(PhysicsBindingsTest, ConvertCollisionToScripting_TheSideByteSwapsTheSides)
{
    TestCollider* second = NewComponent<TestCollider>();
    TestRigidbody* secondBody = NewComponent<TestRigidbody>();
    CollisionRecord collision;
    collision.rigidbodies[0] = rigidbody;
    collision.rigidbodies[1] = secondBody;
    collision.colliders[0] = collider;
    collision.colliders[1] = second;
    collision.relativeVelocity = Vector3f(1, 2, 3);
    // Each contact lists its colliders as A then B, with the normal as side A should see it.
    // Converting for B therefore has to swap the pair and negate the normal.
    collision.contacts = {{{collider, second}, Vector3f(4, 5, 6), Vector3f(0, 1, 0)}, {{collider, second}, Vector3f(7, 8, 9), Vector3f(1, 0, 0)}};

    struct Case
    {
        const char* name;
        uint8_t side;
        Object* rigidbody;
        Object* collider;
        float velocitySign;
        Object* thisCollider;
        Object* otherCollider;
        float normalSign;
    };
    // Each side flips one quantity. Side 1 keeps the velocity (1, 2, 3) and turns the first normal
    // (0, 1, 0) into (0, -1, 0); side 0 gives (-1, -2, -3) and keeps the normal.
    const Case cases[] = {
        {"side 1 (B receives): the other body is A, the velocity as stored, contacts from B", 1, rigidbody, collider, 1.0f, second, collider, -1.0f},
        {"side 0 (A receives): the other body is B, the velocity negated, contacts from A", 0, secondBody, second, -1.0f, collider, second, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both passes convert the same record with just the side changed, so the second one also
        // depends on the conversion leaving the stored velocity and contacts as they were.
        collision.side = c.side;
        MonoObject* managed = ConvertCollisionToScripting(collision);
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(mono_object_get_class(managed), EngineClass("Collision"));
        // mono_field_get_value copies the field to the given address: the whole vector for a
        // struct field, the object pointer for a reference field.
        auto field = [&](const char* name, void* value) {
            MonoClassField* f = mono_class_get_field_from_name(mono_object_get_class(managed), name);
            ASSERT_NE(f, nullptr) << name;
            mono_field_get_value(managed, f, value);
        };
        Vector3f velocity;
        MonoObject* body = nullptr;
        MonoObject* shape = nullptr;
        MonoArray* contacts = nullptr;
        field("m_RelativeVelocity", &velocity);
        field("m_Rigidbody", &body);
        field("m_Collider", &shape);
        field("m_Contacts", &contacts);
        EXPECT_EQ(velocity.x, c.velocitySign * 1.0f);
        EXPECT_EQ(velocity.z, c.velocitySign * 3.0f);
        EXPECT_EQ(body, GetScriptingWrapper(c.rigidbody));
        EXPECT_EQ(shape, GetScriptingWrapper(c.collider));
        ASSERT_EQ(ScriptingArrayLength(contacts), 2);
        // The elements are ContactPoint structs stored inline, which is what allows the array
        // memory to be read as ScriptingContactPoint below.
        EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(contacts))), EngineClass("ContactPoint"));
        const auto* points = static_cast<const ScriptingContactPoint*>(ScriptingArrayElements(contacts, sizeof(ScriptingContactPoint)));
        EXPECT_EQ(points[0].point.x, 4.0f);
        EXPECT_EQ(points[1].point.z, 9.0f);
        EXPECT_EQ(points[0].normal.y, c.normalSign);
        EXPECT_EQ(points[1].normal.x, c.normalSign);
        // Both contacts must name the receiving side's own collider as thisCollider, whichever
        // place it has in the stored pair.
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(points[i].thisCollider, GetScriptingWrapper(c.thisCollider));
            EXPECT_EQ(points[i].otherCollider, GetScriptingWrapper(c.otherCollider));
        }
    }
    // These two were created by this test, so the fixture does not know them; TearDown deletes the
    // other pair.
    DeleteObjectWithLabel(second);
    DeleteObjectWithLabel(secondBody);
}
