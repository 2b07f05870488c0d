#pragma once
// Stand-in for the generated fixed-function programs: the two programs that draws without a GPU
// program of their own use until the fixed-function shader generator exists. They cover unlit,
// untextured geometry: the vertex colour from the stream, or the fixed-function colour
// (`_glesFFColor`) when the stream has none, transformed by `glstate_matrix_mvp`.
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GfxDeviceGLES20;

class FixedFunctionProgramGLES20
{
public:
    // Compiles and links the program; a failure is logged and leaves program 0 (drawing then uses
    // no program, and the failure is not retried).
    FixedFunctionProgramGLES20(GfxDeviceGLES20& device, bool vertexColorFromStream);
    ~FixedFunctionProgramGLES20();
    FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
    FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

    // After a context loss the GL names mean nothing: forget them without deleting.
    void ForgetGLObjects() { m_Program = m_VertexShader = m_FragmentShader = 0; }

    GLuint GetGLProgram() const { return m_Program; }
    GpuProgramParameters& GetParams() { return m_Params; }

    // The matrix generation and inverse scale the per-draw built-ins were last uploaded for.
    uint32_t uploadedGeneration = 0;
    float uploadedInverseScale = 0.0f;

private:
    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    GpuProgramParameters m_Params;
};
