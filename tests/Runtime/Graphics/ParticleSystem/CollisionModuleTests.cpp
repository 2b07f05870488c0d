// The collision module: reflection with bounce and dampen, lifetime loss and the kill speed (the
// particle moved into a killed one's slot is tested in the same pass), planes mode's radius,
// planes from transforms (a destroyed one leaves no gap), world mode through a raycast double
// (cached planes, no raycast interface, rotating budget windows) and particles that are not
// finite.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Deformation/RaycastSegments.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The floor y = 0 facing up as the physics scene: every segment that crosses it hits; the
// segments asked for are recorded.
class FloorRaycast : public RaycastInterface
{
public:
    // Writes the hits packed at the front of the array and returns their number. Each hit carries
    // the index of its segment, since segments that miss leave no entry. At most one hit per
    // segment is written, so room for count hits is enough.
    int Intersect(const RaycastSegment* segments, int count, SegmentHit* hits, uint32_t, bool staticOnly) override
    {
        lastStaticOnly = staticOnly;
        int n = 0;
        for (int i = 0; i < count; ++i)
        {
            // Recorded before the crossing test, so segments that miss count as asked for too. The
            // tests compare these values with particle indices.
            asked.push_back(segments[i].userValue);
            const Vector3f a = segments[i].start, b = segments[i].end;
            if (a.y >= 0.0f && b.y < 0.0f)
            {
                // The condition makes a.y - b.y greater than 0, so the division is defined. From y
                // = 0.2 to y = -0.2, t is 0.2 / 0.4 = 0.5, the middle of the segment.
                const float t = a.y / (a.y - b.y);
                hits[n++] = SegmentHit{i, a + (b - a) * t, Vector3f(0, 1, 0)};
            }
        }
        return n;
    }
    std::vector<int32_t> asked;
    bool lastStaticOnly = false;
};

class CollisionModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        // The raycast interface is global. It is saved here and put back in TearDown, or later
        // tests would call into an m_Floor that no longer exists.
        m_Saved = GetRaycastInterface();
        SetRaycastInterface(&m_Floor);
        m_Module.enabled = 1;
    }
    void TearDown() override
    {
        SetRaycastInterface(m_Saved);
        // Releases the planes a PrepareFrame call left in the runtime. The pointer must not be
        // m_Plane at this point, because the fixture owns that one; Collide therefore takes it out
        // after each step.
        CollisionModule::FreeFrame(m_Runtime);
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
    }
    // One plane y = 0 facing up, planes mode.
    void UseFloorPlane(float radius)
    {
        m_Module.type = CollisionModule::kPlanes;
        m_Module.radius = radius;
        m_Plane = Plane(Vector3f(0, 1, 0), 0.0f);
        m_Runtime.collisionPlanes = nullptr;
        m_Runtime.collisionPlaneCount = 0;
        // Stays set for the rest of the test, so every later Collide lends the plane to the
        // runtime for the length of its Update.
        m_Borrowed = true;
    }
    // Runs one module step over the particles from first on. In planes mode it stands in for
    // PrepareFrame by pointing the runtime at the fixture's own plane, and clears pointer and
    // count before returning.
    void Collide(ParticleBuffer& b, float dt, size_t first = 0)
    {
        if (m_Borrowed)
        {
            m_Runtime.collisionPlanes = &m_Plane;
            m_Runtime.collisionPlaneCount = 1;
        }
        CollisionModule::Update(m_Module, m_Settings, m_Runtime, b, first, dt);
        if (m_Borrowed)
        {
            m_Runtime.collisionPlanes = nullptr;
            m_Runtime.collisionPlaneCount = 0;
        }
    }
    Transform& MakePlaneObject(const Vector3f& position)
    {
        // The component names end with a null pointer. The object goes into m_Objects, and
        // TearDown destroys whatever is still listed there.
        GameObject& object = CreateGameObject("plane", "Transform", nullptr);
        m_Objects.push_back(&object);
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetPosition(position);
        return transform;
    }

    FloorRaycast m_Floor;
    RaycastInterface* m_Saved = nullptr;
    CollisionModule m_Module;
    ParticleSystemSettings m_Settings;
    ParticleSystemRuntime m_Runtime;
    Plane m_Plane{Vector3f(0, 1, 0), 0.0f};
    bool m_Borrowed = false;
    std::vector<GameObject*> m_Objects;
};

