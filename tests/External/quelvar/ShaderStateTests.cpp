// Pass state: conversion from the parsed state, program slots, the capability checks and the
// order in which a pass reaches the device.
#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/ShaderProgram.h"
#include "External/quelvar/Library/ShaderState.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/ShaderErrors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// The smallest program a SubProgram can be built around. The tests look at slots, reference counts
// and channels, so its override does nothing.
struct StateProgram : GpuProgramGL
{
    void Reserved2() override {}
};

// Records the device calls a pass makes, by name.
class PassDevice : public GfxDeviceNull
{
public:
    void SetFogFromProperties(FogMode mode, const Quelvar::SerializedFloat&, const Quelvar::SerializedFloat&, const Quelvar::SerializedFloat&,
                              const Quelvar::SerializedVector&, const Quelvar::PropertySheet*) override
    {
        // The mode is added as a number, which lets a test tell a followed global mode from the
        // pass's own: kFogExp appears as 2 and kFogLinear as 1.
        calls.push_back("SetFogFromProperties " + std::to_string(mode));
    }
    void DisableFog() override { calls.push_back("DisableFog"); }
    void SetShaders(Quelvar::SubProgram* const programs[kShaderTypeCount], const Quelvar::PropertySheet*) override
    {
        // Looks at the vertex slot alone, so "none" means no vertex program, not that every slot
        // is empty.
        calls.push_back(std::string("SetShaders ") + (programs[kShaderVertex] ? "vertex" : "none"));
    }
    void SetFixedFunctionLighting(bool on, bool, ColorMaterialMode) override { calls.push_back(on ? "Lighting on" : "Lighting off"); }
    void SetMaterialFromProperties(const Quelvar::SerializedVector&, const Quelvar::SerializedVector&, const Quelvar::SerializedVector&,
                                   const Quelvar::SerializedVector&, const Quelvar::SerializedFloat&, const Quelvar::PropertySheet*) override
    {
        calls.push_back("SetMaterialFromProperties");
    }
    void SetColorFromProperties(const Quelvar::SerializedVector&, const Quelvar::PropertySheet*) override { calls.push_back("SetColorFromProperties"); }
    void SetBlendStateFromProperties(const DeviceBlendState*, const Quelvar::SerializedFloat&, const Quelvar::PropertySheet*) override
    {
        calls.push_back("SetBlendStateFromProperties");
    }
    void SetDepthState(const DeviceDepthState*) override { calls.push_back("SetDepthState"); }
    void SetRasterState(const DeviceRasterState*) override { calls.push_back("SetRasterState"); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override
    {
        // Creation is kept apart from calls, so it does not disturb the order checks. Only the
        // latest description is held, and the base class still makes the object that the caller
        // receives.
        lastRaster = state;
        return GfxDeviceNull::CreateRasterState(state);
    }
    std::vector<std::string> calls;
    GfxRasterState lastRaster = {};
};

// Puts a recording device in place for each test and restores the shared settings afterwards. The
// capabilities and the global fog mode are process-wide, so a value left behind would change the
// results of later tests.
class ShaderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be taken before the test body runs, because the blend test overwrites four of
        // these flags.
        m_SavedCaps = gGraphicsCaps;
        SetGfxDevice(&m_Device);
        Quelvar::SetGlobalFogMode(kFogDisabled);
    }
    void TearDown() override
    {
        // The device is a member of the fixture and is destroyed soon after this, so the global
        // pointer must let go of it first.
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        Quelvar::SetGlobalFogMode(kFogDisabled);
    }
    // Builds a program with one sub-program that feeds the vertex source to input 1, which
    // ApplyOrder later looks for in the returned channels. The caller holds a reference to the
    // result and must release it.
    Quelvar::Program* VertexProgram()
    {
        Quelvar::Program* program = new Quelvar::Program(1);
        Quelvar::SubProgram* sub = new Quelvar::SubProgram(new StateProgram());
        sub->GetChannels().Bind(Quelvar::kSourceVertex, 1);
        program->AddSubProgram(sub, 0, 0);
        return program;
    }
    PassDevice m_Device;
    GraphicsCaps m_SavedCaps;
};

