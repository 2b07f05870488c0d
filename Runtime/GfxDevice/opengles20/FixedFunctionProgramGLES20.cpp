#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"

#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/Utilities/Logging.h"

#include <string>

namespace
{
const char kVertexShaderFromStream[] =
    "attribute highp vec4 _glesVertex;\n"
    "attribute lowp vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 v_color;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    v_color = _glesColor;\n"
    "}\n";

const char kVertexShaderConstantColor[] =
    "attribute highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform lowp vec4 _glesFFColor;\n"
    "varying lowp vec4 v_color;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "    v_color = _glesFFColor;\n"
    "}\n";

const char kFragmentShader[] =
    "precision mediump float;\n"
    "varying lowp vec4 v_color;\n"
    "void main()\n"
    "{\n"
    "    gl_FragColor = v_color;\n"
    "}\n";

GLuint CompileShader(GLenum type, const char* source)
{
    const GLESFunctions& gl = gles();
    GLuint shader = gl.CreateShader(type);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint status = 1;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0)
    {
        char log[4096] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        ErrorString(std::string("GLES20: failed to compile fixed-function shader: ") + log);
    }
    return shader;
}
} // namespace

FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(GfxDeviceGLES20& device, bool vertexColorFromStream)
{
    const GLESFunctions& gl = gles();
    m_VertexShader = CompileShader(GL_VERTEX_SHADER, vertexColorFromStream ? kVertexShaderFromStream : kVertexShaderConstantColor);
    m_FragmentShader = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    m_Program = gl.CreateProgram();
    gl.BindAttribLocation(m_Program, kGLES2AttribPosition, "_glesVertex");
    gl.BindAttribLocation(m_Program, kGLES2AttribColor, "_glesColor");
    gl.AttachShader(m_Program, m_VertexShader);
    gl.AttachShader(m_Program, m_FragmentShader);
    gl.LinkProgram(m_Program);
    GLint linked = 0;
    gl.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        char log[4096] = {};
        gl.GetProgramInfoLog(m_Program, sizeof(log), nullptr, log);
        ErrorString(std::string("GLES20: failed to link fixed-function program: ") + log);
        gl.DeleteProgram(m_Program);
        m_Program = 0;
        return;
    }

    // Register the uniforms: per-object built-ins go to the per-object entries.
    device.UseProgram(m_Program);
    GLint count = 0;
    gl.GetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[1024];
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(m_Program, i, sizeof(name), nullptr, &size, &type, name);
        const GLint location = gl.GetUniformLocation(m_Program, name);
        switch (type)
        {
        case GL_FLOAT: m_Params.AddVectorParam(location, 1, name); break;
        case GL_FLOAT_VEC2: m_Params.AddVectorParam(location, 2, name); break;
        case GL_FLOAT_VEC3: m_Params.AddVectorParam(location, 3, name); break;
        case GL_FLOAT_VEC4: m_Params.AddVectorParam(location, 4, name); break;
        case GL_FLOAT_MAT3: m_Params.AddMatrixParam(location, name, 3, 3); break;
        case GL_FLOAT_MAT4: m_Params.AddMatrixParam(location, name, 4, 4); break;
        default: break;
        }
    }
    m_Params.MakeReady();
}

FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20()
{
    const GLESFunctions& gl = gles();
    if (m_Program)
        gl.DeleteProgram(m_Program);
    if (m_VertexShader)
        gl.DeleteShader(m_VertexShader);
    if (m_FragmentShader)
        gl.DeleteShader(m_FragmentShader);
}