// A particle that ended the step at position with velocity (so it came from position - v dt).
ParticleBuffer OneParticle(const Vector3f& position, const Vector3f& velocity)
{
    ParticleBuffer b = ParticleModuleTest::MakeParticles(1);
    b.position[0] = position;
    b.velocity[0] = velocity;
    return b;
}

// Dampen scales the whole velocity after the hit, bounce only the part along the normal. With both
// at 0.5, x becomes 3 * 0.5 = 1.5 and y becomes 4 * 0.5 * 0.5 = 1.
TEST_F(CollisionModuleTest, ReflectionFollowsBounceAndDampen)
{
    struct Case
    {
        const char* name;
        float dampen, bounce;
        Vector3f expected;  // velocity after hitting the floor with (3, -4, 0)
    } const cases[] = {
        {"mirror", 0.0f, 1.0f, Vector3f(3, 4, 0)},
        {"no bounce keeps the tangential part", 0.0f, 0.0f, Vector3f(3, 0, 0)},
        {"no bounce, dampen 0.5", 0.5f, 0.0f, Vector3f(1.5f, 0, 0)},
        {"half bounce, dampen 0.5", 0.5f, 0.5f, Vector3f(1.5f, 1.0f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Module.type = CollisionModule::kWorld;
        m_Module.dampen = c.dampen;
        m_Module.bounce = c.bounce;
        ParticleBuffer b = OneParticle(Vector3f(0.3f, -0.2f, 0), Vector3f(3, -4, 0)); // from (0, 0.2) at dt 0.1
        m_Runtime.raycastBudget = 1;
        Collide(b, 0.1f);
        ASSERT_EQ(b.Count(), 1u);
        EXPECT_NEAR(b.velocity[0].x, c.expected.x, 1e-5f);
        EXPECT_NEAR(b.velocity[0].y, c.expected.y, 1e-5f);
        EXPECT_NEAR(b.velocity[0].z, c.expected.z, 1e-5f);
        // Turning the velocity is not enough: the particle ended the step at y = -0.2 and must be
        // put back on the upper side of the floor.
        EXPECT_GE(b.position[0].y, 0.0f);
    }
    // The exact mirror keeps the speed: 5 before, 5 after.
    m_Module.dampen = 0.0f;
    m_Module.bounce = 1.0f;
    ParticleBuffer b = OneParticle(Vector3f(0.3f, -0.2f, 0), Vector3f(3, -4, 0));
    Collide(b, 0.1f);
    EXPECT_FLOAT_EQ(Magnitude(b.velocity[0]), 5.0f);
}

TEST_F(CollisionModuleTest, LifetimeLossOneKillsAtTheFirstHit)
{
    m_Module.type = CollisionModule::kWorld;
    m_Module.lifetimeLoss = 1.0f;
    ParticleBuffer b = OneParticle(Vector3f(0, -0.1f, 0), Vector3f(0, -2, 0));
    b.lifetime[0] = 0.9f; // some of it lived already; the full start lifetime goes
    Collide(b, 0.1f);
    EXPECT_EQ(b.Count(), 0u);
    // Without the loss it survives.
    m_Module.lifetimeLoss = 0.0f;
    ParticleBuffer kept = OneParticle(Vector3f(0, -0.1f, 0), Vector3f(0, -2, 0));
    Collide(kept, 0.1f);
    EXPECT_EQ(kept.Count(), 1u);
}

TEST_F(CollisionModuleTest, ASlowParticleDiesAndTheOneMovedIntoItsSlotIsTestedInTheSamePass)
{
    m_Module.type = CollisionModule::kWorld;
    m_Module.bounce = 0.0f;          // only the tangential part stays: 0 for straight falls
    // A straight fall without bounce leaves speed 0, which is below 0.5, so the hit kills the
    // particle.
    m_Module.minKillSpeed = 0.5f;
    ParticleBuffer b = ParticleModuleTest::MakeParticles(4);
    // 0 and 3 fall straight onto the floor and die; 3 moves into slot 0 and must be tested with
    // its own plane, then 2 moves in with its own record (none: it flies above the floor).
    const Vector3f starts[] = {Vector3f(0, -0.1f, 0), Vector3f(5, 3, 0), Vector3f(6, 3, 0), Vector3f(7, -0.1f, 0)};
    const Vector3f velocities[] = {Vector3f(0, -2, 0), Vector3f(1, 0, 0), Vector3f(1, 0.5f, 0), Vector3f(0, -2, 0)};
    for (size_t i = 0; i < 4; ++i)
    {
        b.position[i] = starts[i];
        b.velocity[i] = velocities[i];
    }
    Collide(b, 0.1f);
    // Slot 0 loses particle 0, takes in 3, loses that too and takes in 2; particle 1 never moves.
    // Going on to slot 1 right after the first kill would leave particle 3 alive in slot 0.
    ASSERT_EQ(b.Count(), 2u);
    EXPECT_EQ(b.position[0], Vector3f(6, 3, 0));
    EXPECT_EQ(b.velocity[0], Vector3f(1, 0.5f, 0));
    EXPECT_EQ(b.position[1], Vector3f(5, 3, 0));
}

// The radius shifts the surface: a particle collides once its centre is closer to the plane than
// 0.5, even if it has not reached the plane itself.
TEST_F(CollisionModuleTest, PlanesModeCollidesWithinTheRadiusOnly)
{
    struct Case
    {
        float height;
        bool collides;
    } const cases[] = {{0.4f, true}, {0.6f, false}, {-0.3f, true}};
    // At height 0.4 the particle is 0.1 too deep and ends at 0.6. At -0.3 it is 0.8 too deep and
    // ends at 1.3. At 0.6 it is still clear of the radius.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        UseFloorPlane(0.5f);
        ParticleBuffer b = OneParticle(Vector3f(0, c.height, 0), Vector3f(0, -1, 0));
        Collide(b, 0.02f);
        // An upward velocity is the sign of a bounce, since each particle starts out falling at
        // speed 1.
        EXPECT_EQ(b.velocity[0].y > 0.0f, c.collides);
        if (c.collides)
        {
            EXPECT_NEAR(b.position[0].y, 0.5f + (0.5f - c.height), 1e-5f); // mirrored about the radius
        }
    }
}

TEST_F(CollisionModuleTest, PlanesComeFromTheTransformsThatStillExistWithoutAGap)
{
    Transform& a = MakePlaneObject(Vector3f(0, 1, 0));
    Transform& gone = MakePlaneObject(Vector3f(0, 2, 0));
    Transform& c = MakePlaneObject(Vector3f(0, 0, 3));
    Quaternionf turn;
    EulerToQuaternion(turn, Vector3f(3.14159265f / 2.0f, 0, 0)); // up turned onto +z
    c.SetRotation(turn);
    // The used slots 0, 2 and 5 have holes between them, and slot 2 loses its object below. The
    // two planes that remain must end up at indices 0 and 1.
    m_Module.planes[0] = &a;
    m_Module.planes[2] = &gone;
    m_Module.planes[5] = &c;
    GameObject* goneObject = gone.GetGameObjectPtr();
    // Taken off the list before it is destroyed, or TearDown would destroy the same object a
    // second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), goneObject));
    DestroyGameObjectHierarchy(*goneObject);
    CollisionModule::PrepareFrame(m_Module, m_Settings, m_Runtime);
    ASSERT_EQ(m_Runtime.collisionPlaneCount, 2);
    EXPECT_NEAR(m_Runtime.collisionPlanes[0].normal.y, 1.0f, 1e-5f);
    // The plane satisfies dot(normal, p) + distance = 0, so with the normal up and the point (0,
    // 1, 0) the distance is -1.
    EXPECT_NEAR(m_Runtime.collisionPlanes[0].distance, -1.0f, 1e-5f);
    // The absolute values leave the sense of the rotation open: the normal may point along +z or
    // -z, with the distance changing sign along with it.
    EXPECT_NEAR(std::fabs(m_Runtime.collisionPlanes[1].normal.z), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m_Runtime.collisionPlanes[1].distance), 3.0f, 1e-5f);
    CollisionModule::FreeFrame(m_Runtime);
    // Pointer and count are cleared together, and TearDown calls FreeFrame once more, so freeing
    // an already empty runtime has to work.
    EXPECT_EQ(m_Runtime.collisionPlanes, nullptr);
    EXPECT_EQ(m_Runtime.collisionPlaneCount, 0);
}

