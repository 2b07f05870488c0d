// The particle vertex writers: the billboard's corners at rotation 0 and turned, the size limit,
// texture-sheet frames, stretched quads (also at zero velocity), axis quads, and the mesh
// writers' colour and streams.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemVertices.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Particle 0 at the position with size and rotation; the render data copies the particles.
struct OneParticle
{
    ParticleBuffer particles = ParticleModuleTest::MakeParticles(1);
    std::vector<ColorRGBA32> colors{ColorRGBA32(10, 20, 30, 40)};
    std::vector<float> sizes{1.0f};
    std::vector<float> frames;
    ParticleRenderData data;
    ParticleFrameParams params;
    ParticleRendererSettings settings;
    ParticleQuadVertex quad[4];

    OneParticle(const Vector3f& position, float size, float rotation)
    {
        particles.position[0] = position;
        particles.rotation[0] = rotation;
        sizes[0] = size;
        data.color = colors.data();
        data.size = sizes.data();
    }
    void Write(int mode)
    {
        settings.renderMode = mode;
        std::memset(quad, 0xCD, sizeof(quad));
        WriteParticleQuads(quad, params, settings, particles, data, 0, 1, Matrix4x4f::identity, Matrix3x3f::identity);
    }
};

void ExpectCorner(const ParticleQuadVertex& v, float x, float y, float z)
{
    EXPECT_NEAR(v.position.x, x, 1e-5f);
    EXPECT_NEAR(v.position.y, y, 1e-5f);
    EXPECT_NEAR(v.position.z, z, 1e-5f);
}
}

TEST(ParticleVertices, ABillboardAtRotationZeroIsAnAxisAlignedSquareAndTurnsClockwise)
{
    OneParticle p(Vector3f(1.0f, 2.0f, -5.0f), 2.0f, 0.0f);
    p.Write(kParticleRenderBillboard);
    ExpectCorner(p.quad[0], 0.0f, 3.0f, -5.0f);   // (c.x - h, c.y + h)
    ExpectCorner(p.quad[1], 2.0f, 3.0f, -5.0f);
    ExpectCorner(p.quad[2], 2.0f, 1.0f, -5.0f);
    ExpectCorner(p.quad[3], 0.0f, 1.0f, -5.0f);
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(p.quad[k].u, uv[k][0]);
        EXPECT_EQ(p.quad[k].v, uv[k][1]);
        EXPECT_EQ(p.quad[k].nextU, uv[k][0]);
        EXPECT_EQ(p.quad[k].blend, 0.0f);
        EXPECT_EQ(p.quad[k].zero, 0.0f);
        EXPECT_EQ(p.quad[k].color, ColorRGBA32(10, 20, 30, 40));
    }
    // A quarter turn moves corner 0 to where corner 1 was: clockwise as the camera sees it.
    OneParticle turned(Vector3f(1.0f, 2.0f, -5.0f), 2.0f, static_cast<float>(M_PI / 2));
    turned.Write(kParticleRenderBillboard);
    ExpectCorner(turned.quad[0], 2.0f, 3.0f, -5.0f);
    ExpectCorner(turned.quad[3], 0.0f, 3.0f, -5.0f);
}

TEST(ParticleVertices, ASizeAboveTheLimitAtItsDepthIsDrawnAtTheLimit)
{
    struct Case
    {
        float size, slope, constant, depth, drawn;
    };
    const Case cases[] = {
        {4.0f, -0.5f, 0.0f, -2.0f, 1.0f},   // perspective: the limit grows with the distance
        {4.0f, -0.5f, 0.0f, -20.0f, 4.0f},  // below the limit further away
        {4.0f, 0.0f, 3.0f, -2.0f, 3.0f},    // orthographic: a constant limit
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " depth " << c.depth);
        OneParticle p(Vector3f(0.0f, 0.0f, c.depth), c.size, 0.0f);
        p.params.sizeSlope = c.slope;
        p.params.sizeConstant = c.constant;
        p.Write(kParticleRenderBillboard);
        EXPECT_NEAR(p.quad[1].position.x - p.quad[0].position.x, c.drawn, 1e-5f);
    }
}

