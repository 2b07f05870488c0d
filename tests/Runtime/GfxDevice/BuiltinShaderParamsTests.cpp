/*
 * Tests the fixed tables that give built-in shader parameters an index within their group:
 * vectors, matrices, textures, and per-object matrices and vectors. Lookups by name, the way back
 * from index to name, and the encoding of group and index in a property ID all depend on these
 * tables, so the fixture fills them before each test. The remaining tests use the indices:
 * registering per-object parameters with their GPU location, reading the values a new null device
 * starts with, and following its texture records in and out of a global list.
 */
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class BuiltinShaderParamsTest : public ::testing::Test
{
protected:
    // Runs before each test in the same process, so filling the tables repeatedly must give the
    // same result as doing it once.
    void SetUp() override { InitializeBuiltinParamTables(); }
};

TEST_F(BuiltinShaderParamsTest, NamesAndAliasesResolveToTheirGroupIndex)
{
    // Selects which lookup a case goes through. Indices count separately in each group, so 13 is
    // both a texture and a per-object matrix below.
    enum Group { kVector, kMatrix, kTexture, kPerObjectMatrix, kPerObjectVector };
    struct Case
    {
        const char* name;
        Group group;
        int index;
    };
    // Some rows are aliases and must give one index: glstate_light2_position and
    // mirel_LightPosition2 are both 10, and mirel_World2Shadow equals mirel_World2Shadow0.
    // Numbered names count up from their first entry, so mirel_World2Shadow3 is 5 + 3 = 8.
    const Case cases[] = {
        {"mirel_LightColor0", kVector, 0},
        {"glstate_light2_position", kVector, 10},
        {"mirel_LightPosition2", kVector, 10},
        {"glstate_light3_diffuse", kVector, 3},
        {"glstate_light1_attenuation", kVector, 25},
        {"glstate_lightmodel_ambient", kVector, 32},
        {"mirel_SHAr", kVector, 56},
        {"_Time", kVector, 63},
        {"mirel_FogStart", kVector, 73},
        {"mirel_CameraWorldClipPlanes5", kVector, 84},
        {"mirel_RandomRotation16_TexelSize", kVector, 100},
        {"_glesFFColor", kVector, 101},
        {"_glesTextureEnvColor7", kVector, 109},
        {"_glesFrontMaterial.shininess", kVector, 114},
        {"_glesFogParams", kVector, 117},
        {"glstate_matrix_projection", kMatrix, 1},
        {"mirel_World2Shadow", kMatrix, 5},
        {"mirel_World2Shadow0", kMatrix, 5},
        {"mirel_World2Shadow3", kMatrix, 8},
        {"_LightMatrix0", kMatrix, 14},
        {"grey", kTexture, 4},
        {"mirel_RandomRotation16", kTexture, 13},
        {"glstate_matrix_mvp", kPerObjectMatrix, 0},
        {"glstate_matrix_texture7", kPerObjectMatrix, 13},
        {"_glesNormalMatrix", kPerObjectMatrix, 14},
        {"mirel_Scale", kPerObjectVector, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at an index no parameter has, so a lookup that reports success without writing
        // the index still fails the comparison.
        int index = -1;
        bool found = false;
        switch (c.group)
        {
        case kVector: found = FindBuiltinVectorParam(c.name, index); break;
        case kMatrix: found = FindBuiltinMatrixParam(c.name, index); break;
        case kTexture: found = FindBuiltinTextureParam(c.name, index); break;
        case kPerObjectMatrix: found = FindBuiltinPerObjectMatrixParam(c.name, index); break;
        case kPerObjectVector: found = FindBuiltinPerObjectVectorParam(c.name, index); break;
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(BuiltinShaderParamsTest, NamesOutsideTheGroupsAreNotBuiltins)
{
    // Near misses of real names: light numbers 4 and up, a shadow matrix after the last one, 3,
    // and a name that differs in letter case alone.
    const char* const names[] = {"glstate_light4_diffuse", "glstate_light7_position", "glstate_light5_attenuation",
                                 "mirel_lightcolor0", "_MainTex", "mirel_World2Shadow4", ""};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        int index = -1;
        EXPECT_FALSE(FindBuiltinVectorParam(name, index));
        EXPECT_FALSE(FindBuiltinMatrixParam(name, index));
        EXPECT_FALSE(FindBuiltinTextureParam(name, index));
        EXPECT_FALSE(FindBuiltinPerObjectMatrixParam(name, index));
    }
}

// An index may have several names, but the one returned for it must lead back to the same index.
// This catches a table entry that is out of order or shares its name with another.
TEST_F(BuiltinShaderParamsTest, IndexToNameRoundTripsWithoutAliases)
{
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(GetBuiltinVectorName(i), index)) << i;
        EXPECT_EQ(index, i);
        EXPECT_FALSE(FindBuiltinMatrixParam(GetBuiltinVectorName(i), index)) << "groups share no names";
    }
    for (int i = 0; i < kShaderMatCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinMatrixParam(GetBuiltinMatrixName(i), index));
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinTextureParam(GetBuiltinTextureName(i), index));
        EXPECT_EQ(index, i);
    }
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinPerObjectMatrixParam(GetBuiltinPerObjectMatrixName(i), index));
        EXPECT_EQ(index, i);
    }
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
}

