// Property sheets: the automatic "_ST" and "_TexelSize" vectors, the dimension check, array
// storage, lookups through the global sheet and the device's built-in values, and copies.
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ShaderTextureDouble.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The same name gives the same id on each call, which lets a test reach the derived "_ST" and
// "_TexelSize" entries by spelling out their names.
int SheetID(const char* name) { return Quelvar::PropertyName::Init(name); }

// Copies exactly four floats, so the pointer must lead to a full vector, and the result does not
// follow later changes of the sheet.
std::vector<float> VectorOf(const float* v) { return std::vector<float>(v, v + 4); }

// A null device installed as the main device for the sheet's built-in lookups.
class SheetWithDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeBuiltinParamTables(); // as the first property name would
        SetGfxDevice(&m_Device);
    }
    // The device is a fixture member, so the global pointer has to be cleared before the member is
    // destroyed.
    void TearDown() override { SetGfxDevice(nullptr); }
    GfxDeviceNull m_Device;
};

TEST(PropertySheet, TextureAssignmentLinksScaleOffsetAndTexelSize)
{
    Quelvar::PropertySheet sheet;
    const int tex = SheetID("_SheetTestTex");
    ShaderTextureDouble texture(7, Quelvar::kShaderTexDim2D, 64, 32);
    texture.uvScaleX = 0.5f;
    texture.texelSizeX = 1.0f / 64;
    texture.texelSizeY = 1.0f / 32;
    // The scale is (2, 3) and the offset (0.25, 0.75). With the texture's uv scale of 0.5 in x,
    // the vector's first component becomes 2 x 0.5 = 1.
    sheet.SetTextureWithPlacement(tex, &texture, 2.0f, 3.0f, 0.25f, 0.75f, 0.0f, 0.0f, 0.0f);

    const Quelvar::PropertySheet::TexEnvEntry* entry = sheet.FindTexEnvEntry(tex);
    ASSERT_NE(entry, nullptr);
    // The linked vectors are the sheet's own entries of the derived names.
    EXPECT_EQ(entry->scaleOffset, sheet.GetVectors().at(SheetID("_SheetTestTex_ST")).v);
    EXPECT_EQ(entry->texelSize, sheet.GetVectors().at(SheetID("_SheetTestTex_TexelSize")).v);
    EXPECT_EQ(VectorOf(entry->scaleOffset), (std::vector<float>{1.0f, 3.0f, 0.25f, 0.75f})); // scale x uv scale
    // The layout is 1/width, 1/height, width, height. The sizes are powers of two, so the
    // fractions are exact and can be compared without a tolerance.
    EXPECT_EQ(VectorOf(entry->texelSize), (std::vector<float>{1.0f / 64, 1.0f / 32, 64.0f, 32.0f}));
    EXPECT_EQ(entry->texEnv->GetBindingTexture(), 7u);

    // A uv-scale change from the texture reaches "_ST" through the link.
    for (Quelvar::TexEnvLink& user : texture.texEnvUsers)
        user.owner->SetUVScale(0.25f, 1.0f);
    // The scale of 2 is kept apart from its product with the uv scale, so the new factor gives 2 x
    // 0.25 = 0.5 and not 1 x 0.25.
    EXPECT_EQ(entry->scaleOffset[0], 0.5f);

    // Component setters update the vector without a search; rotation leaves it alone.
    sheet.SetTextureScaleOffsetComponent(tex, 1, 4.0f);
    sheet.SetTextureScaleOffsetComponent(tex, 3, -1.0f);
    sheet.SetTextureRotation(tex, 30.0f);
    EXPECT_EQ(VectorOf(entry->scaleOffset), (std::vector<float>{0.5f, 4.0f, 0.25f, -1.0f}));

    // Without a texture the texel size goes back to ones.
    sheet.SetTexture(tex, nullptr);
    EXPECT_EQ(VectorOf(entry->texelSize), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(entry->texEnv->GetBindingTexture(), 0u);
    // Taking the texture away also removes the environment from the texture's list of users, so
    // later uv-scale changes no longer reach this sheet.
    EXPECT_TRUE(texture.texEnvUsers.empty());
}

TEST(PropertySheet, DimensionMismatchIsLoggedAndTheTextureStays)
{
    struct Case
    {
        const char* name;
        int declared;
        int given;
        const char* message; // empty: silent
    };
    // The message names the given kind first and the declared kind second. A property declared as
    // "any" accepts every dimension without a word.
    const Case cases[] = {
        {"cube to 2D", Quelvar::kShaderTexDim2D, Quelvar::kShaderTexDimCube,
         "Error assigning cubemap texture to 2D texture property '_DimTex': Dimensions must match"},
        {"2D to cube", Quelvar::kShaderTexDimCube, Quelvar::kShaderTexDim2D,
         "Error assigning 2D texture to cubemap texture property '_DimTex': Dimensions must match"},
        {"3D to any", Quelvar::kShaderTexDimAny, Quelvar::kShaderTexDim3D, ""},
        {"2D to 2D", Quelvar::kShaderTexDim2D, Quelvar::kShaderTexDim2D, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::PropertySheet sheet;
        const int tex = SheetID("_DimTex");
        // The declared dimension has to be in place before the assignment, since that is when it
        // is compared with the texture's.
        sheet.GetOrCreateTexEnv(tex)->SetDeclaredDimension(c.declared);
        ShaderTextureDouble texture(9, c.given);
        LogCapture log;
        sheet.SetTexture(tex, &texture);
        if (*c.message)
        {
            EXPECT_EQ(log.CountContaining(c.message), 1u);
            // The environment's own message comes with it.
            EXPECT_TRUE(log.Contains("texture property: Dimensions must match"));
        }
        else
            EXPECT_EQ(log.Count(), 0u);
        // A mismatch is reported but not refused: the texture is bound all the same, and the bound
        // dimension is the texture's own, not the declared one.
        EXPECT_EQ(sheet.FindTexEnv(tex)->GetBindingTexture(), 9u);
        EXPECT_EQ(sheet.FindTexEnv(tex)->GetBoundDimension(), c.given);
    }
}

TEST(PropertySheet, GrowingAnArrayMovesItToTheEndOfTheBuffer)
{
    Quelvar::PropertySheet sheet;
    const int first = SheetID("_ArrayA"), second = SheetID("_ArrayB");
    std::vector<float> four = {1, 2, 3, 4}, sixteen(16), two = {9, 8};
    for (int i = 0; i < 16; ++i)
        sixteen[i] = 100.0f + i;
    sheet.SetArray(first, 4, four.data());
    sheet.SetArray(second, 4, four.data());
    // The first array holds floats 0 to 3, so the second starts at 4.
    EXPECT_EQ(sheet.GetArrays().at(second).offset, 4);

    sheet.SetArray(first, 16, sixteen.data());
    // Sixteen values do not fit the old room of four, so the array moves behind both rooms, to
    // offset 8, and the buffer grows to 8 + 16 = 24. The old room is neither reclaimed nor closed
    // up, and the second array keeps its offset.
    EXPECT_EQ(sheet.GetArrays().at(first).offset, 8); // after both old rooms
    EXPECT_EQ(sheet.GetValueBuffer().size(), 24u);
    int count = 0;
    const float* values = sheet.GetArrayValues(first, count);
    // The values are copied out at once because the pointer leads into the sheet's buffer, which
    // the shrinking call below overwrites at the same place.
    EXPECT_EQ(std::vector<float>(values, values + count), sixteen);
    EXPECT_EQ(std::vector<float>(sheet.GetMatrixProperty(first), sheet.GetMatrixProperty(first) + 16), sixteen);

    // Shrinking writes in place and keeps the room.
    sheet.SetArray(first, 2, two.data());
    EXPECT_EQ(sheet.GetArrays().at(first).offset, 8);
    EXPECT_EQ(sheet.GetArrays().at(first).count, 2);
    EXPECT_EQ(sheet.GetValueBuffer().size(), 24u);
    // Two floats are not a matrix: the identity answers.
    EXPECT_EQ(sheet.GetMatrixProperty(first)[0], 1.0f);
    EXPECT_EQ(sheet.GetMatrixProperty(first)[1], 0.0f);
}

TEST(PropertySheet, LookupsFallBackToTheGlobalSheet)
{
    // The global sheet outlives the test and nothing here clears it, so names written to it should
    // not be reused where another test expects a value to be missing.
    Quelvar::PropertySheet& global = Quelvar::GetGlobalProperties();
    const int onlyGlobal = SheetID("_OnlyGlobal"), both = SheetID("_InBoth"), nowhere = SheetID("_Nowhere");
    global.SetFloat(onlyGlobal, 2.0f);
    global.SetFloat(both, 3.0f);
    global.SetVector(onlyGlobal, 1, 2, 3, 4);
    Quelvar::PropertySheet sheet;
    // Floats and vectors are stored separately, so one id can hold both: here the float 5 and,
    // after the next line, the vector (0, 0, 7, 0).
    sheet.SetFloat(both, 5.0f);
    sheet.SetVectorComponent(both, 2, 7.0f); // a missing vector starts at zero

    // The sheet's own value wins, then the global sheet's, then zero. The id -1 stands for no
    // property and also gives zero.
    EXPECT_EQ(sheet.GetFloatProperty(onlyGlobal), 2.0f);
    EXPECT_EQ(sheet.GetFloatProperty(both), 5.0f);
    EXPECT_EQ(sheet.GetFloatProperty(nowhere), 0.0f);
    EXPECT_EQ(sheet.GetFloatProperty(-1), 0.0f);
    float v[4];
    sheet.GetVectorProperty(onlyGlobal, v);
    EXPECT_EQ(VectorOf(v), (std::vector<float>{1, 2, 3, 4}));
    sheet.GetVectorProperty(both, v);
    EXPECT_EQ(VectorOf(v), (std::vector<float>{0, 0, 7, 0}));
    EXPECT_TRUE(sheet.HasProperty(both));
    // HasProperty asks this sheet alone, so a value that can be read through the global sheet
    // still counts as absent.
    EXPECT_FALSE(sheet.HasProperty(onlyGlobal));

    Quelvar::SerializedVector literal = Quelvar::SerializedVector::Literal(1, 2, 3, 4);
    // The reference reads the property's float, which is 5, and not the z of the vector stored
    // under the same id, which is 7. The other components stay literal.
    literal.z.ref = both; // one component from a property
    Quelvar::SerializedVector::Evaluate(v, literal, &sheet);
    EXPECT_EQ(VectorOf(v), (std::vector<float>{1, 2, 5, 4}));
}

TEST_F(SheetWithDevice, LookupsSayWhereTheValueCameFrom)
{
    Quelvar::PropertySheet& global = Quelvar::GetGlobalProperties();
    const int own = SheetID("_SourceOwn"), shared = SheetID("_SourceGlobal"), nowhere = SheetID("_SourceNowhere");
    int builtinIndex = 0;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", builtinIndex) || FindBuiltinVectorParam("glstate_lightmodel_ambient", builtinIndex));
    // An index alone does not identify a built-in parameter; the group bits tell lookups to go to
    // the device's vector values instead of the sheets.
    const int builtin = builtinIndex | Quelvar::PropertyName::kBuiltinVectorGroup;
    Quelvar::PropertySheet sheet;
    sheet.SetFloat(own, 1.0f);
    sheet.SetVector(own, 1, 1, 1, 1);
    // The diagonal starts with 2, so this matrix cannot be mistaken for the identity that a failed
    // lookup returns.
    const float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    sheet.SetArray(own, 16, matrix);
    global.SetFloat(shared, 2.0f);
    global.SetVector(shared, 2, 2, 2, 2);
    global.SetArray(shared, 16, matrix);
    struct Case
    {
        const char* name;
        int id;
        int floatSource, vectorSource, matrixSource;
    };
    // In the last row a float lookup on a built-in vector id is still answered by the device, but
    // the id names no matrix, so the matrix lookup falls through to the default.
    const Case cases[] = {
        {"no property", -1, Quelvar::kPropertySourceNone, Quelvar::kPropertySourceNone, Quelvar::kPropertySourceNone},
        {"the sheet", own, Quelvar::kPropertySourceSheet, Quelvar::kPropertySourceSheet, Quelvar::kPropertySourceSheet},
        {"the global sheet", shared, Quelvar::kPropertySourceGlobal, Quelvar::kPropertySourceGlobal, Quelvar::kPropertySourceGlobal},
        {"nowhere", nowhere, Quelvar::kPropertySourceDefault, Quelvar::kPropertySourceDefault, Quelvar::kPropertySourceDefault},
        {"built-in vector", builtin, Quelvar::kPropertySourceDevice, Quelvar::kPropertySourceDevice, Quelvar::kPropertySourceDefault},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A starting value that no row expects, so a first lookup that leaves the output unwritten
        // makes the test fail.
        int source = -7;
        sheet.GetFloatProperty(c.id, &source);
        EXPECT_EQ(source, c.floatSource);
        float v[4];
        sheet.GetVectorProperty(c.id, v, &source);
        EXPECT_EQ(source, c.vectorSource);
        sheet.GetMatrixProperty(c.id, 16, &source);
        EXPECT_EQ(source, c.matrixSource);
    }
    // A matrix with fewer values than wanted is not delivered.
    Quelvar::PropertySheet shortSheet;
    // Four values are stored but sixteen are wanted, so the lookup passes over them: element 0 is
    // the identity's 1 and not the stored 2.
    shortSheet.SetArray(nowhere, 4, matrix);
    int source = -7;
    EXPECT_EQ(shortSheet.GetMatrixProperty(nowhere, 16, &source)[0], 1.0f);
    EXPECT_EQ(source, Quelvar::kPropertySourceDefault);
}

TEST_F(SheetWithDevice, BuiltinIdsReadTheDeviceValues)
{
    int index = 0;
    ASSERT_TRUE(FindBuiltinVectorParam("_LightColor0", index) || FindBuiltinVectorParam("glstate_lightmodel_ambient", index));
    const int id = index | Quelvar::PropertyName::kBuiltinVectorGroup;
    m_Device.GetBuiltinParamValues().SetVectorParam(index, 0.5f, 0.25f, 0.125f, 1.0f);
    Quelvar::PropertySheet sheet;
    sheet.SetVector(id, 9, 9, 9, 9); // sheets never shadow the device's values
    float v[4];
    sheet.GetVectorProperty(id, v);
    EXPECT_EQ(VectorOf(v), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
    // Read as a float, a built-in vector gives its x component.
    EXPECT_EQ(sheet.GetFloatProperty(id), 0.5f);
}

TEST(PropertySheet, CopyOwnsItsEnvironmentsAndVectors)
{
    Quelvar::PropertySheet source;
    const int tex = SheetID("_CopyTex"), color = SheetID("_CopyColor"), arr = SheetID("_CopyArray");
    ShaderTextureDouble texture(3);
    source.SetTextureWithPlacement(tex, &texture, 2, 2, 0.5f, 0, 0, 0, 0);
    source.SetVector(color, 1, 0, 0, 1);
    source.AddColorName(color);
    const float values[3] = {1, 2, 3};
    source.SetArray(arr, 3, values);

    Quelvar::PropertySheet copy(source);
    // The reference count and the owner belong to the object and not to its contents, so the copy
    // starts with one reference and no owner.
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(copy.owner, nullptr);
    EXPECT_TRUE(copy.IsColorProperty(color));
    EXPECT_EQ(copy.GetValueBuffer(), source.GetValueBuffer());
    const Quelvar::PropertySheet::TexEnvEntry* mine = copy.FindTexEnvEntry(tex);
    const Quelvar::PropertySheet::TexEnvEntry* theirs = source.FindTexEnvEntry(tex);
    ASSERT_NE(mine, nullptr);
    // Sharing an environment would tie both sheets to one scale and offset, so the copy makes its
    // own, which names the copy as owner and points into the copy's vectors.
    EXPECT_NE(mine->texEnv, theirs->texEnv);
    EXPECT_EQ(mine->texEnv->owner, &copy);
    EXPECT_EQ(mine->scaleOffset, copy.GetVectors().at(SheetID("_CopyTex_ST")).v);
    EXPECT_EQ(VectorOf(mine->scaleOffset), VectorOf(theirs->scaleOffset));
    // Both environments are users of the texture; a change reaches each sheet's own vector only
    // through its own environment.
    int users = 0;
    for (Quelvar::TexEnvLink& user : texture.texEnvUsers)
    {
        ++users;
        user.owner->SetUVScale(0.5f, 1.0f);
    }
    EXPECT_EQ(users, 2);
    // Each environment applies the new uv scale to its own scale of 2, which gives 2 x 0.5 = 1 in
    // both sheets.
    EXPECT_EQ(mine->scaleOffset[0], 1.0f);
    EXPECT_EQ(theirs->scaleOffset[0], 1.0f);
    // Component 2 is the x offset. Changing it in the copy must leave the source at 0.5, which
    // shows that the two vectors are separate storage.
    copy.SetTextureScaleOffsetComponent(tex, 2, 0.75f);
    EXPECT_EQ(theirs->scaleOffset[2], 0.5f);
}

TEST(PropertySheet, MemorySizeCountsEveryEntry)
{
    Quelvar::PropertySheet sheet;
    EXPECT_EQ(sheet.GetMemorySize(), 172u);
    sheet.SetFloat(SheetID("_SizeF"), 1);
    sheet.AddColorName(SheetID("_SizeF"));
    sheet.SetVector(SheetID("_SizeV"), 1, 2, 3, 4);
    const float values[5] = {};
    sheet.SetArray(SheetID("_SizeA"), 5, values);
    sheet.GetOrCreateTexEnv(SheetID("_SizeT")); // brings its two vectors
    // The factor of three covers _SizeV and the two vectors that come with _SizeT. In all the
    // sheet grows by 109, from 172 to 281.
    EXPECT_EQ(sheet.GetMemorySize(), 172u + 8 + 8 + 20 * 3 + 12 + 16 + 5);
}

TEST(PropertySheet, ReleaseDeletesOnTheLastReference)
{
    // The flag is a reference to a local variable, so it can still be read after the sheet has
    // been destroyed.
    struct Counted : Quelvar::PropertySheet
    {
        explicit Counted(bool& deleted) : deleted(deleted) {}
        ~Counted() override { deleted = true; }
        bool& deleted;
    };
    bool deleted = false;
    // A new sheet already has one reference. AddRef makes it two, the first Release leaves one,
    // and the second deletes the object, so the pointer must not be used after that.
    Counted* sheet = new Counted(deleted);
    sheet->AddRef();
    sheet->Release();
    EXPECT_FALSE(deleted);
    sheet->Release();
    EXPECT_TRUE(deleted);
}
}

namespace
{
TEST_F(SheetWithDevice, BuiltinTexelSizeNamesLinkToTheDeviceStorage)
{
    int index = 0;
    ASSERT_TRUE(FindBuiltinVectorParam("white_TexelSize", index));
    Quelvar::PropertySheet sheet;
    // This name is itself a built-in texture name, so its id carries the texture group bits, and
    // the derived texel size name is built in as well.
    const int white = Quelvar::PropertyName::Init("white");
    EXPECT_EQ(white & Quelvar::PropertyName::kBuiltinGroupMask, Quelvar::PropertyName::kBuiltinTexEnvGroup);
    ShaderTextureDouble texture(5, Quelvar::kShaderTexDim2D, 4, 8);
    sheet.SetTexture(white, &texture);
    const Quelvar::PropertySheet::TexEnvEntry* entry = sheet.FindTexEnvEntry(white);
    // The addresses are equal: assigning the texture writes its size straight into the device's
    // values, which is why the width of 4 can be read there and the sheet holds no texel size
    // entry of its own.
    EXPECT_EQ(entry->texelSize, m_Device.GetBuiltinParamValues().GetVectorParam(index));
    EXPECT_EQ(m_Device.GetBuiltinParamValues().GetVectorParam(index)[2], 4.0f);
    EXPECT_EQ(sheet.GetVectors().count(SheetID("white_TexelSize")), 0u);
    // "_ST" has no built-in name: it is the sheet's own.
    EXPECT_EQ(entry->scaleOffset, sheet.GetVectors().at(SheetID("white_ST")).v);
}
}
