/*
 * Maps built-in shader parameter names to indices and back, and fills the stores that go with
 * them: a program's per-object entries and a device's global values. The constant name arrays feed
 * both directions, a name's position being its index. The Find functions search tables built from
 * these arrays, so they succeed only between InitializeBuiltinParamTables and
 * CleanupBuiltinParamTables. The index-to-name functions and the two Register functions read the
 * arrays directly and need no tables. The tables are shared state without a lock of their own.
 */
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// A further name for an index that already has one in the group's array. It serves name-to-index
// lookup only, so turning the index back into a name gives the array's spelling.
struct Alias
{
    const char* name;
    int index;
};

// Name lists of the five groups, in index order, and their aliases.
const char* const kPerObjectMatrixNames[] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
    "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0", "glstate_matrix_texture0",
    "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6",
    "glstate_matrix_texture7", "_glesNormalMatrix",
};
const char* const kPerObjectVectorNames[] = {
    "mirel_Scale",
};
// The position is the index, so this order has to agree with BuiltinVectorParam: mirel_FogStart,
// for example, is entry 73, which is kShaderVecFogStart. An entry moved here would send its name
// to another parameter's value.
const char* const kVectorNames[] = {
    "mirel_LightColor0", "mirel_LightColor1", "mirel_LightColor2", "mirel_LightColor3", "mirel_LightColor4",
    "mirel_LightColor5", "mirel_LightColor6", "mirel_LightColor7", "mirel_LightPosition0",
    "mirel_LightPosition1", "mirel_LightPosition2", "mirel_LightPosition3", "mirel_LightPosition4",
    "mirel_LightPosition5", "mirel_LightPosition6", "mirel_LightPosition7", "glstate_light0_spotDirection",
    "glstate_light1_spotDirection", "glstate_light2_spotDirection", "glstate_light3_spotDirection",
    "glstate_light4_spotDirection", "glstate_light5_spotDirection", "glstate_light6_spotDirection",
    "glstate_light7_spotDirection", "mirel_LightAtten0", "mirel_LightAtten1", "mirel_LightAtten2",
    "mirel_LightAtten3", "mirel_LightAtten4", "mirel_LightAtten5", "mirel_LightAtten6", "mirel_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange", "mirel_Ambient",
    "mirel_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3",
    "_LightShadowData", "mirel_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "mirel_ShadowSplitSpheres0", "mirel_ShadowSplitSpheres1", "mirel_ShadowSplitSpheres2",
    "mirel_ShadowSplitSpheres3", "mirel_ShadowSplitSqRadii", "mirel_ShadowFadeCenterAndType", "mirel_SHAr",
    "mirel_SHAg", "mirel_SHAb", "mirel_SHBr", "mirel_SHBg", "mirel_SHBb", "mirel_SHC", "_Time", "_SinTime",
    "_CosTime", "_PiTime", "mirel_DeltaTime", "mirel_4LightPosX0", "mirel_4LightPosY0", "mirel_4LightPosZ0",
    "mirel_4LightAtten0", "mirel_LightmapST", "mirel_FogStart", "mirel_FogEnd", "mirel_FogDensity",
    "mirel_FogColor", "mirel_ColorSpaceGrey", "mirel_NPOTScale", "mirel_CameraWorldClipPlanes0",
    "mirel_CameraWorldClipPlanes1", "mirel_CameraWorldClipPlanes2", "mirel_CameraWorldClipPlanes3",
    "mirel_CameraWorldClipPlanes4", "mirel_CameraWorldClipPlanes5", "white_TexelSize", "black_TexelSize",
    "red_TexelSize", "gray_TexelSize", "grey_TexelSize", "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize",
    "bump_TexelSize", "lightmap_TexelSize", "mirel_Lightmap_TexelSize", "mirel_LightmapInd_TexelSize",
    "mirel_LightmapThird_TexelSize", "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize", "mirel_RandomRotation16_TexelSize", "_glesFFColor", "_glesTextureEnvColor0",
    "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3", "_glesTextureEnvColor4",
    "_glesTextureEnvColor5", "_glesTextureEnvColor6", "_glesTextureEnvColor7", "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient", "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess", "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
};
const char* const kMatrixNames[] = {
    "mirel_MatrixV", "glstate_matrix_projection", "mirel_MatrixVP", "_WorldToCamera", "_CameraToWorld",
    "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "mirel_LightmapMatrix",
    "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
};
const char* const kTextureNames[] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "mirel_Lightmap", "mirel_LightmapInd", "mirel_LightmapThird", "_DitherMaskLOD", "mirel_RandomRotation16",
};
// The array above holds eight lights per kind of value, so colours start at 0, positions at 8 and
// attenuations at 24. Thus glstate_light2_position answers 8 + 2 = 10, the index of
// mirel_LightPosition2. Lights 4 to 7 have no aliases.
const Alias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},
    {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},
    {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},
    {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},
    {"glstate_light3_attenuation", 27},
};
// The unnumbered name and the one ending in 0 both answer 5, the place of _World2Shadow in
// kMatrixNames. These are literal positions, so they must be changed along with any insertion
// ahead of that entry.
const Alias kMatrixAliases[] = {
    {"mirel_World2Shadow", 5},
    {"mirel_World2Shadow0", 5},
    {"mirel_World2Shadow1", 6},
    {"mirel_World2Shadow2", 7},
    {"mirel_World2Shadow3", 8},
};