TEST_F(BuiltinShaderParamsTest, PropertyNamesEncodeBuiltinGroups)
{
    struct Case
    {
        const char* name;
        uint32_t expected;
    };
    // The top two bits hold the group, 01 for vectors, 10 for matrices and 11 for textures, and
    // the low bits the index. Vector 10 becomes 0x4000000A.
    const Case cases[] = {
        {"glstate_light2_position", 0x40000000u | 10},
        {"mirel_World2Shadow0", 0x80000000u | 5},
        {"bump", 0xC0000000u | 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::PropertyName property;
        Quelvar::PropertyName::Init(property, c.name);
        // Compared as unsigned, since the matrix and texture patterns set the top bit and would be
        // negative as a signed 32-bit number.
        EXPECT_EQ(static_cast<uint32_t>(property.index), c.expected);
    }
    Quelvar::PropertyName a, b, again;
    Quelvar::PropertyName::Init(a, "_SomeColor");
    Quelvar::PropertyName::Init(b, "_OtherColor");
    Quelvar::PropertyName::Init(again, "_SomeColor");
    EXPECT_EQ(a.index, again.index);
    // Holds as long as neither name was registered earlier in the process; a test that uses one of
    // them first could break the sequence. Repeating a name returns its old ID instead of a new
    // one.
    EXPECT_EQ(b.index, a.index + 1) << "ordinary names take consecutive IDs";
    EXPECT_STREQ(Quelvar::PropertyName::GetName(b.index), "_OtherColor");
}

// Matrices and the scale vector share one entry array, the scale at its own slot, kScaleEntry.
// Registration returns false for names outside the per-object groups, which tells the caller to
// treat them as ordinary parameters.
TEST_F(BuiltinShaderParamsTest, PerObjectRegistrationFillsTheEntries)
{
    BuiltinParamIndices indices;
    indices.Reset();
    EXPECT_TRUE(RegisterPerObjectMatrix(indices, "_glesNormalMatrix", 12, 3, 3));
    EXPECT_EQ(indices.entries[kShaderInstanceMatNormalMatrix].gpuIndex, 12);
    EXPECT_EQ(indices.entries[kShaderInstanceMatNormalMatrix].rows, 3);
    EXPECT_FALSE(RegisterPerObjectMatrix(indices, "mirel_MatrixV", 3, 4, 4)) << "a global matrix is an ordinary parameter";
    EXPECT_TRUE(RegisterPerObjectVector(indices, "mirel_Scale", 7, 4));
    EXPECT_EQ(indices.entries[BuiltinParamIndices::kScaleEntry].gpuIndex, 7);
    EXPECT_EQ(indices.entries[BuiltinParamIndices::kScaleEntry].rows, 4);
    EXPECT_FALSE(RegisterPerObjectVector(indices, "mirel_LightColor0", 7, 4));
}

TEST_F(BuiltinShaderParamsTest, AFreshDeviceHasTheDefaultValues)
{
    GfxDeviceNull device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        const float* v = values.GetVectorParam(i);
        // Vectors 8 to 11 are the light positions, as light 2 at index 10 shows above. They start
        // as (1, 0, 0, 0), the other vectors as zero.
        const float x = (i >= 8 && i <= 11) ? 1.0f : 0.0f;
        EXPECT_EQ(v[0], x) << i;
        EXPECT_EQ(v[1], 0.0f) << i;
        EXPECT_EQ(v[2], 0.0f) << i;
        EXPECT_EQ(v[3], 0.0f) << i;
    }
    // Matrices start as all zeros, not as identity.
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(values.GetMatrixParam(i)[e], 0.0f);
    // -1 marks an entry with no GPU location; 0 would not do, as it can be a real one.
    for (int i = 0; i < BuiltinParamIndices::kCount; ++i)
        EXPECT_EQ(device.GetBuiltinParamIndices().entries[i].gpuIndex, -1);

    device.SetInverseScale(0.5f);
    const float* scale = values.GetInstanceVectorParam(kShaderInstanceVecScale);
    EXPECT_EQ(scale[0], 0.0f);
    // The inverse scale goes into the fourth component and leaves the first at zero.
    EXPECT_EQ(scale[3], 0.5f);
}

// Walks the whole list, which is shared by all devices in the process, so the result makes sense
// only relative to an earlier count.
size_t CountRecords()
{
    size_t count = 0;
    List<BuiltinTextureRecord>& list = GetBuiltinTextureRecordList();
    for (auto it = list.begin(); it != list.end(); ++it)
        ++count;
    return count;
}

TEST_F(BuiltinShaderParamsTest, TextureRecordsLeaveTheirListWithTheDevice)
{
    const size_t before = CountRecords();
    {
        // The inner scope destroys the device before the last count. A record still linked after
        // that would leave the global list pointing into freed memory.
        GfxDeviceNull device;
        EXPECT_EQ(CountRecords(), before + kShaderTexEnvCount);
    }
    EXPECT_EQ(CountRecords(), before);
}
} // namespace