TEST_F(CollisionModuleTest, ACachedPlaneDoesNotCollideAParticleMovingAwayOrNotCrossing)
{
    m_Module.type = CollisionModule::kWorld;
    m_Module.quality = CollisionModule::kMedium;
    m_Module.voxelSize = 1.0f;
    // The plane of the floor cached for downward rays in the cell of (0.5, 0.5, 0.5).
    m_Module.planeCache.Insert(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, -1, 0), Plane(Vector3f(0, 1, 0), 0.0f), 1.0f);
    // The same plane is cached for upward rays as well. Without it the particle moving away would
    // simply find nothing in the cache, and the check of its direction would not be tested.
    m_Module.planeCache.Insert(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0), Plane(Vector3f(0, 1, 0), 0.0f), 1.0f);
    struct Case
    {
        const char* name;
        Vector3f position, velocity;
        bool collides;
    } const cases[] = {
        {"crossing down", Vector3f(0.5f, -0.1f, 0.5f), Vector3f(0, -6, 0), true},
        {"moving away", Vector3f(0.5f, 0.9f, 0.5f), Vector3f(0, 1, 0), false},
        {"down without reaching it", Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, -1, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Runtime.raycastBudget = 0; // no ray: the cache answers
        m_Floor.asked.clear();
        ParticleBuffer b = OneParticle(c.position, c.velocity);
        Collide(b, 0.1f);
        EXPECT_TRUE(m_Floor.asked.empty());
        // The second condition is needed because the particle moving away has an upward velocity
        // from the start, which must not count as a bounce.
        EXPECT_EQ(b.velocity[0].y > 0.0f && c.velocity.y < 0.0f, c.collides);
        if (!c.collides)
        {
            EXPECT_EQ(b.velocity[0], c.velocity);
        }
    }
}

