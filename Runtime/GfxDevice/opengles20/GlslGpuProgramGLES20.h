#pragma once
// The OpenGL ES 2.0 GLSL program of a "!!GLES" program text.
//
// One text holds a vertex block ("#ifdef VERTEX" ... "#endif") and a fragment block ("#ifdef
// FRAGMENT" ... "#endif"); whatever lies outside both is shared by the two stages. The program
// links the plain (unfogged) GL program at construction and, on first use, up to three fog
// variants made by the GLSL fog patcher. The program's parameters (uniforms by property name, the
// per-object built-ins, the samplers) go into the parameter lists of its sub-program record, one
// list per fog mode, and the vertex streams it reads into the record's channel assignment.
//
// The compile, link and uniform-registration steps are shared with the generated fixed-function
// programs (FixedFunctionProgramGLES20). Main thread only; the GL context must be current.
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <memory>
#include <string>

class GpuProgramParameters;
namespace Quelvar { class ShaderErrors; }

namespace Quelvar
{
class SubProgram;
class PropertySheet;
}

// One entry of the vertex attribute table.
struct GLSLVertexAttributeGLES20
{
    const char* glslName;
    const char* channelName; // the shader layer's name of the vertex stream; empty for none
    int location;            // glBindAttribLocation index; -1 never bound
    int shaderInput;         // input number of the channel assignment
};
enum { kGLSLVertexAttributeCount = 12 };
const GLSLVertexAttributeGLES20* GetGLSLVertexAttributes();

// The engine built-in name a GL-style uniform name stands for, or null.
const char* FindGLSLBuiltinRename(const char* glslName);

// Cuts the block "#ifdef <name>" ... its matching "#endif" out of source: returns the text
// between the tag and the "#endif" and sets remainder to source without the block (the directive
// and the one character after "#endif" go too). Without the tag or a matching "#endif" the block
// is empty and remainder is left as it was.
std::string ExtractDefineBlock(const std::string& name, const std::string& source, std::string& remainder);

// glShaderSource + glCompileShader; a zero compile status reports the shader's log and answers
// false (a status query that fails counts as success).
bool CompileShader(GLuint shader, const std::string& text);
// A new fragment shader of the text behind "precision mediump float;\n", compiled; a failure
// prints the prefixed text. Check the compile status before linking it.
GLuint CompileFragmentShader(const std::string& text);
// Prints a non-empty GL log: kind 0 and 1 from a shader, 2 from a program (any other kind
// reports "Unknown error type"); a given source is printed before it, line by line.
void ReportGLSLError(GLuint object, int kind, const char* source);

// What RegisterGLSLUniforms registers.
enum GLSLUniformRegistration
{
    kRegisterShaderUniforms,      // GLSL programs: "gl_" names are skipped, samplers take units
    kRegisterFixedFunctionUniforms // generated programs: every name after the rename; samplers are not parameters
};
// Registers the active uniforms of a linked program into params (the program is made current
// through the device's program cache first). Answers the number of texture parameters added.
int RegisterGLSLUniforms(GLuint program, GpuProgramParameters& params, GLSLUniformRegistration mode);

class GlslGpuProgramGLES20 : public GpuProgramGL
{
public:
    // Builds the plain program from the text after the "!!GLES" tag. The record is the shader
    // layer's sub-program record, which must outlive the program; without one the program keeps
    // a record of its own. A build failure leaves the program not supported (see IsSupported).
    GlslGpuProgramGLES20(Quelvar::SubProgram* record, const std::string& source);
    ~GlslGpuProgramGLES20() override;
    void Reserved2() override {}

    // The variant for a fog mode (0 none, 1 linear, 2 exp, 3 exp2): built on first use; a variant
    // that failed once answers 0 (the plain program) for good.
    int SelectFogVariant(int fogMode);
    // Makes the variant for the device's fog mode current and uploads its parameters from the
    // property sheet (null: the global sheet). Answers the variant, or -1 when the plain program
    // does not exist.
    int ApplyGpuProgram(GfxDeviceGLES20& device, const Quelvar::PropertySheet* props);

    Quelvar::SubProgram& GetRecord() { return *m_Record; }
    // Whether the plain program compiled and linked (a program that did not keeps its GL objects
    // until destruction but is never made current).
    bool IsBuilt() const { return m_Built; }
    GLuint GetGLProgram(int variant) const { return m_GLNames[variant]; }
    bool HasFailedVariant(int fogMode) const { return m_Variants[fogMode].failed; }
    const std::string& GetVertexText() const { return m_VertexText; }
    const std::string& GetFragmentText() const { return m_SourceText; }
    ProgramUploadStateGLES20& GetUploadState(int variant) { return m_Variants[variant].upload; }

private:
    struct Variant
    {
        GLuint vertexShader = 0;
        GLuint fragmentShader = 0;
        GLint fogColorLocation = -1;
        GLint fogParamsLocation = -1;
        bool failed = false;
        float uploadedFogColor[4];
        float uploadedFogParams[4];
        bool fogValuesKnown = false;
        ProgramUploadStateGLES20 upload;
    };

    bool BuildPlainProgram(const std::string& vertexText, const std::string& fragmentText);
    // Creates and compiles the vertex shader; with bindAttributes, first binds the attribute
    // table's names the text uses (and the tangent) and fills the channel assignment.
    bool CompileVertexShader(GLuint program, GLuint& shader, const std::string& text, bool bindAttributes);
    bool BindVertexAttributes(GLuint program, const std::string& vertexText);

    Quelvar::SubProgram* m_Record;
    std::unique_ptr<Quelvar::SubProgram> m_OwnRecord;
    std::string m_VertexText;
    Variant m_Variants[4];
    bool m_Built = false;
};

// The program for `source` (the text after the "!!GLES" tag), registered into the record the
// shader layer is creating (Quelvar::SubProgram::Create). A program that did not build is still
// returned, flagged not supported, so the shader layer can fall back.
GpuProgram* CreateGlslGpuProgramGLES20(const std::string& source, Quelvar::ShaderErrors& errors);
