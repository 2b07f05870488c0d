#pragma once
// Stand-in for what the graphics device uses of the shader layer (the Quelvar runtime): shader
// floats and vectors that are literals or property references, property sheets, texture stages
// of a pass, texture environments and their binding, sub-program records, the shader error list.
// Property names are the real ones (Runtime/Shaders/PropertyName.h). Narrow on purpose; the shaders area replaces it.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/PropertyName.h"

#include <map>
#include <string>
#include <vector>

class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;

namespace Quelvar
{
enum { kPropertyBuiltinVector = 0x40000000, kPropertyBuiltinMatrix = 0x80000000, kPropertyBuiltinTexture = 0xC0000000 };

// A texture environment: what a texture property resolves to.
struct TexEnv
{
    TextureID texture = 0;
    TextureDimension dimension = kTexDim2D;
    float mipBias = 0.0f;
    TexGenMode texGen = kTexGenNone;
    bool identityMatrix = true;
    Matrix4x4f matrix = Matrix4x4f::identity;
};

// The values of properties by name ID. Built-in IDs are answered from the shader layer's built-in
// state; in this stand-in they are plain entries like any other.
class PropertySheet
{
public:
    void SetFloat(int nameID, float value) { m_Floats[nameID] = value; }
    void SetVector(int nameID, const float value[4]);
    void SetMatrix(int nameID, const Matrix4x4f& value) { m_Matrices[nameID] = value; }
    void SetTexEnv(int nameID, const TexEnv& value) { m_TexEnvs[nameID] = value; }

    // Absent properties answer 0, the zero vector, the identity and null.
    float GetFloatProperty(int nameID) const;
    void GetVectorProperty(int nameID, float out[4]) const;
    const Matrix4x4f& GetMatrixProperty(int nameID) const;
    const TexEnv* GetTexEnvProperty(int nameID) const;

private:
    std::map<int, float> m_Floats;
    std::map<int, std::vector<float>> m_Vectors;
    std::map<int, Matrix4x4f> m_Matrices;
    std::map<int, TexEnv> m_TexEnvs;
};

// The sheet used by draws that bring none of their own.
PropertySheet& GetGlobalProperties();

// A literal (nameID -1) or a reference to a property.
struct SerializedFloat
{
    float val = 0.0f;
    int nameID = -1;
    static float Evaluate(const SerializedFloat& value, const PropertySheet* properties);
};

struct SerializedVector
{
    float val[4] = {0, 0, 0, 0};
    int nameID = -1;
    static void Evaluate(float out[4], const SerializedVector& value, const PropertySheet* properties);
};

// What binding one stage's texture needs.
struct TextureBinding
{
    TexEnv env;
    bool valid = false;
    // Binds the texture through the device (SetTexture) and, for units 0 to 7, its transform
    // (SetTextureTransform).
    static void Apply(int unit, int samplerUnit, const TextureBinding& binding);
};

// One texture stage of a pass.
struct TextureStage
{
    int texturePropertyID = -1;
    int texEnvOverride = -1;       // -1 none
    uint32_t rgbCombiner = 0;      // combiner word of the colour channels
    uint32_t alphaCombiner = 0;    // combiner word of alpha
    SerializedVector constantColor;
    bool hasConstantColor = false;
};

struct TexEnvStage
{
    // Fills the binding of a stage's texture from the sheet (an absent property binds nothing).
    static void PrepareStage(const TexEnv* environment, int nameID, const PropertySheet* properties, TextureBinding& out);
};

// Source channels of a mesh's vertex data.
enum VertexSourceChannel
{
    kSourceVertex = 0,
    kSourceNormal,
    kSourceColor,
    kSourceTexCoord0,
    kSourceTexCoord1,
    kSourceTangent,
    kSourceChannelCount
};

// Shader inputs of a pass: 1 position, 2 colour, 3 normal, 4 unused, 5..12 texture coordinates 0..7.
enum { kShaderInputCount = 13, kShaderInputTexCoord0 = 5 };

// Which vertex source channel feeds which shader input of a pass.
struct ChannelAssigns
{
    uint32_t targetMask = 0;   // bit per shader input in use
    uint32_t sourceMask = 0;   // bit per source channel read
    uint8_t sourceOf[kShaderInputCount]; // 0xFF: none
    bool cacheVertexArray = false;
    bool batchingAllowed = true;

    ChannelAssigns();
    // Marks the input as used, fed from the source channel (-1: no source).
    void Bind(int source, int input);
    bool IsInputUsed(int input) const { return (targetMask & (1u << input)) != 0; }
    int GetSourceForInput(int input) const { return sourceOf[input] == 0xFF ? -1 : sourceOf[input]; }
};

// The source channel of a channel name ("Vertex", "Normal", "Color", "TexCoord", "TexCoord1",
// "Tangent"), or -1 when the name has none.
int GetSourceChannelByName(const char* name);

// The record of one compiled sub-program: the program, its four per-fog-mode parameter lists and
// its channel assignment. The record owns the program.
class SubProgram
{
public:
    SubProgram();
    explicit SubProgram(GpuProgram* program); // takes ownership
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The shader layer's creation of a sub-program from one program text: the record is made
    // first, so that the device's program can register its parameters into it, then the program
    // is created through the current device (GfxDevice::CreateGpuProgram). Null when the device
    // makes no program for the text.
    static SubProgram* Create(const std::string& programText, ShaderErrors& errors);
    // The record whose program is being created by Create, or null.
    static SubProgram* GetBeingCreated();

    GpuProgram* GetGpuProgram() const { return m_Program; }
    void SetGpuProgram(GpuProgram* program) { m_Program = program; }
    GpuProgramParameters& GetParams(int fogMode) { return *m_Params[fogMode]; }
    ChannelAssigns& GetChannels() { return m_Channels; }

private:
    GpuProgram* m_Program = nullptr;
    GpuProgramParameters* m_Params[4];
    ChannelAssigns m_Channels;
};
} // namespace Quelvar

// The shader's list of messages.
class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        int line;
        bool warning;
    };
    void AddShaderError(const std::string& message, int line, bool warning) { m_Entries.push_back({message, line, warning}); }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    bool HasErrors() const { return !m_Entries.empty(); }

private:
    std::vector<Entry> m_Entries;
};

// A per-renderer property block: values applied to the next draw only.
struct MaterialPropertyBlock
{
    struct Property
    {
        int nameIndex;
        int type;       // 1 vector, 4 matrix
        int count;      // floats
        int firstValue; // index into values
    };
    std::vector<Property> properties;
    std::vector<float> values;
};