TEST_F(CollisionModuleTest, WithoutARaycastInterfaceParticlesPassThrough)
{
    // The particle crosses the floor as in the tests above, but with no interface to ask, velocity
    // and position must both come back unchanged.
    SetRaycastInterface(nullptr);
    m_Module.type = CollisionModule::kWorld;
    ParticleBuffer b = OneParticle(Vector3f(0, -0.1f, 0), Vector3f(0, -2, 0));
    Collide(b, 0.1f);
    EXPECT_EQ(b.velocity[0], Vector3f(0, -2, 0));
    EXPECT_EQ(b.position[0], Vector3f(0, -0.1f, 0));
}

TEST_F(CollisionModuleTest, ABudgetBelowTheCountRaycastsRotatingWindowsFrameByFrame)
{
    m_Module.type = CollisionModule::kWorld;
    m_Module.quality = CollisionModule::kMedium;
    ParticleBuffer b = ParticleModuleTest::MakeParticles(5);
    for (size_t i = 0; i < 5; ++i)
    {
        // All particles stay high above the floor, so no ray hits and nothing is cached or
        // bounced. The recorded indices then depend on the budget alone.
        b.position[i] = Vector3f(static_cast<float>(i) * 10.0f, 5, 0);
        b.velocity[i] = Vector3f(0, -1, 0);
    }
    // With 5 particles and 2 rays a frame, the third window holds only particle 4 and does not
    // wrap round to 0; the fourth frame starts over. The place reached carries over from one
    // Collide to the next.
    const std::vector<int32_t> windows[] = {{0, 1}, {2, 3}, {4}, {0, 1}};
    for (const std::vector<int32_t>& window : windows)
    {
        // Set anew before each step, so every frame starts with its full two rays whatever the
        // previous one used.
        m_Runtime.raycastBudget = 2;
        m_Floor.asked.clear();
        Collide(b, 0.1f);
        EXPECT_EQ(m_Floor.asked, window);
        EXPECT_TRUE(m_Floor.lastStaticOnly); // the cache is there: static shapes only
    }
    // Quality high: every particle, every step, moving shapes too.
    m_Module.quality = CollisionModule::kHigh;
    m_Runtime.raycastBudget = 5;
    m_Floor.asked.clear();
    Collide(b, 0.1f);
    EXPECT_EQ(m_Floor.asked, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(m_Floor.lastStaticOnly);
}

TEST_F(CollisionModuleTest, ParticlesThatAreNotFiniteCastNoRayAndAreNotBounced)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    m_Module.type = CollisionModule::kWorld;
    ParticleBuffer b = ParticleModuleTest::MakeParticles(4);
    // The y values alone describe a crossing, and FloorRaycast decides by y only. If this segment
    // were cast it would be reported as a hit, so the module has to reject it beforehand.
    b.position[0] = Vector3f(nan, -0.1f, 0);
    b.velocity[0] = Vector3f(0, -2, 0);
    b.position[1] = Vector3f(0, -0.1f, 0);
    // An infinite velocity puts the start of the step at y = +infinity, so the segment is not
    // finite although the position is.
    b.velocity[1] = Vector3f(0, -inf, 0);
    b.position[2] = Vector3f(0, -0.1f, 0);
    b.velocity[2] = Vector3f(nan, -2, 0);
    b.position[3] = Vector3f(0, -0.1f, 0);  // the finite one still bounces
    b.velocity[3] = Vector3f(0, -2, 0);
    Collide(b, 0.1f);
    EXPECT_EQ(m_Floor.asked, (std::vector<int32_t>{3}));
    // Skipping a particle does not remove it: all four are still there, and the broken ones keep
    // their velocity.
    ASSERT_EQ(b.Count(), 4u);
    EXPECT_EQ(b.velocity[1].y, -inf);
    EXPECT_EQ(b.velocity[0].y, -2.0f);
    EXPECT_GT(b.velocity[3].y, 0.0f);
    // Planes mode does not bounce them either.
    UseFloorPlane(0.5f);
    // At height 0.2 the particle is inside the radius of 0.5 and would bounce if its velocity were
    // finite. Only y is compared afterwards, because NaN never equals itself.
    ParticleBuffer p = OneParticle(Vector3f(0, 0.2f, 0), Vector3f(nan, -1, 0));
    Collide(p, 0.02f);
    EXPECT_EQ(p.velocity[0].y, -1.0f);
}