// Checks the exact sequence: fog, shaders, lighting, material where needed, then colour, blend,
// depth and raster. The lists are compared whole, so an extra, absent or moved call fails the row.
TEST_F(ShaderStateTest, ApplyOrder)
{
    struct Case
    {
        const char* name;
        int fogMode, globalFog;
        bool lighting, vertexProgram;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> tail = {"SetColorFromProperties", "SetBlendStateFromProperties", "SetDepthState", "SetRasterState"};
    // Takes the head by value and appends the four calls that end each sequence, so a row spells
    // out only the part that differs.
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A fogMode of 0 turns fog off even while the global mode is kFogExp, -1 takes over the global
    // mode, and a mode of its own wins over a disabled global one. The material is sent when
    // lighting is on, and also with lighting off if there is a vertex program.
    const Case cases[] = {
        {"plain", 0, kFogExp, false, false, with({"DisableFog", "SetShaders none", "Lighting off"})},
        {"global fog followed", -1, kFogExp, false, false, with({"SetFogFromProperties 2", "SetShaders none", "Lighting off"})},
        {"global fog off", -1, kFogDisabled, false, false, with({"DisableFog", "SetShaders none", "Lighting off"})},
        {"own fog", kFogLinear, kFogDisabled, true, false,
         with({"SetFogFromProperties 1", "SetShaders none", "Lighting on", "SetMaterialFromProperties"})},
        {"vertex program sets the material", 0, kFogDisabled, false, true,
         with({"DisableFog", "SetShaders vertex", "Lighting off", "SetMaterialFromProperties"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::ShaderState state;
        state.fogMode = c.fogMode;
        state.lighting = c.lighting;
        if (c.vertexProgram)
        {
            Quelvar::Program* program = VertexProgram();
            EXPECT_EQ(state.SetProgram(kShaderVertex, program), 1u);
            program->Release(); // the slot keeps its own reference
            // The creator's reference is gone and one is left, so the program lives exactly as
            // long as the state keeps it. The raw pointer must not be used once the state has
            // dropped it.
            EXPECT_EQ(program->GetRefCount(), 1);
        }
        Quelvar::SetGlobalFogMode(c.globalFog);
        // The device is shared by the rows, so entries from the previous row and from setting up
        // this state have to go before Apply is measured.
        m_Device.calls.clear();
        const Quelvar::ChannelAssigns* channels = state.Apply(nullptr);
        EXPECT_EQ(m_Device.calls, c.calls);
        // Channels come back only when a vertex program is set; without one the result is null and
        // must not be dereferenced.
        EXPECT_EQ(channels != nullptr, c.vertexProgram);
        if (channels)
        {
            EXPECT_TRUE(channels->IsInputUsed(1));
        }
    }
}

// Each row names the one capability its blend needs. It is first checked with the four flags on,
// then with each flag off in turn, which proves that the right flag matters and that the other
// three do not.
TEST_F(ShaderStateTest, BlendCapabilities)
{
    struct Case
    {
        const char* name;
        int src, dst, srcAlpha, dstAlpha, op, opAlpha;
        // A pointer to a member, so that the loops can switch a flag through gGraphicsCaps and
        // compare flags by identity.
        bool GraphicsCaps::*cap; // the capability it needs, or null
    };
    // Apart from the row about separate alpha, the alpha factors repeat the colour factors. If
    // they differed, a row would need hasSeparateAlphaBlend as well and would fail for two flags
    // instead of one.
    const Case cases[] = {
        {"one zero", kBlendOne, kBlendZero, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOpAdd, nullptr},
        {"alpha blending", kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendSrcAlpha, kBlendOneMinusSrcAlpha, kBlendOpAdd, kBlendOpAdd, nullptr},
        {"source colour as source", kBlendSrcColor, kBlendZero, kBlendSrcColor, kBlendZero, kBlendOpAdd, kBlendOpAdd, &GraphicsCaps::hasFullBlendFactors},
        {"one minus source colour as source", kBlendOneMinusSrcColor, kBlendZero, kBlendOneMinusSrcColor, kBlendZero, kBlendOpAdd, kBlendOpAdd,
         &GraphicsCaps::hasFullBlendFactors},
        {"destination colour as destination", kBlendOne, kBlendDstColor, kBlendOne, kBlendDstColor, kBlendOpAdd, kBlendOpAdd,
         &GraphicsCaps::hasFullBlendFactors},
        {"one minus destination colour as destination", kBlendOne, kBlendOneMinusDstColor, kBlendOne, kBlendOneMinusDstColor, kBlendOpAdd,
         kBlendOpAdd, &GraphicsCaps::hasFullBlendFactors},
        {"separate alpha factors", kBlendOne, kBlendZero, kBlendZero, kBlendOne, kBlendOpAdd, kBlendOpAdd, &GraphicsCaps::hasSeparateAlphaBlend},
        {"subtract", kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpSub, kBlendOpSub, &GraphicsCaps::hasBlendSubtract},
        {"reverse subtract", kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpRevSub, kBlendOpRevSub, &GraphicsCaps::hasBlendSubtract},
        {"min", kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpMin, kBlendOpMin, &GraphicsCaps::hasBlendMinMax},
        {"max", kBlendOne, kBlendOne, kBlendOne, kBlendOne, kBlendOpMax, kBlendOpMax, &GraphicsCaps::hasBlendMinMax},
    };
    bool GraphicsCaps::*const all[] = {&GraphicsCaps::hasFullBlendFactors, &GraphicsCaps::hasSeparateAlphaBlend, &GraphicsCaps::hasBlendSubtract,
                                       &GraphicsCaps::hasBlendMinMax};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::ShaderState state;
        state.blendDesc.srcBlend = c.src;
        state.blendDesc.dstBlend = c.dst;
        state.blendDesc.srcBlendAlpha = c.srcAlpha;
        state.blendDesc.dstBlendAlpha = c.dstAlpha;
        state.blendDesc.blendOp = c.op;
        state.blendDesc.blendOpAlpha = c.opAlpha;
        for (auto cap : all)
            gGraphicsCaps.*cap = true;
        EXPECT_TRUE(state.IsSupported());
        for (auto missing : all)
        {
            for (auto cap : all)
                gGraphicsCaps.*cap = cap != missing;
            // Support must be lost exactly when the missing flag is the needed one. For "subtract"
            // this gives false with hasBlendSubtract off and true for the other three. A row with
            // null never matches a flag, so it stays supported throughout.
            EXPECT_EQ(state.IsSupported(), missing != c.cap);
        }
    }
}

// An absent program and an unusable one both return 0, but they mean different things. Null leaves
// the state supported, while a program with no sub-program to offer is kept out of the slot and
// makes the whole state unsupported.
TEST_F(ShaderStateTest, UnusableProgramsMarkTheState)
{
    Quelvar::ShaderState state;
    EXPECT_EQ(state.SetProgram(kShaderVertex, nullptr), 0u);
    EXPECT_TRUE(state.IsSupported());
    Quelvar::Program* empty = new Quelvar::Program(1); // no sub-program offered
    EXPECT_EQ(state.SetProgram(kShaderFragment, empty), 0u);
    EXPECT_EQ(state.programs[kShaderFragment], nullptr);
    EXPECT_FALSE(state.IsSupported());
    // The slot stayed empty, so the creator's reference is still the test's to release.
    empty->Release();
}

// Follows one parsed state through the conversion: plain values reach the device's raster
// description, property references are gathered in used, and the result can be evaluated against a
// sheet.
TEST_F(ShaderStateTest, FromParserStateConvertsValuesAndStates)
{
    Quelvar::ParserShaderState parsed;
    parsed.offsetFactor = 1.5f;
    // A fraction is chosen on purpose. The device takes whole units, so 2.7 becomes 2, cut rather
    // than rounded to 3, while the slope factor keeps its 1.5.
    parsed.offsetUnits = 2.7f;
    parsed.cullMode = kCullFront;
    const int color = Quelvar::PropertyName::Init("_StateColor"), cutoff = Quelvar::PropertyName::Init("_StateCutoff");
    parsed.color.ref = color;
    parsed.color.x.val = 5.0f; // ignored under a whole-vector reference
    parsed.alphaTestRef.ref = cutoff;
    parsed.matDiffuse.y.ref = cutoff; // again: listed once
    parsed.fogMode = -1;
    Quelvar::UsedProperties used;
    Quelvar::ShaderState state;
    state.FromParserState(parsed, used);
    EXPECT_EQ(m_Device.lastRaster.slopeScaledDepthBias, 1.5f);
    EXPECT_EQ(m_Device.lastRaster.depthBias, 2);
    EXPECT_EQ(m_Device.lastRaster.cullMode, kCullFront);
    // The parsed defaults reference built-in fog values after these; every ID is listed once.
    ASSERT_GE(used.ids.size(), 2u);
    // The order follows the conversion, not the assignments above: the alpha test reference is
    // gathered before the colour, although the colour was set first.
    EXPECT_EQ(used.ids[0], cutoff);
    EXPECT_EQ(used.ids[1], color);
    // A set drops duplicates, so equal sizes prove that no ID is listed twice, even though cutoff
    // is referenced by both a single value and a vector component.
    EXPECT_EQ(std::set<int>(used.ids.begin(), used.ids.end()).size(), used.ids.size());
    EXPECT_EQ(state.color.ref, color);
    EXPECT_EQ(state.color.x.val, 0.0f);
    // The marker for the global mode is copied as it is, not resolved here, so a later change of
    // the global mode still takes effect in Apply.
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_NE(state.blendState, nullptr);
    EXPECT_NE(state.depthState, nullptr);

    Quelvar::PropertySheet sheet;
    // The value comes from the sheet through the whole-vector reference, so 0.5 is read and not
    // the 5 that was set on the component.
    sheet.SetVector(color, 0.5f, 0.25f, 0, 1);
    float v[4];
    Quelvar::SerializedVector::Evaluate(v, state.color, &sheet);
    EXPECT_EQ(v[0], 0.5f);
}

// Runs without the fixture, since the check works on two numbers and an error list and needs no
// device.
TEST(ChannelBinding, ValidBindings)
{
    struct Case
    {
        int source, channel;
        bool valid;
    };
    // Channels 1 to 5 and 12 are each shown with their own source: 0 with 1, 1 with 3, 2 with 2, 3
    // with 4, 4 with 12 and 5 with 5, and crossing them fails. Channels 13, 16 and 28 accept other
    // sources, but 29 is past the end. Source -1 fails even at 13 and 28, and source 6 is out of
    // range.
    const Case cases[] = {
        {0, 1, true}, {1, 3, true}, {2, 2, true}, {3, 4, true}, {4, 12, true}, {5, 5, true}, {1, 16, true}, {5, 28, true}, {-1, 13, false}, {-1, 28, false},
        {1, 1, false}, {0, 3, false}, {2, 4, false}, {3, 2, false}, {-1, 4, false}, {0, 29, false}, {3, 13, true}, {6, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.channel));
        // A fresh list for each row, so an error from a refused pair cannot make the next valid
        // pair look wrong.
        Quelvar::ShaderErrors errors;
        EXPECT_EQ(Quelvar::IsValidChannelBinding(c.source, c.channel, errors), c.valid);
        EXPECT_EQ(errors.HasErrors(), !c.valid);
    }
}
}
