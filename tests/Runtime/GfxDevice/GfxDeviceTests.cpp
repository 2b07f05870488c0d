// The device-independent behaviour of GfxDevice, on the null device.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
// Records the plain operations the base forwards to.
class RecordingDevice : public GfxDeviceNull
{
public:
    // Unlike the other overrides, this one also calls the base, because the first test reads the
    // stored matrix back through GetWorldMatrix. The others only record their arguments.
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        GfxDeviceNull::SetWorldMatrix(matrix);
        calls.push_back("SetWorldMatrix");
    }
    void SetNormalizationBackface(int normalization, bool backface) override
    {
        lastNormalization = normalization;
        lastBackface = backface;
        calls.push_back("SetNormalizationBackface");
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        lastAlphaRef = alphaRef;
        calls.push_back("SetBlendState");
    }
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4], float shininess) override
    {
        // Copies the four components, so the record does not depend on the caller's array after
        // the call returns.
        lastDiffuse.assign(diffuse, diffuse + 4);
        lastShininess = shininess;
    }
    void EnableFog(const GfxFogParams& fog) override { lastFog = fog; }

    // Holds call names in order. SetMaterial and EnableFog add no entry here and leave only their
    // values.
    std::vector<std::string> calls;
    // The -1 defaults here and below are values no test expects, so a call that never arrives
    // shows up as a mismatch.
    int lastNormalization = -1;
    bool lastBackface = false;
    float lastAlphaRef = -1.0f;
    std::vector<float> lastDiffuse;
    float lastShininess = -1.0f;
    GfxFogParams lastFog = {};
};

TEST(GfxDevice, SetWorldMatrixAndTypeSplitsTheTransformType)
{
    struct Case
    {
        DeviceTransformType type;
        int normalization;
        bool mirrored;
    };
    // The low two bits carry the normalization and bit 4 the mirroring: type 6 is 4 + 2, so
    // normalization 2 and a mirrored backface, and type 5 is 4 + 1.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {4, 0, true}, {6, 2, true}, {5, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // A fresh device for each case keeps the call list down to the two calls of that case.
        RecordingDevice device;
        Matrix4x4f world;
        world.SetTranslate(Vector3f(1, 2, 3));
        device.SetWorldMatrixAndType(world, c.type);
        EXPECT_EQ(device.calls, (std::vector<std::string>{"SetWorldMatrix", "SetNormalizationBackface"}));
        EXPECT_EQ(device.lastNormalization, c.normalization);
        EXPECT_EQ(device.lastBackface, c.mirrored);
        EXPECT_EQ(device.GetWorldMatrix()[12], 1.0f);
    }
}

TEST(GfxDevice, FromPropertiesOperationsEvaluateLiteralsAndProperties)
{
    RecordingDevice device;
    Quelvar::PropertyName cutoff, color, shine;
    Quelvar::PropertyName::Init(cutoff, "_Cutoff");
    Quelvar::PropertyName::Init(color, "_Color");
    Quelvar::PropertyName::Init(shine, "_Shininess");
    Quelvar::PropertySheet sheet;
    sheet.SetFloat(cutoff.index, 0.3f);
    const float red[4] = {1, 0, 0, 0.5f};
    sheet.SetVector(color.index, red);
    sheet.SetFloat(shine.index, 0.7f);

    // Only val is set, so 0.25 comes through unchanged although the sheet is passed as well.
    Quelvar::SerializedFloat literal;
    literal.val = 0.25f;
    device.SetBlendStateFromProperties(nullptr, literal, &sheet);
    EXPECT_EQ(device.lastAlphaRef, 0.25f);
    // Here ref holds the property's index, the same key the sheet was filled with, so the lookup
    // yields 0.3.
    Quelvar::SerializedFloat reference;
    reference.ref = cutoff.index;
    device.SetBlendStateFromProperties(nullptr, reference, &sheet);
    EXPECT_EQ(device.lastAlphaRef, 0.3f);

    Quelvar::SerializedVector literalColor, referencedColor;
    referencedColor.ref = color.index;
    Quelvar::SerializedFloat shininess;
    shininess.ref = shine.index;
    // The second argument is the diffuse colour. The literal colours fill the other slots, which
    // the recording device does not keep.
    device.SetMaterialFromProperties(literalColor, referencedColor, literalColor, literalColor, shininess, &sheet);
    EXPECT_EQ(device.lastDiffuse, std::vector<float>(red, red + 4));
    EXPECT_EQ(device.lastShininess, 0.7f);

    // Mixes both kinds in one call: start and end are literals, while density borrows the
    // _Shininess value 0.7 and the colour comes from _Color.
    Quelvar::SerializedFloat start, end, density;
    start.val = 10.0f;
    end.val = 30.0f;
    density.ref = shine.index;
    device.SetFogFromProperties(kFogExp2, start, end, density, referencedColor, &sheet);
    EXPECT_EQ(device.lastFog.mode, kFogExp2);
    EXPECT_EQ(device.lastFog.start, 10.0f);
    EXPECT_EQ(device.lastFog.end, 30.0f);
    EXPECT_EQ(device.lastFog.density, 0.7f);
    EXPECT_EQ(device.lastFog.color[3], 0.5f);
}