TEST_F(CollisionModuleTest, ResettingThePlaneCacheEmptiesItToThirtyTwoBuckets)
{
    // The points are 3 apart with a voxel size of 1, so each insert opens a new cell and the table
    // must grow past its 32 buckets.
    for (int i = 0; i < 100; ++i)
        m_Module.planeCache.Insert(Vector3f(static_cast<float>(i) * 3.0f, 0, 0), Vector3f(0, -1, 0), Plane(Vector3f(0, 1, 0), 0.0f), 1.0f);
    ASSERT_GT(m_Module.planeCache.GetBucketCount(), 32u);
    CollisionModule::ResetPlaneCache(m_Module);
    EXPECT_EQ(m_Module.planeCache.GetEntryCount(), 0u);
    EXPECT_EQ(m_Module.planeCache.GetBucketCount(), 32u);
    Plane found;
    // An entry for this very point and direction was inserted at i = 0, so a reset that only
    // changed the counts would still find it.
    EXPECT_FALSE(m_Module.planeCache.Find(Vector3f(0, 0, 0), Vector3f(0, -1, 0), found, 1.0f));
    // 16 entries fit; the 17th grows the table.
    for (int i = 0; i < 16; ++i)
        m_Module.planeCache.Insert(Vector3f(static_cast<float>(i) * 3.0f, 0, 0), Vector3f(0, -1, 0), Plane(Vector3f(0, 1, 0), 0.0f), 1.0f);
    EXPECT_EQ(m_Module.planeCache.GetBucketCount(), 32u);
    // The loop above ended at x = 45, so 100 is a new cell and really adds a 17th entry. The table
    // then doubles from 32 to 64 buckets.
    m_Module.planeCache.Insert(Vector3f(100.0f, 0, 0), Vector3f(0, -1, 0), Plane(Vector3f(0, 1, 0), 0.0f), 1.0f);
    EXPECT_EQ(m_Module.planeCache.GetBucketCount(), 64u);
}
} // namespace
