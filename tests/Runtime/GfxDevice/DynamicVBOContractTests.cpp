// What every device's streaming buffer does for its callers, checked on both back ends (each on
// its own Mesa pbuffer): the room a reservation hands out, which pointers it writes, the counts
// a release keeps, which chunks are empty, and the draw calls, triangles and vertices a draw adds
// to the frame statistics in each render mode.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "tests/Runtime/GfxDevice/VertexDataBuilder.h"

#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Runs each test once per OpenGL ES API, on a device of that API and the dynamic buffer the device
// hands out. SetUp creates the context, then the device, then fetches the buffer; the tests then
// Reserve, Release and sometimes Draw, in that order, and read the outcome from the buffer's
// getters and the device's frame statistics. The device is also installed as the global one, so
// TearDown takes things apart in the opposite order. Vertices hold position and colour, 16 bytes
// each, and the expected numbers are the same for both devices.
class DynamicVBOContract : public ::testing::TestWithParam<EAGLRenderingAPI>
{
protected:
    static constexpr int kSize = 32;

    void SetUp() override
    {
        // Capabilities, device information and the extension string are global. They are reset
        // before the context exists, so that values found on the other API's context cannot
        // describe this one.
        gGraphicsCaps = GraphicsCaps();
        ResetDeviceInformationForTests();
        ResetGLExtensionString();
        m_Context.reset(EAGLContext::Create(GetParam(), kSize, kSize));
        ASSERT_NE(m_Context, nullptr) << EAGLContext::GetLastError();
        m_Device.reset(GetParam() == kEAGLRenderingAPIOpenGLES2 ? CreateGLES20GfxDevice() : CreateGLESGfxDevice());
        ASSERT_NE(m_Device, nullptr);
        SetGfxDevice(m_Device.get());
        m_Device->SetViewport(0, 0, kSize, kSize);
        m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_VBO = m_Device->GetDynamicVBO();
        ASSERT_NE(m_VBO, nullptr);
    }
    void TearDown() override
    {
        if (m_Device)
        {
            EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        // The global pointer is cleared while the device still exists, and the device is destroyed
        // before its context, so nothing is left pointing at a dead device and GL clean-up still
        // has a context.
        SetGfxDevice(nullptr);
        m_Device.reset();
        m_Context.reset();
        ResetGLExtensionString();
        ResetDeviceInformationForTests();
    }

    std::unique_ptr<EAGLContext> m_Context;
    std::unique_ptr<GfxDevice> m_Device;
    // Fetched from the device and not deleted here; the pointer is good only as long as m_Device.
    DynamicVBO* m_VBO = nullptr;
};

const char* ApiName(const ::testing::TestParamInfo<EAGLRenderingAPI>& info)
{
    return info.param == kEAGLRenderingAPIOpenGLES2 ? "GLES20" : "GLES11";
}

TEST_P(DynamicVBOContract, ReservationsWriteThePointersOfTheirMode)
{
    int sentinel = 0;
    // The address of a local cannot come out of a reservation, so a changed pointer proves that
    // Reserve wrote it, even if what it wrote were null.
    void* const untouched = &sentinel;
    struct Case
    {
        const char* name;
        DynamicVBORenderMode mode;
        uint32_t indexCount;
        bool writesIndices;
    } const cases[] = {
        {"indexed triangles", kDrawIndexedTriangles, 6, true},
        {"indexed strip", kDrawIndexedTriangleStrip, 6, true},
        {"indexed, no indices asked", kDrawIndexedTriangles, 0, false},
        {"quads with indices asked", kDrawQuads, 6, false},
        {"strip with indices asked", kDrawTriangleStrip, 6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* vertices = nullptr;
        void* indices = untouched;
        ASSERT_TRUE(m_VBO->Reserve(kPositionColorChannels, 4, c.indexCount, c.mode, &vertices, &indices));
        EXPECT_TRUE(m_VBO->IsChunkOpen());
        EXPECT_NE(vertices, nullptr);
        EXPECT_EQ(m_VBO->GetStride(), 16u);
        EXPECT_EQ(indices != untouched, c.writesIndices);
        m_VBO->Release(0, 0);
        EXPECT_FALSE(m_VBO->IsChunkOpen());
    }
}

TEST_P(DynamicVBOContract, AReservationOfNoVerticesHasRoomForEight)
{
    void* vertices = nullptr;
    ASSERT_TRUE(m_VBO->Reserve(kPositionColorChannels, 0, 0, kDrawTriangleStrip, &vertices, nullptr));
    std::memset(vertices, 0, 8 * 16); // the whole room: the sanitizer build sees an overrun
    m_VBO->Release(12, 0);
    EXPECT_EQ(m_VBO->GetLastVertexCount(), 8u) << "a release keeps no more than was reserved";
}

TEST_P(DynamicVBOContract, ReleaseCountsDecideWhatADrawCounts)
{
    struct Case
    {
        const char* name;
        DynamicVBORenderMode mode;
        uint32_t vertices, indices; // reserved and released
        bool empty;
        // Per draw: a list gives indices / 3 (54 gives 18), a strip its count minus 2 (10 indices
        // give 8), quads two for every four vertices (12 give 6).
        int triangles;
    } const cases[] = {
        {"triangle list without indices", kDrawIndexedTriangles, 4, 0, true, 0},
        {"strip of four", kDrawTriangleStrip, 4, 0, false, 2},
        {"one quad", kDrawQuads, 4, 0, false, 2},
        {"three quads", kDrawQuads, 12, 0, false, 6},
        {"54 triangle-list indices", kDrawIndexedTriangles, 4, 54, false, 18},
        {"10 strip indices", kDrawIndexedTriangleStrip, 4, 10, false, 8},
        {"no vertices", kDrawTriangleStrip, 0, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(m_VBO->Reserve(kPositionColorChannels, c.vertices, c.indices, c.mode, &vertices, &indices));
        std::memset(vertices, 0, static_cast<size_t>(c.vertices) * 16);
        // The remainder keeps each index within the four vertices that every indexed case
        // reserves.
        for (uint32_t i = 0; i < c.indices; ++i)
            static_cast<uint16_t*>(indices)[i] = static_cast<uint16_t>(i % 4);
        m_VBO->Release(c.vertices, c.indices);
        EXPECT_EQ(m_VBO->GetLastVertexCount(), c.vertices);
        // Modes without indices must report 0 here, whatever was passed to Release.
        EXPECT_EQ(m_VBO->GetLastIndexCount(), c.mode == kDrawIndexedTriangles || c.mode == kDrawIndexedTriangleStrip ? c.indices : 0u);
        // A channel mask of 0 is how a released chunk shows that it is empty.
        EXPECT_EQ(m_VBO->GetChannelMask() == 0, c.empty);

        // A released chunk draws once per pass: twice here.
        const GfxDeviceStats before = m_Device->GetFrameStats();
        m_VBO->Draw(PositionColorChannels());
        m_VBO->Draw(PositionColorChannels());
        // The earlier snapshot is a copy, so the two draws cannot change it; this one may be a
        // reference, as nothing is drawn after it.
        const GfxDeviceStats& after = m_Device->GetFrameStats();
        EXPECT_EQ(after.drawCalls - before.drawCalls, c.empty ? 0 : 2);
        EXPECT_EQ(after.triangles - before.triangles, 2 * c.triangles);
        EXPECT_EQ(after.vertices - before.vertices, c.empty ? 0 : 2 * static_cast<int>(c.vertices));
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, DynamicVBOContract, ::testing::Values(kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES1), ApiName);
} // namespace
