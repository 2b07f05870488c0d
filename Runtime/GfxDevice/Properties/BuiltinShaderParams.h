#pragma once
// Built-in shader parameters: values the engine provides rather than the material (matrices,
// lights, fog, time, screen parameters, built-in textures). Five name groups, each name mapping
// to its index in the group; the values of the global ones live in BuiltinShaderParamValues inside
// the device.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

// Group 1: per-object matrices, computed by the back end per draw.
enum BuiltinPerObjectMatrixParam
{
    kShaderInstanceMatMVP = 0,
    kShaderInstanceMatMV,
    kShaderInstanceMatM,
    kShaderInstanceMatInvM,
    kShaderInstanceMatTransMV,
    kShaderInstanceMatInvTransMV,
    kShaderInstanceMatTexture0,
    kShaderInstanceMatNormalMatrix = kShaderInstanceMatTexture0 + 8,
    kShaderInstanceMatCount
};

// Group 2: per-object vectors.
enum BuiltinPerObjectVectorParam
{
    kShaderInstanceVecScale = 0,
    kShaderInstanceVecCount
};

// Group 3: global vectors (the indices the device writes are named).
enum BuiltinVectorParam
{
    kShaderVecLight0Diffuse = 0,
    kShaderVecLight0Position = 8,
    kShaderVecLight0SpotDirection = 16,
    kShaderVecLight0Atten = 24,
    kShaderVecLightModelAmbient = 32,
    kShaderVecWorldSpaceLightPos0 = 33,
    kShaderVecTime = 63,
    kShaderVecFogStart = 73,
    kShaderVecTexelSize0 = 85,
    kShaderVecFFColor = 101,
    kShaderVecFFTextureEnvColor0 = 102,
    kShaderVecFFMatEmission = 110,
    kShaderVecFFMatAmbient,
    kShaderVecFFMatDiffuse,
    kShaderVecFFMatSpecular,
    kShaderVecFFMatShininess,
    kShaderVecFFAlphaTestRef = 115,
    kShaderVecFFFogColor = 116,
    kShaderVecFFFogParams = 117,
    kShaderVecCount = 118
};

// Group 4: global matrices.
enum BuiltinMatrixParam
{
    kShaderMatView = 0,
    kShaderMatProj,
    kShaderMatViewProj,
    kShaderMatWorldToCamera,
    kShaderMatCameraToWorld,
    kShaderMatWorldToShadow,
    kShaderMatLightmapMatrix = 9,
    kShaderMatProjector,
    kShaderMatProjectorDistance,
    kShaderMatProjectorClip,
    kShaderMatGUIClip,
    kShaderMatLightMatrix,
    kShaderMatCount = 15
};

// Group 5: built-in textures.
enum { kShaderTexEnvCount = 14 };

// One per-object index entry: where the current GPU program wants a per-object built-in.
struct BuiltinParamIndex
{
    int32_t gpuIndex = -1; // -1: absent
    int16_t rows = 0;      // for the scale vector: its dimension
    int16_t cols = 0;
};

// Entries 0-14 belong to the per-object matrices, entry 15 to the scale vector.
struct BuiltinParamIndices
{
    enum { kMatrixCount = kShaderInstanceMatCount, kScaleEntry = kShaderInstanceMatCount, kCount = kShaderInstanceMatCount + 1 };
    BuiltinParamIndex entries[kCount];
    void Reset()
    {
        for (BuiltinParamIndex& entry : entries)
            entry = BuiltinParamIndex();
    }
};

// The built-in texture records: each joins the engine's list of built-in texture properties.
struct BuiltinTextureRecord : ListElement
{
    uint32_t texture = 0; // texture ID
    int dimension = 2;
};

// Global values of the built-in parameters, a member of every device.
class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues();

    float* GetVectorParam(int index) { return m_Vectors[index]; }
    const float* GetVectorParam(int index) const { return m_Vectors[index]; }
    void SetVectorParam(int index, float x, float y, float z, float w);
    void SetVectorParam(int index, const float value[4]) { SetVectorParam(index, value[0], value[1], value[2], value[3]); }
    Matrix4x4f& GetMatrixParam(int index) { return m_Matrices[index]; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
    BuiltinTextureRecord& GetTextureRecord(int index) { return m_Textures[index]; }
    const float* GetInstanceVectorParam(int index) const { return m_Scale; }
    void SetInstanceScale(float x, float y, float z, float w);

private:
    float m_Vectors[kShaderVecCount][4];
    Matrix4x4f m_Matrices[kShaderMatCount];
    BuiltinTextureRecord m_Textures[kShaderTexEnvCount];
    float m_Scale[4];
};

// The engine's list of built-in texture records (the device's records join it at construction).
List<BuiltinTextureRecord>& GetBuiltinTextureRecordList();

// Builds the five lookup tables (once, by the property-name registry); Cleanup frees them.
void InitializeBuiltinParamTables();
void CleanupBuiltinParamTables();

// Lookups by exact, case-sensitive name; aliases answer the index of the name they stand for.
bool FindBuiltinTextureParam(const char* name, int& outIndex);
bool FindBuiltinMatrixParam(const char* name, int& outIndex);
bool FindBuiltinVectorParam(const char* name, int& outIndex);
bool FindBuiltinPerObjectVectorParam(const char* name, int& outIndex);
bool FindBuiltinPerObjectMatrixParam(const char* name, int& outIndex);

// Index to name (no aliases), for logs and the OpenGL ES 2.0 back end.
const char* GetBuiltinPerObjectMatrixName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinTextureName(int index);

// Registration of a per-object built-in for the current program: true when the name is one of the
// per-object matrices (or "mirel_Scale"), storing the location and size at its entry. False tells
// the caller to treat the name as an ordinary parameter.
bool RegisterPerObjectMatrix(BuiltinParamIndices& indices, const char* name, int location, int rows, int cols);
bool RegisterPerObjectVector(BuiltinParamIndices& indices, const char* name, int location, int dimension);
