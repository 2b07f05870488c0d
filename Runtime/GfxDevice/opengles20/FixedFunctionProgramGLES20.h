#pragma once
// The fixed-function shader generator of the OpenGL ES 2.0 device. A draw without a GPU program
// condenses the device's fixed-function state (vertex lighting and material, texture combiners,
// texture-coordinate generation, fog, alpha test) into a key; the generator writes a GLSL ES
// vertex and fragment shader for the key, links them, and keeps shaders and programs in caches
// for the life of the GL context. Keys that differ only in fragment state share the vertex
// shader and vice versa. Texture-coordinate generation is done with matrices: the vertex shader
// always multiplies the unit's coordinate attribute by the unit's texture matrix, and the draw
// set-up computes that matrix for the generation mode.
//
// Main thread only; the caches are unguarded.
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "External/quelvar/State/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The key. The fields are those the generated text depends on.
struct FixedFunctionStateGLES20
{
    FixedFunctionStateGLES20();

    uint32_t texUnitColorCombiner[kMaxSupportedTextureUnitsGLES]; // combiner words (all bits set: none)
    uint32_t texUnitAlphaCombiner[kMaxSupportedTextureUnitsGLES];
    bool texUnitCube[kMaxSupportedTextureUnitsGLES];
    int texUnitTexGen[kMaxSupportedTextureUnitsGLES]; // TexGenMode
    int texUnitCount;
    bool lightingEnabled;
    bool specularEnabled;
    bool onlyDirectionalLights;
    int8_t lightCount;
    int8_t fogMode;   // FogMode
    int8_t alphaTest; // CompareFunction; 0 none
    bool useUniformInsteadOfVertexColor; // colour from `_glesFFColor`, not the `_glesColor` attribute
    bool colorMaterialAmbientDiffuse;
    bool colorMaterialEmission;
};

// Fills a key from the device state and the device's fog mode.
void BuildFixedFunctionKey(const DeviceStateGLES20& state, int fogMode, FixedFunctionStateGLES20& key);

// Strict orderings: every field; the fields of the vertex shader; those of the fragment shader.
struct FixedFunctionKeyLess { bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const; };
struct VertexKeyLess { bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const; };
struct FragmentKeyLess { bool operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const; };

std::string GenerateVertexShader(const FixedFunctionStateGLES20& key);
std::string GenerateFragmentShader(const FixedFunctionStateGLES20& key);

// One combiner line and one combiner argument; channel 0 is RGBA, 1 RGB, 2 alpha.
void WriteCombiner(std::ostringstream& out, int unit, uint32_t combiner, int channel);
void WriteCombinerSource(std::ostringstream& out, int unit, int channel, int operand, int source);

// A linked generated program: GL program 0 when linking failed (such a program is kept, so the
// failing key is not rebuilt at every draw). The shaders belong to the shader caches.
class FixedFunctionProgramGLES20
{
public:
    FixedFunctionProgramGLES20(GLuint vertexShader, GLuint fragmentShader);
    ~FixedFunctionProgramGLES20();
    FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
    FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

    GLuint GetGLProgram() const { return m_Program; }
    GLuint GetVertexShader() const { return m_VertexShader; }
    GLuint GetFragmentShader() const { return m_FragmentShader; }
    GpuProgramParameters& GetParams() { return m_Params; }
    // After a context loss the GL names mean nothing: forget them without deleting.
    void ForgetGLObjects() { m_Program = 0; }

    ProgramUploadStateGLES20 upload;

private:
    friend FixedFunctionProgramGLES20* LinkFixedFunctionProgram(GLuint vertexShader, GLuint fragmentShader);
    GLuint m_Program = 0;
    GLuint m_VertexShader;
    GLuint m_FragmentShader;
    GpuProgramParameters m_Params;
};

// The cached program for a key, generated, compiled and linked on a miss.
FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionStateGLES20& key);
// A new program object holding both shaders (linked with the engine's attribute locations).
FixedFunctionProgramGLES20* LinkFixedFunctionProgram(GLuint vertexShader, GLuint fragmentShader);

// Deletes every cached GL shader and program and empties the caches (the context must be the
// one that made them). Forget empties them without any GL call, for a context that is gone.
void DeleteFixedFunctionCaches();
void ForgetFixedFunctionCaches();

// Lookups and builds since the caches were last emptied.
struct FixedFunctionCacheStats
{
    int programHits = 0;
    int programsBuilt = 0;
    int vertexShadersBuilt = 0;
    int fragmentShadersBuilt = 0;
};
const FixedFunctionCacheStats& GetFixedFunctionCacheStats();