// A name added without its enumerator, or the reverse, stops the build here. Only the counts are
// compared: two swapped names still compile.
static_assert(sizeof(kPerObjectMatrixNames) / sizeof(kPerObjectMatrixNames[0]) == kShaderInstanceMatCount);
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == kShaderVecCount);
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == kShaderMatCount);
static_assert(sizeof(kTextureNames) / sizeof(kTextureNames[0]) == kShaderTexEnvCount);

// One sorted array of (name, index) per group: the names with their positions, then the aliases.
typedef std::vector<std::pair<const char*, int>> NameTable;
// These values are just slots in s_Tables, unrelated to the group bits that PropertyName puts into
// its IDs.
enum { kGroupPerObjectMatrix, kGroupPerObjectVector, kGroupVector, kGroupMatrix, kGroupTexture, kGroupCount };
NameTable* s_Tables[kGroupCount] = {};

// N is deduced from the array, so the length cannot differ from the list. The table stores
// pointers to the string literals, not copies, and the caller owns the returned vector.
template<size_t N>
NameTable* BuildTable(const char* const (&names)[N], const Alias* aliases, size_t aliasCount)
{
    NameTable* table = new NameTable();
    table->reserve(N + aliasCount);
    for (size_t i = 0; i < N; ++i)
        table->emplace_back(names[i], static_cast<int>(i));
    for (size_t i = 0; i < aliasCount; ++i)
        table->emplace_back(aliases[i].name, aliases[i].index);
    // Compares the text, because the default order of a pair would compare the pointer values.
    std::sort(table->begin(), table->end(), [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
    return table;
}

// Returns false for a null name and for a group whose table is not built. outIndex is written only
// on a match, so after a miss it keeps the caller's value.
bool Find(int group, const char* name, int& outIndex)
{
    const NameTable* table = s_Tables[group];
    if (table == nullptr || name == nullptr)
        return false;
    // Stops at the first equal name; a miss compares every entry, which for matrices means 15
    // names and 5 aliases.
    for (const auto& entry : *table)
    {
        if (std::strcmp(entry.first, name) == 0)
        {
            outIndex = entry.second;
            return true;
        }
    }
    return false;
}

// Never returns null: an index outside 0 to N - 1 gives "<invalid>". With the 14 texture names, 13
// gives "mirel_RandomRotation16", while 14 and -1 give "<invalid>".
template<size_t N>
const char* NameAt(const char* const (&names)[N], int index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "<invalid>";
}
} // namespace

void InitializeBuiltinParamTables()
{
    // The vector slot answers for all five, since they are filled together here and emptied
    // together by the cleanup. PropertyName::Init calls this while holding its own lock, which
    // keeps two first uses from building the tables twice.
    if (s_Tables[kGroupVector] != nullptr)
        return;
    s_Tables[kGroupPerObjectMatrix] = BuildTable(kPerObjectMatrixNames, nullptr, 0);
    s_Tables[kGroupPerObjectVector] = BuildTable(kPerObjectVectorNames, nullptr, 0);
    s_Tables[kGroupVector] = BuildTable(kVectorNames, kVectorAliases, sizeof(kVectorAliases) / sizeof(kVectorAliases[0]));
    s_Tables[kGroupMatrix] = BuildTable(kMatrixNames, kMatrixAliases, sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0]));
    s_Tables[kGroupTexture] = BuildTable(kTextureNames, nullptr, 0);
}

