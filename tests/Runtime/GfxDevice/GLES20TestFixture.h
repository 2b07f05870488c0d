/*
 * Sets up an OpenGL ES 2.0 context for a single test, adds a device on top of it where one is
 * wanted, and offers small builders for the render states and projection that drawing tests pass
 * in. The device fixture extends the context fixture: SetUp goes from global state to context to
 * device, and TearDown runs the other way, so the device is destroyed while its context still
 * exists. Capabilities are a global shared between tests, which is why they are put back to
 * defaults before each context is created.
 */
#pragma once
// A GL test: an OpenGL ES 2.0 context on a 64x64 pbuffer (headless, Mesa's software rasteriser).
// When EGL cannot give one, the test fails loudly with the reason; it never skips.
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInformationTestHooks.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/Runtime/GfxDevice/GLTestDisplay.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

class GLES20ContextTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        gGraphicsCaps = GraphicsCaps();
        ResetDeviceInformationForTests();
        ResetGLExtensionString();
        m_Context.reset(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kSize, kSize));
        ASSERT_NE(m_Context, nullptr) << "No OpenGL ES 2.0 pbuffer context: " << EAGLContext::GetLastError();
    }

    void TearDown() override
    {
        m_Context.reset();
        ResetGLExtensionString();
        UIDeviceSetHardwareModel("iPhone3,1");
        UIDeviceSetSystemVersion(nullptr);
        ResetDeviceInformationForTests();
    }

    std::unique_ptr<EAGLContext> m_Context;
};

// The device on that context, current while the test runs.
class GLES20DeviceTest : public GLES20ContextTest
{
protected:
    void SetUp() override
    {
        GLES20ContextTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check a device would be created with no context.
        if (HasFatalFailure())
            return;
        GfxDevice* device = CreateGLES20GfxDevice();
        ASSERT_NE(device, nullptr);
        m_Device.reset(static_cast<GfxDeviceGLES20*>(device));
        SetGfxDevice(m_Device.get());
        m_Device->SetViewport(0, 0, kSize, kSize);
    }

    void TearDown() override
    {
        // The global device pointer does not own the device, so it is cleared before m_Device
        // destroys it. This also runs after a failed SetUp, when m_Device is still null and the
        // reset does nothing.
        SetGfxDevice(nullptr);
        m_Device.reset();
        GLES20ContextTest::TearDown();
    }

    // RGBA bytes of one pixel of the pbuffer (origin bottom left).
    std::array<uint8_t, 4> ReadPixel(int x, int y)
    {
        std::array<uint8_t, 4> pixel = {};
        EXPECT_TRUE(m_Device->CaptureScreenshot(x, y, 1, 1, pixel.data()));
        return pixel;
    }

    std::unique_ptr<GfxDeviceGLES20> m_Device;
};

inline GfxBlendState MakeBlend(BlendFactor src, BlendFactor dst, BlendOp op = kBlendOpAdd, uint32_t mask = 15)
{
    GfxBlendState state;
    // Fields not assigned below keep the value zero.
    std::memset(&state, 0, sizeof(state));
    state.srcBlend = src;
    state.dstBlend = dst;
    state.srcBlendAlpha = src;
    state.dstBlendAlpha = dst;
    state.blendOp = op;
    state.blendOpAlpha = op;
    state.renderTargetWriteMask = mask;
    state.alphaTest = kFuncDisabled;
    return state;
}

inline GfxDepthState MakeDepth(CompareFunction func, bool write)
{
    GfxDepthState state;
    std::memset(&state, 0, sizeof(state));
    state.depthFunc = func;
    state.depthWrite = write;
    return state;
}

inline GfxRasterState MakeRaster(CullMode cull, int depthBias = 0, float slopeBias = 0.0f)
{
    GfxRasterState state;
    std::memset(&state, 0, sizeof(state));
    state.cullMode = cull;
    state.depthBias = depthBias;
    state.slopeScaledDepthBias = slopeBias;
    return state;
}

inline Matrix4x4f MakeOrtho(float width, float height)
{
    // With the viewport's size as arguments one unit is one pixel from the bottom left: x = 48 of
    // 64 lands at clip x = 0.5.
    Matrix4x4f m;
    m.SetOrtho(0.0f, width, 0.0f, height, -1.0f, 1.0f);
    return m;
}