TEST(ParticleVertices, TextureSheetFramesPickTheirCellRowByRowFromTheTopLeft)
{
    struct Case
    {
        float frame;
        float left, right, bottom, top;
        float nextLeft, nextBottom;
        float blend;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 0.25f, 0.25f, 0.5f, 0.25f, 0.25f, 0.0f},     // i 8: row 2, column 0
        {0.0f, 0.0f, 0.25f, 0.75f, 1.0f, 0.25f, 0.75f, 0.0f},     // the top-left cell
        {0.53125f, 0.0f, 0.25f, 0.25f, 0.5f, 0.25f, 0.25f, 0.5f}, // halfway to cell 9
        {0.96875f, 0.75f, 1.0f, 0.0f, 0.25f, 0.0f, -0.25f, 0.5f}, // the last cell; the next lies below
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        OneParticle p(Vector3f(0.0f, 0.0f, -1.0f), 1.0f, 0.0f);
        p.frames = {c.frame};
        p.data.frame = p.frames.data();
        p.params.tilesX = p.params.tilesY = 4;
        p.params.tileCount = 16.0f;
        p.params.invTilesX = p.params.invTilesY = 0.25f;
        p.Write(kParticleRenderBillboard);
        EXPECT_FLOAT_EQ(p.quad[0].u, c.left);
        EXPECT_FLOAT_EQ(p.quad[0].v, c.top);
        EXPECT_FLOAT_EQ(p.quad[2].u, c.right);
        EXPECT_FLOAT_EQ(p.quad[2].v, c.bottom);
        EXPECT_FLOAT_EQ(p.quad[3].nextU, c.nextLeft);
        EXPECT_FLOAT_EQ(p.quad[3].nextV, c.nextBottom);
        EXPECT_FLOAT_EQ(p.quad[0].blend, c.blend);
    }
}

TEST(ParticleVertices, AStretchedParticleRunsFromItsHeadBackAlongItsVelocity)
{
    // At (almost) zero velocity: a quad of no area at the particle, its width along x.
    OneParticle still(Vector3f(1.0f, 1.0f, -4.0f), 2.0f, 0.0f);
    still.settings.lengthScale = 2.0f;
    still.Write(kParticleRenderStretched);
    ExpectCorner(still.quad[0], 2.0f, 1.0f, -4.0f);
    ExpectCorner(still.quad[1], 2.0f, 1.0f, -4.0f);
    ExpectCorner(still.quad[2], 0.0f, 1.0f, -4.0f);
    ExpectCorner(still.quad[3], 0.0f, 1.0f, -4.0f);

    // Moving along +x at 2 units a second, size 1, length scale 2: the tail lies 2 behind.
    OneParticle moving(Vector3f(0.0f, 0.0f, -4.0f), 1.0f, 0.0f);
    moving.particles.velocity[0] = Vector3f(2.0f, 0.0f, 0.0f);
    moving.settings.lengthScale = 2.0f;
    moving.settings.velocityScale = 0.0f;
    moving.Write(kParticleRenderStretched);
    const float head = 0.0f, tail = -2.0f;  // factor 2 x 1 / 2: one second of travel
    EXPECT_NEAR(0.5f * (moving.quad[0].position.x + moving.quad[3].position.x), head, 1e-5f);
    EXPECT_NEAR(0.5f * (moving.quad[1].position.x + moving.quad[2].position.x), tail, 1e-5f);
    // The width runs across the motion, half the size each way.
    EXPECT_NEAR(std::fabs(moving.quad[0].position.y - moving.quad[3].position.y), 1.0f, 1e-5f);
    EXPECT_EQ(moving.quad[0].u, 0.0f);
    EXPECT_EQ(moving.quad[1].u, 1.0f);
}