void CleanupBuiltinParamTables()
{
    // Iterates by reference so that the slot itself becomes null; later lookups then return false
    // and a new initialization can rebuild. Deleting a null slot does nothing, so a repeated call
    // has no effect.
    for (NameTable*& table : s_Tables)
    {
        delete table;
        table = nullptr;
    }
}

bool FindBuiltinTextureParam(const char* name, int& outIndex) { return Find(kGroupTexture, name, outIndex); }
bool FindBuiltinMatrixParam(const char* name, int& outIndex) { return Find(kGroupMatrix, name, outIndex); }
bool FindBuiltinVectorParam(const char* name, int& outIndex) { return Find(kGroupVector, name, outIndex); }
bool FindBuiltinPerObjectVectorParam(const char* name, int& outIndex) { return Find(kGroupPerObjectVector, name, outIndex); }
bool FindBuiltinPerObjectMatrixParam(const char* name, int& outIndex) { return Find(kGroupPerObjectMatrix, name, outIndex); }

const char* GetBuiltinPerObjectMatrixName(int index) { return NameAt(kPerObjectMatrixNames, index); }
const char* GetBuiltinMatrixName(int index) { return NameAt(kMatrixNames, index); }
const char* GetBuiltinVectorName(int index) { return NameAt(kVectorNames, index); }
const char* GetBuiltinTextureName(int index) { return NameAt(kTextureNames, index); }

// The position in the name array is also the entry number: "_World2Object" is name 3 and fills
// entries[3]. The name must not be null, as it goes straight to strcmp. Registering a name again
// overwrites its entry, and entries of other names keep their contents until Reset.
bool RegisterPerObjectMatrix(BuiltinParamIndices& indices, const char* name, int location, int rows, int cols)
{
    for (int i = 0; i < kShaderInstanceMatCount; ++i)
    {
        if (std::strcmp(kPerObjectMatrixNames[i], name) == 0)
        {
            BuiltinParamIndex& entry = indices.entries[i];
            entry.gpuIndex = location;
            entry.rows = static_cast<int16_t>(rows);
            entry.cols = static_cast<int16_t>(cols);
            return true;
        }
    }
    return false;
}

bool RegisterPerObjectVector(BuiltinParamIndices& indices, const char* name, int location, int dimension)
{
    if (std::strcmp(kPerObjectVectorNames[kShaderInstanceVecScale], name) != 0)
        return false;
    // The scale vector shares the array with the matrices and takes the entry after the last of
    // them, 15. Its dimension goes into rows; cols is left as it was.
    BuiltinParamIndex& entry = indices.entries[BuiltinParamIndices::kScaleEntry];
    entry.gpuIndex = location;
    entry.rows = static_cast<int16_t>(dimension);
    return true;
}

List<BuiltinTextureRecord>& GetBuiltinTextureRecordList()
{
    // Created on the first call, so the list exists even when a values object is constructed
    // during static initialization.
    static List<BuiltinTextureRecord> list;
    return list;
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    std::memset(m_Vectors, 0, sizeof(m_Vectors));
    // Lights 0 to 3, vectors 8 to 11, start with the position (1, 0, 0, 0); lights 4 to 7 stay at
    // zero.
    for (int i = 0; i < 4; ++i)
        m_Vectors[kShaderVecLight0Position + i][0] = 1.0f;
    // Matrices start as all zeros, not as identity, so one that is used before it is set collapses
    // every point to zero.
    std::memset(m_Matrices, 0, sizeof(m_Matrices));
    std::memset(m_Scale, 0, sizeof(m_Scale));
    // Each constructed object adds its own 14 records, in index order.
    for (BuiltinTextureRecord& record : m_Textures)
        GetBuiltinTextureRecordList().push_back(record);
}

// The index is not checked: it must lie in 0 to kShaderVecCount - 1, or the writes land outside
// m_Vectors.
void BuiltinShaderParamValues::SetVectorParam(int index, float x, float y, float z, float w)
{
    float* v = m_Vectors[index];
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

// This vector has its own storage, so no index of SetVectorParam reaches it.
void BuiltinShaderParamValues::SetInstanceScale(float x, float y, float z, float w)
{
    m_Scale[0] = x;
    m_Scale[1] = y;
    m_Scale[2] = z;
    m_Scale[3] = w;
}
