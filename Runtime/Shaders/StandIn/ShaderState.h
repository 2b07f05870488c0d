#pragma once
// Stand-in for what the graphics device still uses of the runtime shader model: channel
// assignments, sub-program records, the shader error list and per-renderer property blocks.
// Property sheets, texture environments and stages are the real ones (External/quelvar/Library);
// the runtime shaders replace the rest of this file.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "External/quelvar/Library/PropertySheet.h"
#include "External/quelvar/Library/TexEnv.h"
#include "Runtime/Shaders/PropertyName.h"

#include <map>
#include <string>
#include <vector>

class GpuProgram;
class GpuProgramParameters;
class ShaderErrors;

namespace Quelvar
{
// Source channels of a mesh's vertex data: Quelvar::VertexSource (ShaderValues.h).
enum { kSourceChannelCount = kSourceCount };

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
    static SubProgram* Create(const std::string& programText, ::ShaderErrors& errors);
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