TEST(ParticleVertices, AxisQuadsStandOnTheirCornersAlongTheTwoAxes)
{
    OneParticle p(Vector3f(0.0f, 0.0f, -3.0f), 2.0f, 0.0f);
    p.params.axis1 = Vector3f(-1.0f, 0.0f, 0.0f);
    p.params.axis2 = Vector3f(0.0f, 0.0f, 1.0f);
    p.Write(kParticleRenderHorizontal);
    ExpectCorner(p.quad[0], -1.0f, 0.0f, -3.0f);
    ExpectCorner(p.quad[1], 0.0f, 0.0f, -2.0f);
    ExpectCorner(p.quad[2], 1.0f, 0.0f, -3.0f);
    ExpectCorner(p.quad[3], 0.0f, 0.0f, -4.0f);
    // Mode 4 and unknown modes write no quads.
    OneParticle mesh(Vector3f::zero, 1.0f, 0.0f);
    mesh.Write(kParticleRenderMesh);
    uint8_t untouched[sizeof(mesh.quad)];
    std::memset(untouched, 0xCD, sizeof(untouched));
    EXPECT_EQ(std::memcmp(mesh.quad, untouched, sizeof(untouched)), 0);
}

TEST(ParticleVertices, MeshWritersModulateTheParticleColourAndCarryTheStreams)
{
    struct Case
    {
        uint8_t meshChannel;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {255, ColorRGBA32(200, 100, 50, 255)},  // white keeps the particle colour
        {0, ColorRGBA32(0, 0, 0, 0)},           // black gives (particle >> 8) = 0
        {127, ColorRGBA32(100, 50, 25, 127)},
    };
    const Vector3f positions[2] = {Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
    const Vector3f normals[2] = {Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f)};
    const float tangents[2][4] = {{1.0f, 0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
    const float uvs[2][2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.meshChannel));
        const uint8_t color[4] = {c.meshChannel, c.meshChannel, c.meshChannel, c.meshChannel};
        ParticleMeshStreams mesh;
        mesh.vertexCount = 2;
        mesh.position = reinterpret_cast<const uint8_t*>(positions);
        mesh.positionStride = 12;
        mesh.normal = reinterpret_cast<const uint8_t*>(normals);
        mesh.normalStride = 12;
        mesh.tangent = reinterpret_cast<const uint8_t*>(tangents);
        mesh.tangentStride = 16;
        mesh.color = color;
        mesh.colorStride = 0;   // one default element for every vertex
        mesh.uv = reinterpret_cast<const uint8_t*>(uvs);
        mesh.uvStride = 8;
        Matrix4x4f vertexMatrix;
        vertexMatrix.SetTRS(Vector3f(10.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f(2.0f, 2.0f, 2.0f));
        uint8_t out[2 * 52];
        uint8_t* end = WriteMeshVerticesWithNormalsAndTangents(mesh, ColorRGBA32(200, 100, 50, 255), vertexMatrix, Matrix3x3f::identity, out);
        ASSERT_EQ(end - out, 2 * 52);
        float p[3];
        std::memcpy(p, out + 52, 12);
        EXPECT_FLOAT_EQ(p[0], 10.0f);
        EXPECT_FLOAT_EQ(p[1], 2.0f);
        ColorRGBA32 written;
        std::memcpy(&written, out + 24, 4);
        EXPECT_EQ(written, c.expected);
        float uv[2], tangent[4];
        std::memcpy(uv, out + 52 + 28, 8);
        EXPECT_EQ(uv[0], 0.75f);
        std::memcpy(tangent, out + 36, 16);
        EXPECT_EQ(tangent[3], -1.0f);
        // Without normals: position, colour, texture coordinate.
        EXPECT_EQ(WriteMeshVertices(mesh, ColorRGBA32(200, 100, 50, 255), vertexMatrix, Matrix3x3f::identity, out) - out, 2 * 24);
        std::memcpy(&written, out + 12, 4);
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(WriteMeshVerticesWithNormals(mesh, ColorRGBA32(200, 100, 50, 255), vertexMatrix, Matrix3x3f::identity, out) - out, 2 * 36);
    }
}

// A run of many particles (more than one block of sines and cosines, a range not starting at 0
// and not a whole number of blocks, with and without sheet frames) under a general view matrix:
// every corner, normal, colour and coordinate matches the quad computed for that particle alone.
TEST(ParticleVertices, BillboardRunsMatchEachParticleWrittenAlone)
{
    constexpr size_t kCount = 203, kFirst = 5, kEnd = 198;
    ParticleBuffer particles = ParticleModuleTest::MakeParticles(kCount);
    std::vector<ColorRGBA32> colors(kCount);
    std::vector<float> sizes(kCount), frames(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        const float f = static_cast<float>(i);
        particles.position[i] = Vector3f(0.1f * f - 3.0f, std::sin(f), -2.0f - 0.05f * f);
        particles.rotation[i] = 0.37f * f - 9.0f;
        sizes[i] = 0.2f + 0.01f * f;
        frames[i] = std::fmod(0.013f * f, 1.0f);
        colors[i] = ColorRGBA32(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 200);
    }
    Matrix4x4f M = Matrix4x4f::identity;
    M[0] = 0.8f, M[1] = 0.6f, M[4] = -0.6f, M[5] = 0.8f;
    M[12] = 0.25f, M[13] = -1.0f, M[14] = -2.0f;
    Matrix3x3f N = Matrix3x3f::identity;
    N.Get(0, 0) = 0.0f, N.Get(0, 1) = -1.0f, N.Get(1, 0) = 1.0f, N.Get(1, 1) = 0.0f;
    ParticleFrameParams params;
    params.sizeSlope = -0.3f;
    params.sizeConstant = 0.1f;
    params.normalA = 0.70710677f;
    params.normalP = Vector3f(0.0f, 0.0f, 0.5f);
    params.tilesX = 4, params.tilesY = 2, params.tileCount = 8.0f, params.invTilesX = 0.25f, params.invTilesY = 0.5f;
    ParticleRendererSettings settings;
    for (bool withFrames : {false, true})
    {
        SCOPED_TRACE(withFrames ? "with frames" : "without frames");
        ParticleRenderData data;
        data.color = colors.data();
        data.size = sizes.data();
        data.frame = withFrames ? frames.data() : nullptr;
        std::vector<ParticleQuadVertex> run(kCount * 4);
        std::memset(run.data(), 0xCD, run.size() * sizeof(ParticleQuadVertex));
        WriteBillboardQuads(run.data() + kFirst * 4, params, settings, particles, data, kFirst, kEnd, M, N);
        for (size_t i = 0; i < kCount; ++i)
        {
            SCOPED_TRACE(i);
            ParticleQuadVertex alone[4];
            std::memset(alone, 0xCD, sizeof(alone));
            if (i >= kFirst && i < kEnd)
                WriteBillboardQuads(alone, params, settings, particles, data, i, i + 1, M, N);
            // Untouched outside the range, bit for bit the lone particle's quad inside it.
            EXPECT_EQ(std::memcmp(&run[i * 4], alone, sizeof(alone)), 0);
        }
        // The lone quad itself is the billboard: centre, half size and turn as written above.
        const size_t i = 100;
        const Vector3f c = M.MultiplyPoint3(particles.position[i]);
        const float h = 0.5f * std::min(sizes[i], params.sizeSlope * c.z + params.sizeConstant);
        const float s = std::sin(particles.rotation[i]), o = std::cos(particles.rotation[i]);
        ExpectCorner(run[i * 4 + 0], c.x + (s - o) * h, c.y + (s + o) * h, c.z);
        ExpectCorner(run[i * 4 + 2], c.x + (o - s) * h, c.y - (s + o) * h, c.z);
        EXPECT_EQ(run[i * 4 + 1].color, colors[i]);
    }
}
