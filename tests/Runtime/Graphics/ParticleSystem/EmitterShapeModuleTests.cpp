// The emitter shape module: the geometric properties of every shape type (shell radius,
// hemispheres above the plane, cone directions, flat boxes), the speed each particle keeps,
// emitter scale and rotation, the mesh shape with its cache (built from a Mesh, rebuilt when the
// mesh changes, nothing without triangles), the bounds, and bad input: types outside 0..9 and
// sizes that are not numbers.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmitterShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Placement is random, so the tests check properties of many particles instead of exact positions.
// The scale test also needs the number: at least one particle must land in the outer third of the
// range.
constexpr size_t kCount = 400;

// kCount new particles as the start values leave them: at (1, 2, 3), speed 4 along +z, plus
// `alive` particles before them at (-7, -7, -7).
ParticleBuffer Born(size_t alive = 0)
{
    ParticleBuffer b;
    b.Resize(alive + kCount);
    for (size_t i = 0; i < b.Count(); ++i)
    {
        // The value -7 marks living particles, so any write before the first new one shows up in
        // the comparison.
        const bool old = i < alive;
        b.position[i] = old ? Vector3f(-7, -7, -7) : Vector3f(1, 2, 3);
        b.velocity[i] = old ? Vector3f(-7, -7, -7) : Vector3f(0, 0, 4);
        // A grey of 200 in all channels lets the mesh tests see which channels a mesh colour has
        // changed.
        b.color[i] = ColorRGBA32(200, 200, 200, 200);
    }
    return b;
}

// Runs the module on the particles from index first on, with the system's own settings and emitter
// matrix. Those before first are alive already and must not be touched, so first has to equal the
// alive count given to Born.
void PlaceNew(ParticleSystem& system, ParticleBuffer& b, size_t first = 0)
{
    EmitterShapeModule::InitParticles(system.shape, *system.settings, *system.runtime, b, system.runtime->emitterMatrix, first);
}

// The module adds its placement to the position a particle already has, so taking off the start
// position (1, 2, 3) leaves just the module's share. This holds only for new particles, not for
// those at -7.
Vector3f Offset(const ParticleBuffer& b, size_t i)
{
    return b.position[i] - Vector3f(1, 2, 3);
}
}

TEST(EmitterShapeModule, EveryShapeKeepsEachParticlesSpeed)
{
    for (int type = 0; type <= 9; ++type)
    {
        // The mesh shape needs a mesh and a built cache, so it is tested with its own fixture
        // below.
        if (type == kParticleShapeMesh)
            continue;
        for (uint8_t randomDirection : {uint8_t(0), uint8_t(1)})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " random " << int(randomDirection));
            ParticleSystem system(11);
            system.shape.type = type;
            system.shape.randomDirection = randomDirection;
            system.shape.angle = 30.0f;
            ParticleBuffer b = Born();
            PlaceNew(system, b);
            for (size_t i = 0; i < kCount; ++i)
            {
                // A shape may turn the start velocity (0, 0, 4) but not change its length. The
                // radius is left at the module's default here; a sphere of radius 0 is the
                // exception, checked in ShapeGeometry.
                ASSERT_NEAR(Magnitude(b.velocity[i]), 4.0f, 1e-4f) << i;
            }
        }
    }
}

