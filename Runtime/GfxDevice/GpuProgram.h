#pragma once
// GPU programs: the device-side objects made from one program text of a shader pass. Only
// OpenGL ES 2.0 programs (tag "!!GLES") are created on this system; with the OpenGL ES 1.1 device
// passes run on the fixed-function path. The shader state below the device holds and deletes
// them; the device's back ends make them (GpuProgramFactory.h).
#include <string>

namespace Quelvar { class ShaderErrors; }

class GpuProgram
{
public:
    virtual ~GpuProgram() {}
    virtual void Reserved2() = 0;
};

class GpuProgramGL : public GpuProgram
{
public:
    enum { kImplementationGLSLES20 = 6 };

    GpuProgramGL() = default;
    explicit GpuProgramGL(const std::string& source) : m_SourceText(source) {}

    int GetImplementationKind() const { return m_ImplementationKind; }
    bool IsSupported() const { return !m_NotSupported; }
    // The shader layer's verdict after creation (more textures than the device has units).
    void SetNotSupported() { m_NotSupported = true; }
    const std::string& GetSourceText() const { return m_SourceText; }

protected:
    int m_ImplementationKind = -1; // set by the concrete program
    bool m_NotSupported = false;   // set when creation failed, so the sub-shader is skipped
    bool m_SecondFlag = false;
    int m_Reserved = 0;
    std::string m_SourceText;
    unsigned int m_GLNames[4] = {0, 0, 0, 0};
};
