// Texture environments: the placement matrix, the uv-scale rows, and what a binding sends to
// the device.
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Support/ShaderTextureDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The matrix is stored column by column, so column 3, the translation, starts at element 12.
std::vector<float> Column(const float* m, int column) { return std::vector<float>(m + column * 4, m + column * 4 + 4); }

void ExpectColumnNear(const float* m, int column, std::vector<float> expected)
{
    // The tolerance is for rotation: the cosine of 90 degrees does not come out as exactly zero in
    // float.
    for (int row = 0; row < 4; ++row)
        EXPECT_NEAR(m[column * 4 + row], expected[static_cast<size_t>(row)], 1e-6f) << "column " << column << " row " << row;
}

TEST(TexEnv, PlacementMatrix)
{
    struct Case
    {
        const char* name;
        void (*place)(Quelvar::TexEnv&);
        std::vector<float> column0, column1, column3;
        bool identity;
    };
    // The pivot is the point that scaling leaves in place, so the translation is pivot - scale *
    // pivot: 0.5 - 2 * 0.5 = -0.5. Setting the same scale through components leaves the pivot out
    // and the translation stays 0. In the last row the offset is changed after a rotation, and the
    // rotated columns must survive. Values within rounding distance of neutral snap to it, which
    // restores the identity flag.
    const Case cases[] = {
        {"scale 2 about pivot 0.5", [](Quelvar::TexEnv& e) { e.SetPivot(0.5f, 0.5f); e.SetScale(2, 2); },
         {2, 0, 0, 0}, {0, 2, 0, 0}, {-0.5f, -0.5f, 0, 1}, false},
        {"same through components: no pivot", [](Quelvar::TexEnv& e) {
             e.SetPivot(0.5f, 0.5f);
             e.SetPlacementComponent(0, 2);
             e.SetPlacementComponent(1, 2);
         },
         {2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 1}, false},
        {"rotation 90", [](Quelvar::TexEnv& e) { e.SetRotation(90); }, {0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, false},
        {"offset", [](Quelvar::TexEnv& e) { e.SetOffset(0.25f, -0.5f); }, {1, 0, 0, 0}, {0, 1, 0, 0}, {0.25f, -0.5f, 0, 1}, false},
        {"near-neutral values snap", [](Quelvar::TexEnv& e) { e.SetScale(1.0000001f, 1); e.SetOffset(0.0000001f, 0); },
         {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, true},
        {"components with rotation recompute", [](Quelvar::TexEnv& e) { e.SetRotation(90); e.SetPlacementComponent(2, 0.5f); },
         {0, -1, 0, 0}, {1, 0, 0, 0}, {0.5f, 0, 0, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::TexEnv env;
        c.place(env);
        ExpectColumnNear(env.GetTextureMatrix(), 0, c.column0);
        ExpectColumnNear(env.GetTextureMatrix(), 1, c.column1);
        ExpectColumnNear(env.GetTextureMatrix(), 3, c.column3);
        EXPECT_EQ(env.IsIdentity(), c.identity);
    }
}

// The factors are applied to whole rows, so they scale the offset along with the axes. With
// factors 2 and 1 an offset of (0.5, 0.25) becomes (1, 0.25).
TEST(TexEnv, UVScaleMultipliesTheFirstTwoRows)
{
    Quelvar::TexEnv env;
    env.SetOffset(0.5f, 0.25f);
    env.SetUVScale(2, 1);
    float m[16];
    // Starts with the opposite of the expected answer, so the check fails if GetMatrix leaves the
    // flag untouched.
    bool identity = true;
    env.GetMatrix(nullptr, m, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(Column(m, 0), (std::vector<float>{2, 0, 0, 0}));
    EXPECT_EQ(Column(m, 3), (std::vector<float>{1, 0.25f, 0, 1}));

    // An identity placement loses its flag too.
    Quelvar::TexEnv plain;
    plain.SetUVScale(2, 1);
    plain.GetMatrix(nullptr, m, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(m[0], 2.0f);
    // The flag is worked out again on each call: once the factors are neutral, the same
    // environment counts as identity.
    plain.SetUVScale(1, 1);
    plain.GetMatrix(nullptr, m, identity);
    EXPECT_TRUE(identity);
}

TEST(TexEnv, MatrixPropertyComesFromTheSheet)
{
    Quelvar::PropertySheet sheet;
    const int matrix = Quelvar::PropertyName::Init("_TexEnvTestMatrix");
    float values[16] = {};
    // Each element holds its own index, so a transposed matrix would show up: column 3 has to be
    // 12 to 15, not 3, 7, 11 and 15.
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    sheet.SetArray(matrix, 16, values);
    Quelvar::TexEnv env;
    env.InitFromTextureProperty("_TexEnvTestMatrix", "", Quelvar::kShaderTexDim2D, 0);
    // Already false before a sheet is given, since the matrix may turn out to be anything once the
    // property is looked up.
    EXPECT_FALSE(env.IsIdentity());
    float m[16];
    bool identity = true;
    env.GetMatrix(&sheet, m, identity);
    EXPECT_FALSE(identity);
    EXPECT_EQ(Column(m, 3), (std::vector<float>{12, 13, 14, 15}));
}

TEST(TexEnv, CopiesJoinTheTexturesListAndTexturesUnlinkOnDestruction)
{
    // Declared outside the block so that it outlives the texture. At the closing brace env goes
    // first and the texture next, while copy is still in the texture's list.
    Quelvar::TexEnv copy;
    {
        ShaderTextureDouble texture(4);
        texture.mipBias = -0.5f;
        Quelvar::TexEnv env;
        EXPECT_EQ(env.SetTexture(4, Quelvar::kShaderTexDim2D, &texture, nullptr), Quelvar::kShaderTexDim2D);
        EXPECT_EQ(env.GetMipBias(), -0.5f);
        // Assignment has to register copy with the texture as a user of its own. Copying the
        // link's raw contents would leave the list knowing only env.
        copy = env;
        EXPECT_TRUE(copy.IsLinked());
        int users = 0;
        for (Quelvar::TexEnvLink& user : texture.texEnvUsers)
            users += user.owner == &copy || user.owner == &env;
        EXPECT_EQ(users, 2);
    }
    EXPECT_FALSE(copy.IsLinked());
    // Unlinking drops the connection to the texture object but keeps the ID, so the environment
    // still names texture 4 after the object is gone.
    EXPECT_EQ(copy.GetBindingTexture(), 4u);
}

// Records the texture calls of bindings.
class TextureCallDevice : public GfxDeviceNull
{
public:
    void SetTexture(ShaderType, int unit, int sampler, TextureID texture, TextureDimension dim, float bias) override
    {
        textures.push_back({unit, sampler, int(texture), int(dim), bias});
    }
    void SetTextureTransform(int unit, TextureDimension, TexGenMode, bool identity, const Matrix4x4f&) override
    {
        transforms.push_back({unit, identity});
    }
    struct TextureCall { int unit, sampler, texture, dimension; float bias; };
    struct TransformCall { int unit; bool identity; };
    std::vector<TextureCall> textures;
    std::vector<TransformCall> transforms;
};

// The units are picked around the limit: 0 and 7 send a transform, 8 and 11 do not, while the
// texture itself is sent for all four.
TEST(TextureBinding, UnitsAboveSevenGetNoTransform)
{
    TextureCallDevice device;
    SetGfxDevice(&device);
    ShaderTextureDouble texture(11, Quelvar::kShaderTexDimCube);
    Quelvar::TexEnv env;
    env.SetTexture(11, Quelvar::kShaderTexDimCube, &texture, nullptr);
    env.SetMipBias(1.5f);
    env.SetScale(2, 2);
    for (int unit : {0, 7, 8, 11})
    {
        Quelvar::TextureBinding binding;
        env.PrepareStage(unit, nullptr, binding);
        // The sampler is given as unit + 1 so that the two numbers differ and a swap of them would
        // be noticed: unit 11 goes with sampler 12.
        Quelvar::TextureBinding::Apply(unit, unit + 1, binding);
    }
    // Done before the checks, because a failing ASSERT returns at once and would leave the global
    // pointer on a device that lives on the stack.
    SetGfxDevice(nullptr);
    ASSERT_EQ(device.textures.size(), 4u);
    EXPECT_EQ(device.textures[3].unit, 11);
    EXPECT_EQ(device.textures[3].sampler, 12);
    EXPECT_EQ(device.textures[3].texture, 11);
    EXPECT_EQ(device.textures[3].dimension, int(kTexDimCUBE));
    EXPECT_EQ(device.textures[3].bias, 1.5f);
    ASSERT_EQ(device.transforms.size(), 2u);
    EXPECT_EQ(device.transforms[0].unit, 0);
    EXPECT_EQ(device.transforms[1].unit, 7);
    EXPECT_FALSE(device.transforms[1].identity);
}

TEST(TextureBinding, AnEnvironmentWithoutTextureBindsAs2D)
{
    Quelvar::TextureBinding binding;
    // The default environment for "any" has no texture to take a dimension from, so the binding
    // has to settle on a concrete one. It gets 2D with texture 0, and the unit number is still
    // passed through.
    Quelvar::GetDefaultTexEnv(Quelvar::kShaderTexDimAny).PrepareStage(3, nullptr, binding);
    EXPECT_EQ(binding.texture, 0u);
    EXPECT_EQ(binding.unitArgument, 3);
    EXPECT_EQ(binding.GetDimension(), Quelvar::kShaderTexDim2D);
    EXPECT_TRUE(binding.IsIdentity());
}
}