TEST(EmitterShapeModule, ShapeGeometry)
{
    struct Case
    {
        const char* name;
        int type;
        float radius, angle;
        Vector3f box;
        std::function<void(const ParticleBuffer&, size_t)> check;
    };
    const Case cases[] = {
        {"sphere shell: offsets of length radius along the direction", kParticleShapeSphereShell, 2.5f, 0, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             const Vector3f o = Offset(b, i);
             ASSERT_NEAR(Magnitude(o), 2.5f, 1e-5f);
             // Both vectors are divided by their known length, so a dot product of 1 means that
             // they point the same way: the particle flies straight out from the centre.
             ASSERT_NEAR(Dot(o / 2.5f, b.velocity[i] / 4.0f), 1.0f, 1e-5f);
         }},
        {"sphere volume: inside the radius", kParticleShapeSphere, 2.0f, 0, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) { ASSERT_LE(Magnitude(Offset(b, i)), 2.0f + 1e-5f); }},
        {"a sphere of radius 0: at the emitter, zero velocity", kParticleShapeSphere, 0.0f, 0, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             ASSERT_EQ(Offset(b, i), Vector3f::zero);
             // An offset of no length gives no direction, so the particle loses its speed of 4 and
             // stands still.
             ASSERT_EQ(b.velocity[i], Vector3f::zero);
         }},
        {"hemisphere volume: never below the plane", kParticleShapeHemisphere, 1.5f, 0, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             ASSERT_GE(Offset(b, i).z, 0.0f);
             ASSERT_GE(b.velocity[i].z, 0.0f);
         }},
        {"hemisphere shell: never below the plane", kParticleShapeHemisphereShell, 1.5f, 0, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             ASSERT_GE(Offset(b, i).z, 0.0f);
             // The distance is checked as well as the side: points mirrored or clamped to the
             // plane would have to stay on the shell.
             ASSERT_NEAR(Magnitude(Offset(b, i)), 1.5f, 1e-5f);
         }},
        {"cone base with angle 0: straight along z", kParticleShapeCone, 1.0f, 0.0f, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             ASSERT_EQ(b.velocity[i], Vector3f(0, 0, 4));
             // The base is a flat disc: no offset along z, and the distance from the middle at
             // most the radius.
             ASSERT_EQ(Offset(b, i).z, 0.0f);
             ASSERT_LE(Magnitude(Offset(b, i)), 1.0f + 1e-5f);
         }},
        {"cone base edge: on the rim", kParticleShapeConeShell, 2.0f, 45.0f, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             ASSERT_NEAR(Magnitude(Offset(b, i)), 2.0f, 1e-5f);
             // On the edge each particle leans outward by the full angle, so its z speed is 4 x
             // cos 45 degrees, about 2.83. In the volume case below, the angle is only an upper
             // limit.
             ASSERT_NEAR(b.velocity[i].z, 4.0f * std::cos(kPI / 4), 1e-4f);
         }},
        {"cone volume: along the opening", kParticleShapeConeVolume, 1.0f, 20.0f, Vector3f(1, 1, 1),
         [](const ParticleBuffer& b, size_t i) {
             ASSERT_GE(Offset(b, i).z, 0.0f);
             // The table sets no length, so the limit of 5 rests on the module's default. The next
             // check allows a tilt of up to 20 degrees, which is a z share of at least about 0.94.
             ASSERT_LE(Offset(b, i).z, 5.0f);
             ASSERT_GE(b.velocity[i].z / 4.0f, std::cos(20.0f / 180.0f * kPI) - 1e-5f);
         }},
        {"box (2, 0, 0): a line along x", kParticleShapeBox, 1.0f, 0, Vector3f(2, 0, 0),
         [](const ParticleBuffer& b, size_t i) {
             const Vector3f o = Offset(b, i);
             ASSERT_EQ(o.y, 0.0f);
             ASSERT_EQ(o.z, 0.0f);
             // Box sizes are full extents around the centre: a size of 2 reaches from -1 to 1. The
             // box leaves the velocity as it was.
             ASSERT_LE(std::fabs(o.x), 1.0f);
             ASSERT_EQ(b.velocity[i], Vector3f(0, 0, 4));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem system(5);
        system.shape.type = c.type;
        system.shape.radius = c.radius;
        system.shape.angle = c.angle;
        system.shape.boxSize = c.box;
        ParticleBuffer b = Born();
        PlaceNew(system, b);
        for (size_t i = 0; i < kCount; ++i)
        {
            SCOPED_TRACE(i);
            c.check(b, i);
            // An ASSERT inside the lambda only returns from the lambda. Without this check the
            // loops would go on and report the same failure for hundreds of particles.
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(EmitterShapeModule, OffsetsAreScaledAndRotatedByTheEmitter)
{
    ParticleSystem system(2);
    system.shape.type = kParticleShapeBox;
    system.shape.boxSize = Vector3f(2, 0, 0);
    // The scale has to be applied before the rotation: the box reaches 1 along x, the scale makes
    // that 3, and the rotation turns it to y. In the other order the scale along x would miss the
    // turned offsets, and y would stay within 1.
    system.runtime->emitterScale = Vector3f(3, 1, 1);
    // 90 degrees about z: x becomes y.
    system.runtime->emitterMatrix.SetTR(Vector3f(0, 0, 0), Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    ParticleBuffer b = Born();
    // The axis array has to be switched on before the particles are placed, as the loop below
    // reads what the module stored there.
    b.EnableAxis();
    PlaceNew(system, b);
    float largest = 0.0f;
    for (size_t i = 0; i < kCount; ++i)
    {
        const Vector3f o = Offset(b, i);
        ASSERT_NEAR(o.x, 0.0f, 1e-5f);
        ASSERT_LE(std::fabs(o.y), 3.0f + 1e-5f);
        largest = std::max(largest, std::fabs(o.y));
        ASSERT_EQ(b.axisOfRotation[i], kParticleDefaultAxis);   // along z there is no cross product
    }
    EXPECT_GT(largest, 2.0f);   // the scale of 3 took part
}

TEST(EmitterShapeModule, TypesOutsideTheRangeAndBadSizesLeaveOtherParticlesAlone)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Just below the range, just above it and far beyond: an unknown type must not place anything,
    // so the start values come back exactly.
    for (int type : {-1, 10, 1000})
    {
        SCOPED_TRACE(type);
        ParticleSystem system;
        system.shape.type = type;
        ParticleBuffer b = Born();
        PlaceNew(system, b);
        for (size_t i = 0; i < kCount; ++i)
        {
            ASSERT_EQ(b.position[i], Vector3f(1, 2, 3));
            ASSERT_EQ(b.velocity[i], Vector3f(0, 0, 4));
        }
    }
    // The mesh type is part of this loop although no mesh is set, so it runs with an empty cache.
    for (int type = 0; type <= 9; ++type)
        for (float bad : {nan, inf})
        {
            SCOPED_TRACE(testing::Message() << type << " " << bad);
            ParticleSystem system;
            system.shape.type = type;
            system.shape.radius = bad;
            system.shape.angle = bad;
            system.shape.length = bad;
            system.shape.boxSize = Vector3f(bad, bad, bad);
            system.runtime->emitterScale = Vector3f(bad, 1, 1);
            // The matrix is spoiled in all 16 elements, so the bad numbers reach the particles
            // through the emitter as well as through the shape's sizes.
            for (int k = 0; k < 16; ++k)
                system.runtime->emitterMatrix[k] = bad;
            ParticleBuffer b = Born(3);
            PlaceNew(system, b, 3);
            // Only the three living particles are checked. The new ones may take on the bad
            // numbers, but none of it may be written before index 3.
            for (size_t i = 0; i < 3; ++i)
            {
                ASSERT_EQ(b.position[i], Vector3f(-7, -7, -7));
                ASSERT_EQ(b.velocity[i], Vector3f(-7, -7, -7));
            }
        }
}

TEST(EmitterShapeModule, BoundsOfEachShape)
{
    EmitterShapeModule m;
    m.radius = 2.0f;
    m.angle = 30.0f;
    m.length = 4.0f;
    m.boxSize = Vector3f(2, 4, 6);
    struct Case
    {
        int type;
        Vector3f min, max;
    };
    // The widest reach of the cone volume: the length of 4 runs along the slope, so at 30 degrees
    // it adds 4 x 0.5 = 2 to the radius of 2, giving 4. For the same reason its height is 4 x cos
    // 30 degrees, about 3.46, and not 4.
    const float e = 2.0f + 4.0f * 0.5f;
    // The box (2, 4, 6) gives half of each size on either side. Type 3 starts at the plane z = 0,
    // type 4 is flat in it, and type 6 shrinks to a point as the module has no mesh. The unknown
    // type 42 gets the same bounds as type 0.
    const Case cases[] = {
        {0, Vector3f(-2, -2, -2), Vector3f(2, 2, 2)},
        {3, Vector3f(-2, -2, 0), Vector3f(2, 2, 2)},
        {4, Vector3f(-2, -2, 0), Vector3f(2, 2, 0)},
        {5, Vector3f(-1, -2, -3), Vector3f(1, 2, 3)},
        {6, Vector3f::zero, Vector3f::zero},
        {9, Vector3f(-e, -e, 0), Vector3f(e, e, 4.0f * std::cos(kPI / 6))},
        {42, Vector3f(-2, -2, -2), Vector3f(2, 2, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        m.type = c.type;
        Vector3f lo, hi;
        EmitterShapeModule::GetBounds(m, lo, hi);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(lo[k], c.min[k], 1e-5f);
            EXPECT_NEAR(hi[k], c.max[k], 1e-5f);
        }
    }
}

namespace
{
// Holds the meshes a test makes and deletes them when it ends. TearDown runs after the test body
// has returned, so the particle systems declared there are gone before the meshes they point to.
class MeshShapeTest : public ::testing::Test
{
protected:
    // The engine's classes have to be set up before MakeMesh can create an object by its class.
    void SetUp() override { InitializeEngineClassesOnce(); }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DeleteObjectWithLabel(mesh);
    }
    // Creates a mesh with one submesh of triangles, or with bare vertices if the index list is
    // empty. The fixture keeps ownership, so the reference is good until TearDown and the caller
    // must not delete it.
    Mesh& MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
        // Stored before it is filled, so it is deleted even if a check fails afterwards.
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        if (!triangles.empty())
        {
            // EXPECT and not ASSERT, because a fatal gtest assertion can only stand in a function
            // that returns void.
            EXPECT_TRUE(mesh->SetIndicesComplex(triangles.data(), uint32_t(triangles.size()), 0, kMeshTopologyTriangles, 0));
        }
        return *mesh;
    }
    std::vector<Mesh*> m_Meshes;
};
}

TEST_F(MeshShapeTest, TheCacheIsBuiltFromTheMeshAndRebuiltWhenItChanges)
{
    Mesh& mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0)}, {0, 1, 2});
    const std::vector<ColorRGBA32> colors(3, ColorRGBA32(255, 0, 255, 255));
    mesh.SetColors32(colors.data(), 3);
    ParticleSystem system;
    system.shape.type = kParticleShapeMesh;
    system.shape.mesh = &mesh;
    EmitterShapeModule::UpdateMeshCache(system.shape);
    // A reference, not a copy: the checks below see what later updates do to the cache.
    const ParticleShapeMeshCache& cache = system.shape.meshCache;
    ASSERT_EQ(cache.vertices.size(), 3u);
    ASSERT_EQ(cache.triangles.size(), 1u);
    // A right triangle with two sides of 2 has the area 2 x 2 / 2 = 2.
    EXPECT_FLOAT_EQ(cache.totalArea, 2.0f);
    EXPECT_EQ(cache.vertices[1].position, Vector3f(2, 0, 0));

    // Nothing changed: nothing rebuilt.
    const ParticleShapeMeshCache::Vertex* before = cache.vertices.data();
    EmitterShapeModule::UpdateMeshCache(system.shape);
    EXPECT_EQ(cache.vertices.data(), before);

    const Vector3f moved[] = {Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0)};
    // The shape still points to the same mesh, so the update has to notice the change of its
    // vertices and not just a change of the mesh. The sides double and the area goes from 2 to 4 x
    // 4 / 2 = 8.
    mesh.SetVertices(moved, 3);
    EmitterShapeModule::UpdateMeshCache(system.shape);
    EXPECT_FLOAT_EQ(cache.totalArea, 8.0f);

    // Corners, edges and the inside all belong to the same closed triangle, so one set of limits
    // serves the three ways: x and y not below 0, and x + y at most 4.
    for (int emission : {kParticleMeshVertex, kParticleMeshEdge, kParticleMeshTriangle})
    {
        SCOPED_TRACE(emission);
        system.shape.meshEmission = emission;
        ParticleBuffer b = Born();
        PlaceNew(system, b);
        for (size_t i = 0; i < kCount; ++i)
        {
            const Vector3f o = Offset(b, i);
            ASSERT_NEAR(o.z, 0.0f, 1e-5f);
            ASSERT_GE(o.x, -1e-5f);
            ASSERT_GE(o.y, -1e-5f);
            ASSERT_LE(o.x + o.y, 4.0f + 1e-4f);
            if (emission == kParticleMeshEdge)
            {
                // An edge point lies on one of the three sides: x = 0, y = 0 or the slanted one,
                // where x + y = 4.
                ASSERT_TRUE(std::fabs(o.x) < 1e-4f || std::fabs(o.y) < 1e-4f || std::fabs(o.x + o.y - 4.0f) < 1e-3f) << o.x << " " << o.y;
            }
            // Modulated by the mesh's magenta: green gone.
            ASSERT_EQ(b.color[i].g, 0);
            // Red is multiplied by a full 255 and stays at 200, so the green of 0 above comes from
            // the mesh colour and not from a cleared particle colour.
            ASSERT_EQ(b.color[i].r, 200);
        }
    }

    // Another mesh, then none: the cache follows.
    Mesh& other = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)}, {0, 1, 2, 1, 3, 2});
    system.shape.mesh = &other;
    EmitterShapeModule::UpdateMeshCache(system.shape);
    EXPECT_EQ(cache.triangles.size(), 2u);
    system.shape.mesh = PPtr<Mesh>();
    EmitterShapeModule::UpdateMeshCache(system.shape);
    // The old triangles must go with the mesh, or particles would still be placed on a mesh that
    // is no longer set.
    EXPECT_TRUE(cache.vertices.empty());
}

TEST_F(MeshShapeTest, AMeshWithoutTrianglesOrWithoutACacheLeavesTheStartPlacement)
{
    Mesh& points = MakeMesh({Vector3f(5, 5, 5), Vector3f(6, 6, 6)}, {});
    struct Case
    {
        const char* name;
        Mesh* mesh;
        bool update;
    };
    // In the middle case UpdateMeshCache is never called: placing particles reads just the cache
    // and has to cope with an empty one.
    const Case cases[] = {{"no triangles", &points, true}, {"no cache built", &points, false}, {"no mesh", nullptr, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem system;
        system.shape.type = kParticleShapeMesh;
        system.shape.mesh = c.mesh;
        if (c.update)
            EmitterShapeModule::UpdateMeshCache(system.shape);
        ParticleBuffer b = Born();
        PlaceNew(system, b);
        for (size_t i = 0; i < kCount; ++i)
        {
            ASSERT_EQ(b.position[i], Vector3f(1, 2, 3));
            ASSERT_EQ(b.velocity[i], Vector3f(0, 0, 4));
            // The green of 200 shows that the colour is left alone too, not only position and
            // velocity.
            ASSERT_EQ(b.color[i].g, 200);
        }
    }
}
