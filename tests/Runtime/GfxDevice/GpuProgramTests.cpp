/*
 * Checks how a program text is judged against the current renderer, what the program factory
 * reports when it creates nothing, and how shader parameters are filed. The fixture-based tests
 * install a null device that claims a chosen renderer kind, since neither the usability check nor
 * the factory is told the renderer by its arguments. The parameter tests set up no device: they
 * add parameters by name, then check whether these land among the per-object builtins or in the
 * value list, which is put in name ID order by the first lookup.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramFactory.h"
#include "External/quelvar/State/GpuProgramParameters.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
// A null device that reports another renderer kind.
class RendererDevice : public GfxDeviceNull
{
public:
    // The assignment runs after the base constructor, so it replaces the renderer kind that
    // GfxDeviceNull starts with; the rest of the null device is unchanged.
    explicit RendererDevice(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
};

class GpuProgramTest : public ::testing::Test
{
protected:
    // Can be called repeatedly within one test, once per case. SetGfxDevice receives a raw
    // pointer, so ownership stays with the fixture and the device has to live as long as it is
    // installed.
    void Use(GfxDeviceRenderer renderer)
    {
        m_Device = std::make_unique<RendererDevice>(renderer);
        SetGfxDevice(m_Device.get());
    }
    // Clears the global device pointer before m_Device is destroyed along with the fixture, so
    // that no later test finds a dangling device.
    void TearDown() override { SetGfxDevice(nullptr); }
    std::unique_ptr<RendererDevice> m_Device;
};

TEST_F(GpuProgramTest, UsabilityByTagAndRenderer)
{
    struct Case
    {
        const char* text;
        GfxDeviceRenderer renderer;
        bool usable;
    };
    // The same GLES text is usable on both ES 2.0 kinds but not on kGfxRendererOpenGLES, and the
    // ARB text refused on ES 2.0 passes on the null renderer. Empty and "!!error" texts count as
    // usable here although the factory returns null for both, so usable does not mean creatable.
    const Case cases[] = {
        {"!!GLES#ifdef VERTEX", kGfxRendererOpenGLES20, true},
        {"!!GLES#ifdef VERTEX", kGfxRendererOpenGLES20Alt, true},
        {"!!GLES#ifdef VERTEX", kGfxRendererOpenGLES, false},
        {"!!ARBfp1.0", kGfxRendererOpenGLES20, false},
        {"3.0-!!ARBfp1.0", kGfxRendererOpenGLES20, false},
        {"3.0-!!ARBvp1.0", kGfxRendererOpenGLES20, false},
        {"!!GLSL", kGfxRendererOpenGLES20, false},
        {"vs_2_0 dcl_position", kGfxRendererOpenGLES20, false},
        {"agal_ps", kGfxRendererOpenGLES20, false},
        {"!!error", kGfxRendererOpenGLES20, true},
        {"", kGfxRendererOpenGLES20, true},
        {"!!ARBfp1.0", kGfxRendererNull, true},
        {"!!GLES", kGfxRendererNull, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " on renderer " + std::to_string(c.renderer));
        Use(c.renderer);
        EXPECT_EQ(CheckGpuProgramUsable(c.text), c.usable);
    }
}

TEST_F(GpuProgramTest, TheFactoryReportsWhatItCannotCreate)
{
    Use(kGfxRendererOpenGLES20);
    struct Case
    {
        const char* text;
        const char* error;   // added to the shader's error list, or null
        const char* console; // printed, or null
    };
    // All of these give a null program, but by three routes: an entry in the error list, a console
    // line, or silence. The unrecognized text has sixteen characters and the message quotes the
    // first ten, "0123456789", followed by " ...".
    const Case cases[] = {
        {"", "Empty program string", nullptr},
        {"0123456789abcdef", "Unrecognized program string: 0123456789 ...", nullptr},
        {"!!error", nullptr, "Shader had programs with errors, disabling subshader\n"},
        {"!!ATIfs1.0 x", nullptr, "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
        {"ps_3_0", nullptr, nullptr},
        {"3.0-!!ARBfp1.0", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Quelvar::ShaderErrors errors;
        ConsoleCapture console;
        EXPECT_EQ(CreateGpuProgram(c.text, errors), nullptr);
        // Capturing stops before the checks, so the string holds just what was printed during the
        // factory call.
        const std::string printed = console.Stop();
        if (c.error)
        {
            // Has to be an assertion that ends the test, because the next lines dereference
            // begin(), which is invalid on an empty list.
            ASSERT_EQ(errors.GetErrors().size(), 1u);
            EXPECT_EQ(errors.GetErrors().begin()->message, c.error);
            EXPECT_EQ(errors.GetErrors().begin()->line, -1);
            EXPECT_FALSE(errors.GetErrors().begin()->warning);
        }
        else
            EXPECT_FALSE(errors.HasErrors());
        if (c.console)
            EXPECT_EQ(printed, c.console);
        else
            EXPECT_EQ(printed, "");
    }
}

TEST_F(GpuProgramTest, GLESProgramsAreNotCreatedForOtherRenderers)
{
    Use(kGfxRendererOpenGLES);
    Quelvar::ShaderErrors errors;
    LogCapture capture;
    // Goes through the device's own method instead of the free factory function. A complete GLES
    // program is turned down with a plain null: nothing is logged and no shader error is added.
    EXPECT_EQ(m_Device->CreateGpuProgram("!!GLES#ifdef VERTEX\n#endif\n", errors), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_FALSE(errors.HasErrors());
}

TEST(GpuProgramParameters, PerObjectBuiltinsGoToTheirEntries)
{
    GpuProgramParameters params;
    params.AddVectorParam(7, 4, "mirel_Scale");
    // A per-object builtin is stored in its fixed entry, with location 7 and 4 rows, and takes no
    // room in the value list, so both the count and the byte size stay at zero.
    EXPECT_EQ(params.GetValueParams().size(), 0u);
    EXPECT_EQ(params.GetValuesSize(), 0);
    EXPECT_EQ(params.GetBuiltinParams().entries[BuiltinParamIndices::kScaleEntry].gpuIndex, 7);
    EXPECT_EQ(params.GetBuiltinParams().entries[BuiltinParamIndices::kScaleEntry].rows, 4);

    params.AddMatrixParam(3, "glstate_matrix_mvp", 4, 4);
    EXPECT_EQ(params.GetBuiltinParams().entries[kShaderInstanceMatMVP].gpuIndex, 3);
    EXPECT_EQ(params.GetValueParams().size(), 0u);
    // Builtins do not affect the status, which follows the value list and therefore still says
    // empty after two additions.
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusEmpty);
}

TEST(GpuProgramParameters, ValuesSizeAndLookupAgainstAnOracle)
{
    GpuProgramParameters params;
    // Names added in an order that differs from their name IDs.
    const char* const names[] = {"_Zeta", "_Alpha", "_Mid", "_Beta", "_Omega", "mirel_LightColor0", "mirel_MatrixV"};
    // Independent record of which location belongs to which name ID. Locations run from 100 to 106
    // in the order of adding, so a sort that moved names without their locations would be noticed
    // in the lookups below.
    std::map<int, int> locationByID;
    int location = 100;
    for (const char* name : names)
    {
        Quelvar::PropertyName id;
        Quelvar::PropertyName::Init(id, name);
        if (std::string(name) == "mirel_MatrixV")
            params.AddMatrixParam(location, name, 4, 4);
        else
            params.AddVectorParam(location, 4, name);
        locationByID[id.index] = location++;
    }
    params.AddTextureParam(1, -1, "_MainTex", 2);
    params.AddBufferParam(2, "_Buffer");
    // The six four-component vectors take 16 bytes each, 96 together, and the other terms bring
    // the total to 248. The two mirel_ names are ordinary values here, unlike mirel_Scale in the
    // test above.
    EXPECT_EQ(params.GetValuesSize(), 6 * 16 + 68 + 80 + 4);
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusDirty);

    for (const auto& [id, expectedLocation] : locationByID)
    {
        const GpuProgramParameters::ValueParameter* param = params.FindValueParam(id);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->index, expectedLocation);
    }
    // Lookups are the only calls on the parameters since the status was dirty, so sorting is put
    // off until the first FindValueParam. Code that needs sorted values must do a lookup or
    // otherwise leave the dirty state first.
    EXPECT_EQ(params.GetStatus(), GpuProgramParameters::kStatusReady);
    Quelvar::PropertyName missing;
    Quelvar::PropertyName::Init(missing, "_NotAdded");
    EXPECT_EQ(params.FindValueParam(missing.index), nullptr);

    const auto& sorted = params.GetValueParams();
    // Starts at 1 so that sorted[i - 1] exists. Equal neighbours are allowed, because adding a
    // name twice keeps both entries.
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].nameIndex, sorted[i].nameIndex);
}

TEST(GpuProgramParameters, TheSameNameTwiceKeepsBothAndFindsOne)
{
    GpuProgramParameters params;
    params.AddVectorParam(1, 4, "_Twice");
    params.AddVectorParam(2, 4, "_Twice");
    EXPECT_EQ(params.GetValueParams().size(), 2u);
    Quelvar::PropertyName id;
    Quelvar::PropertyName::Init(id, "_Twice");
    const GpuProgramParameters::ValueParameter* found = params.FindValueParam(id.index);
    ASSERT_NE(found, nullptr);
    // Both entries have the same name ID, and the order among equals is not part of the contract,
    // so either location is accepted.
    EXPECT_TRUE(found->index == 1 || found->index == 2);
}
} // namespace