TEST(GfxDevice, NullDeviceDeduplicatesStatesAndKeepsTransforms)
{
    GfxDeviceNull device;
    GfxBlendState blend;
    // Clears the whole struct, so the fields the test does not set have a known value and the two
    // descriptions differ in dstBlend alone.
    std::memset(&blend, 0, sizeof(blend));
    blend.srcBlend = kBlendOne;
    // States are compared by pointer: equal contents must give back the same object, not a second
    // one.
    EXPECT_EQ(device.CreateBlendState(blend), device.CreateBlendState(blend));
    GfxBlendState other = blend;
    other.dstBlend = kBlendOne;
    EXPECT_NE(device.CreateBlendState(blend), device.CreateBlendState(other));

    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world);
    Matrix4x4f view;
    view.SetScale(Vector3f(2, 2, 2));
    device.SetViewMatrix(view);
    // Setting the view puts the world matrix back to identity, so the translation set before it is
    // gone. Code that needs both must set the view first. The 64 bytes are 16 floats.
    EXPECT_EQ(std::memcmp(device.GetWorldMatrix(), Matrix4x4f::identity.GetPtr(), 64), 0);
    EXPECT_EQ(device.GetRenderer(), kGfxRendererNull);
}

TEST(GfxDevice, TextureIDsStartAt11AndNeverRepeatAcrossThreads)
{
    // The first ID of the process is 11; this test binary creates no other IDs before.
    GfxDeviceNull device;
    const TextureID first = device.CreateTextureID();
    EXPECT_EQ(first, 11u);
    EXPECT_EQ(device.CreateTextureID(), 12u);

    std::vector<std::vector<TextureID>> perThread(4);
    std::vector<std::thread> threads;
    // perThread already has its final size, so the captured references stay valid, and each thread
    // writes only its own vector. The device is the only thing they share.
    for (auto& ids : perThread)
        threads.emplace_back([&device, &ids] {
            for (int i = 0; i < 1000; ++i)
                ids.push_back(device.CreateTextureID());
        });
    // The vectors may be read only after every thread has been joined.
    for (std::thread& thread : threads)
        thread.join();
    std::set<TextureID> all;
    for (const auto& ids : perThread)
    {
        // Other threads may take IDs in between, so a thread sees rising IDs but not necessarily
        // consecutive ones.
        for (size_t i = 1; i < ids.size(); ++i)
            EXPECT_GT(ids[i], ids[i - 1]);
        all.insert(ids.begin(), ids.end());
    }
    // The set drops duplicates, so 4 threads times 1000 IDs reach 4000 only if none was handed out
    // twice.
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_GT(*all.begin(), 12u);
}

TEST(GfxDevice, RenderTargetSizeIsBoundedByTheCaps)
{
    GfxDeviceNull device;
    // The caps are global, so the old limit is put back at the end. The EXPECT checks do not leave
    // the test early, so that line is reached.
    const int saved = gGraphicsCaps.maxRenderTextureSize;
    gGraphicsCaps.maxRenderTextureSize = 1024;
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(1024, 16));
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(1024, 1024));
    // The limit itself is allowed and each side is checked on its own: one pixel over in width, or
    // a height of 2048, is enough to refuse.
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(1025, 16));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(16, 2048));
    gGraphicsCaps.maxRenderTextureSize = saved;
}

TEST(GfxDevice, PrimitiveCountsPerTopology)
{
    struct Case
    {
        GfxPrimitiveType type;
        int count;
        int expected;
    };
    // Triangles give 36 / 3 = 12 and a strip 10 - 2 = 8. Eight quad vertices make two quads,
    // counted as 4 triangles. Lines give 6 / 2 = 3 and a line strip 6 - 1 = 5.
    const Case cases[] = {{kPrimitiveTriangles, 36, 12}, {kPrimitiveTriangleStrip, 10, 8}, {kPrimitiveQuads, 8, 4},
                          {kPrimitiveLines, 6, 3}, {kPrimitiveLineStrip, 6, 5}, {kPrimitivePoints, 7, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetPrimitiveCount(c.count, c.type), c.expected);
    }
}

TEST(GfxDevice, StatisticsResetSaveAndRestore)
{
    GfxDeviceNull device;
    // A reference, so what the device does later is visible through it without fetching it again.
    GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.screen[0], 64);
    EXPECT_EQ(stats.screen[6], 0xC000);
    stats.AddDrawCall(12, 36);
    // The arguments are triangles, vertices and objects. One call counts as one batch, however
    // many objects it joins.
    device.AddBatchingStats(36, 72, 3);
    EXPECT_EQ(stats.drawCalls, 1);
    EXPECT_EQ(stats.triangles, 12);
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedObjects, 3);
    EXPECT_EQ(stats.batchedTriangles, 36);
    EXPECT_EQ(stats.batchedVertices, 72);

    device.SaveDrawStats();
    // Raises the count to 2. The restore then brings back the saved 1.
    stats.AddDrawCall(1, 3);
    device.RestoreDrawStats();
    EXPECT_EQ(stats.drawCalls, 1) << "nested renders do not count";

    stats.screen[7] = 4096;
    device.ResetFrameStats();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.batches, 0);
    EXPECT_EQ(stats.screen[7], 4096) << "screen statistics are kept";

    device.BeginFrameStats();
    EXPECT_TRUE(stats.insideFrame);
    device.EndFrameStats();
    EXPECT_FALSE(stats.insideFrame);
    // Zero is accepted, because begin and end can fall within the same clock tick.
    EXPECT_GE(stats.renderTime, 0.0f);
}
} // namespace
