/*
 * Builds OpenGL ES 2.0 programs from a single GLSL text, lists their uniforms as engine parameters
 * and makes them current for drawing. The constructor splits the text into vertex and fragment
 * parts, links the plain program at index 0 and registers its uniforms. ApplyGpuProgram then picks
 * an index by the device's fog mode; the programs for fog modes 1 to 3 are built on first use from
 * the texts the plain build kept. Each index has its own GL program, parameter list and upload
 * state, while the vertex channel bindings are shared, so the variants must keep the plain
 * program's attribute locations.
 */
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"

#include "External/quelvar/State/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLSLFogPatching.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <cstring>
#include <vector>

// [SECTION] Name tables

namespace
{
// Columns: GLSL name, engine channel name, attribute location, shader input. For the texture
// coordinates the location is the input minus 2, and BindVertexAttributes relies on that offset
// for tangents. The entry with location -1 fills input 4 and is never bound.
const GLSLVertexAttributeGLES20 kVertexAttributes[kGLSLVertexAttributeCount] = {
    {"_glesVertex", "Vertex", 0, 1},
    {"_glesColor", "Color", 1, 2},
    {"_glesNormal", "Normal", 2, 3},
    {"_gles_unused__", "", -1, 4},
    {"_glesMultiTexCoord0", "TexCoord", 3, 5},
    {"_glesMultiTexCoord1", "TexCoord1", 4, 6},
    {"_glesMultiTexCoord2", "TexCoord2", 5, 7},
    {"_glesMultiTexCoord3", "TexCoord3", 6, 8},
    {"_glesMultiTexCoord4", "TexCoord4", 7, 9},
    {"_glesMultiTexCoord5", "TexCoord5", 8, 10},
    {"_glesMultiTexCoord6", "TexCoord6", 9, 11},
    {"_glesMultiTexCoord7", "TexCoord7", 10, 12},
};

// Owns its strings because most names are put together at run time.
struct UniformRename
{
    std::string glslName;
    std::string builtinName;
};

// GL-style built-in uniforms and the engine built-ins they stand for (31 entries).
const std::vector<UniformRename>& GetRenameTable()
{
    // Built on the first call and never changed afterwards, so the character pointers
    // FindGLSLBuiltinRename returns stay valid.
    static const std::vector<UniformRename> table = [] {
        std::vector<UniformRename> t = {
            {"gl_ProjectionMatrix", "glstate_matrix_projection"},
            {"gl_NormalMatrix", "_glesNormalMatrix"},
            {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
            {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
            {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
            {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        };
        for (int i = 0; i < 8; ++i)
            t.push_back({"gl_TextureMatrix" + std::to_string(i), "glstate_matrix_texture" + std::to_string(i)});
        // An empty second name marks the member whose engine name has the light number in the
        // middle: light 2 gives mirel_LightColor2 but glstate_light2_spotDirection.
        const char* const kMembers[4][2] = {
            {"diffuse", "mirel_LightColor"}, {"position", "mirel_LightPosition"}, {"spotDirection", ""}, {"atten", "mirel_LightAtten"}};
        for (const auto& member : kMembers)
        {
            for (int i = 0; i < 4; ++i)
            {
                const std::string glsl = "_glesLightSource[" + std::to_string(i) + "]." + member[0];
                const std::string builtin = member[1][0] != '\0' ? member[1] + std::to_string(i)
                                                                 : "glstate_light" + std::to_string(i) + "_spotDirection";
                t.push_back({glsl, builtin});
            }
        }
        t.push_back({"_glesLightModel.ambient", "glstate_lightmodel_ambient"});
        return t;
    }();
    return table;
}

bool HasGLSLPrefix(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// GL may report an array uniform under the name of its first element, such as "name[0]".
bool EndsWithFirstElement(const std::string& name)
{
    return name.size() >= 3 && name.compare(name.size() - 3, 3, "[0]") == 0;
}

// Counts matches that do not overlap, since the search resumes after the whole word.
size_t CountOccurrences(const std::string& text, const char* word)
{
    size_t count = 0;
    const size_t length = std::strlen(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + length))
        ++count;
    return count;
}

// Makes a program current through the device's cache when the device is the OpenGL ES 2.0 one
// (uniform registration sets sampler units), else directly.
void MakeProgramCurrent(GLuint program)
{
    // Going through the device keeps its record of the current program right. A direct GL call
    // behind its back could make it skip a later UseProgram that is needed.
    GfxDeviceGLES20* device = IsGfxDevicePresent() ? dynamic_cast<GfxDeviceGLES20*>(&GetGfxDeviceOverrideOrMain()) : nullptr;
    if (device != nullptr)
        device->UseProgram(program);
    else
        gles().UseProgram(program);
}


// The status starts at 1, so a query that writes nothing reads as compiled; in IsLinked it starts
// at 0 and reads as not linked.
bool IsCompiled(GLuint shader)
{
    GLint status = 1;
    gles().GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    return status != 0;
}

bool IsLinked(GLuint program)
{
    GLint status = 0;
    gles().GetProgramiv(program, GL_LINK_STATUS, &status);
    return status != 0;
}

// The title is used as the format string and must contain one %s for the source.
void PrintShaderSource(const char* title, GLuint shader)
{
    GLint length = 0;
    gles().GetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    // One byte more than GL reports, so the text is terminated even when there is no source.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0)
        gles().GetShaderSource(shader, length, nullptr, text.data());
    LogPrintf(title, text.data());
}

// Clearing the name makes a second call harmless. GL keeps a deleted shader alive while it is
// still attached to a program.
void DeleteShaderAndZero(GLuint& shader)
{
    if (shader != 0)
        gles().DeleteShader(shader);
    shader = 0;
}
} // namespace

const GLSLVertexAttributeGLES20* GetGLSLVertexAttributes()
{
    return kVertexAttributes;
}

// Exact match only; null means the uniform keeps its own name.
const char* FindGLSLBuiltinRename(const char* glslName)
{
    for (const UniformRename& entry : GetRenameTable())
    {
        if (entry.glslName == glslName)
            return entry.builtinName.c_str();
    }
    return nullptr;
}

// [SECTION] Splitting, compiling, reporting

std::string ExtractDefineBlock(const std::string& name, const std::string& source, std::string& remainder)
{
    // Returns the text between "#ifdef name" and its matching "#endif", and puts the source
    // without that block in remainder. If the tag is missing or its block is never closed, the
    // result is empty and remainder is left untouched.
    const std::string tag = "#ifdef " + name;
    const size_t tagStart = source.find(tag);
    if (tagStart == std::string::npos)
        return std::string();
    const size_t blockStart = tagStart + tag.size();

    // Tracks nesting. The search for "#if" also finds "#ifdef" and "#ifndef", so an inner
    // conditional takes the depth from 1 to 2, its "#endif" back to 1, and the next "#endif" to 0,
    // which ends the block.
    int depth = 1;
    size_t cursor = blockStart;
    size_t endif = std::string::npos;
    while (depth > 0)
    {
        const size_t nextEndif = source.find("#endif", cursor);
        if (nextEndif == std::string::npos)
            return std::string();
        const size_t nextIf = source.find("#if", cursor);
        if (nextIf != std::string::npos && nextIf < nextEndif)
        {
            ++depth;
            // One step past the "#" is enough to keep the next search from finding the same
            // directive.
            cursor = nextIf + 1;
        }
        else
        {
            --depth;
            cursor = nextEndif + 1;
            endif = nextEndif;
        }
    }

    std::string block = source.substr(blockStart, endif - blockStart);
    // Collected in a local string because callers pass the same string as source and remainder;
    // writing to remainder earlier would destroy text still to be read.
    std::string rest = source.substr(0, tagStart);
    const size_t after = endif + 7; // "#endif" and the character after it
    // When "#endif" is the very end of the text, after lies one past the size, and append would
    // throw.
    if (after < source.size())
        rest.append(source, after, std::string::npos);
    remainder = std::move(rest);
    return block;
}

bool CompileShader(GLuint shader, const std::string& text)
{
    const GLESFunctions& gl = gles();
    const char* source = text.c_str();
    // No length array, so GL reads up to the terminating zero. GL copies the text, which need not
    // outlive the call.
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    if (IsCompiled(shader))
        return true;
    ReportGLSLError(shader, 1, nullptr);
    return false;
}

// Kind 2 reads a program log, 0 and 1 a shader log; the object must match, as GL keeps the two
// logs apart. An empty log prints nothing, and a longer one is cut at 4095 characters.
void ReportGLSLError(GLuint object, int kind, const char* source)
{
    char log[4096] = {};
    if (kind == 2)
        gles().GetProgramInfoLog(object, sizeof(log), nullptr, log);
    else if (kind == 0 || kind == 1)
        gles().GetShaderInfoLog(object, sizeof(log), nullptr, log);
    else
    {
        ErrorString("Unknown error type");
        return;
    }
    if (log[0] == '\0')
        return;
    if (source != nullptr)
    {
        LogPrintf("-------- GLSL source: \n");
        LogPrintLines(source);
    }
    LogPrintf("-------- GLSL error: %s\n\n", log);
}

// Returns the shader even when compilation failed, so the caller must test IsCompiled and owns the
// name in both cases.
GLuint CompileFragmentShader(const std::string& text)
{
    const GLuint shader = gles().CreateShader(GL_FRAGMENT_SHADER);
    // GLSL ES has no default float precision in fragment shaders; without this line, a float
    // declared without a qualifier would not compile.
    const std::string prefixed = "precision mediump float;\n" + text;
    if (!CompileShader(shader, prefixed))
        LogPrintf("GLES20: failed to compile fragment shader:\n%s\n", prefixed.c_str());
    return shader;
}

// [SECTION] Uniform registration

int RegisterGLSLUniforms(GLuint program, GpuProgramParameters& params, GLSLUniformRegistration mode)
{
    // Turns the active uniforms of a linked program into entries of params and returns the number
    // of samplers that were given a texture unit.
    const GLESFunctions& gl = gles();
    // Uniform1i below writes to the current program, so this one has to be current first.
    MakeProgramCurrent(program);
    GLint count = 0;
    gl.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int textureCount = 0;
    for (GLint i = 0; i < count; ++i)
    {
        char buffer[1024] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.GetActiveUniform(program, static_cast<GLuint>(i), sizeof(buffer), &length, &size, &type, buffer);
        const std::string reported(buffer, static_cast<size_t>(length > 0 ? length : 0));
        // The fog uniforms are not engine parameters: SelectFogVariant looks up their locations
        // and ApplyGpuProgram sends their values.
        if (reported == "_mirel_FogParams" || reported == "_mirel_FogColor")
            continue;
        if (mode == kRegisterShaderUniforms && HasGLSLPrefix(reported.c_str(), "gl_"))
            continue;

        std::string name = reported;
        int arraySize = 1;
        if (IsUniformArrayName(reported.c_str(), reported.size(), size, nullptr))
        {
            arraySize = size;
            if (arraySize > 99)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                arraySize = 99;
            }
            // Drops the index to get the base name: "_Weights[0]" becomes "_Weights".
            if (EndsWithFirstElement(name))
                name.resize(name.size() - 3);
        }
        // The full reported name is tried first, then the base name, so an array reported with
        // "[0]" can still match a table entry without it.
        const char* renamed = FindGLSLBuiltinRename(reported.c_str());
        if (renamed == nullptr)
            renamed = FindGLSLBuiltinRename(name.c_str());
        const std::string registeredName = renamed ? renamed : name;
        // GL knows only the name in the shader, so the location is asked for under the reported
        // name, not the renamed one.
        const GLint location = gl.GetUniformLocation(program, reported.c_str());

        int rows = 0, columns = 0;
        switch (type)
        {
        case GL_FLOAT: rows = 1; columns = 1; break;
        case GL_FLOAT_VEC2: rows = 1; columns = 2; break;
        case GL_FLOAT_VEC3: rows = 1; columns = 3; break;
        case GL_FLOAT_VEC4: rows = 1; columns = 4; break;
        case GL_FLOAT_MAT3: rows = columns = 3; break;
        case GL_FLOAT_MAT4: rows = columns = 4; break;
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            // Units are handed out in the order the samplers are found, 0 for the first and 1 for
            // the next, and written to the program at once. In any other mode samplers are neither
            // registered nor counted.
            if (mode == kRegisterShaderUniforms)
            {
                gl.Uniform1i(location, textureCount);
                params.AddTextureParam(location, -1, registeredName.c_str(), type == GL_SAMPLER_CUBE ? kTexDimCUBE : kTexDim2D);
                ++textureCount;
            }
            continue;
        // Types not listed, such as integers, booleans and 2x2 matrices, are not registered.
        default:
            continue;
        }

        // A single row is registered as a vector of 1 to 4 components, anything else as a matrix.
        auto add = [&](GLint at, const std::string& as) {
            if (rows == 1)
                params.AddVectorParam(at, columns, as.c_str());
            else
                params.AddMatrixParam(at, as.c_str(), rows, columns);
        };
        if (arraySize < 2)
        {
            add(location, registeredName);
            continue;
        }
        // Each element becomes a parameter of its own: "_Weights[2]" in the shader is registered
        // as "_Weights2". The location is asked for per element because OpenGL ES 2.0 does not
        // promise consecutive locations within an array.
        for (int element = 0; element < arraySize; ++element)
        {
            const std::string elementName = name + "[" + std::to_string(element) + "]";
            add(gl.GetUniformLocation(program, elementName.c_str()), name + std::to_string(element));
        }
    }
    params.MakeReady();
    return textureCount;
}

// [SECTION] The program

GlslGpuProgramGLES20::GlslGpuProgramGLES20(Quelvar::SubProgram* record, const std::string& source)
    : m_Record(record)
{
    m_ImplementationKind = kImplementationGLSLES20;
    // Without a record from the caller the program makes and owns one, so the rest of the class
    // can use m_Record without testing it.
    if (m_Record == nullptr)
    {
        m_OwnRecord = std::make_unique<Quelvar::SubProgram>();
        m_Record = m_OwnRecord.get();
    }
    // One parameter list per fog variant: each variant is its own GL program.
    m_Record->MakeParameterLists(4);
    // An empty source leaves the object without a GL program and does not mark it unsupported.
    if (source.empty())
        return;

    // The two blocks are cut out one after the other. What is left is common to both stages and
    // goes in front of each block, so shared declarations come before their use.
    std::string remainder = source;
    const std::string vertexBlock = ExtractDefineBlock("VERTEX", remainder, remainder);
    const std::string fragmentBlock = ExtractDefineBlock("FRAGMENT", remainder, remainder);
    if (!BuildPlainProgram(remainder + vertexBlock, remainder + fragmentBlock))
    {
        m_NotSupported = true;
        return;
    }
    // A linked program can still be unusable: more samplers than the device has image units marks
    // it unsupported.
    const int textures = RegisterGLSLUniforms(m_GLNames[0], m_Record->GetParams(0), kRegisterShaderUniforms);
    if (textures > gGraphicsCaps.maxTexImageUnits)
        m_NotSupported = true;
}

// Also frees what a failed build left behind, since BuildPlainProgram returns without cleaning up.
GlslGpuProgramGLES20::~GlslGpuProgramGLES20()
{
    for (int i = 0; i < 4; ++i)
    {
        DeleteShaderAndZero(m_Variants[i].vertexShader);
        DeleteShaderAndZero(m_Variants[i].fragmentShader);
        if (m_GLNames[i] != 0)
            gles().DeleteProgram(m_GLNames[i]);
        m_GLNames[i] = 0;
    }
}

// Assigns attribute locations and records which vertex channel feeds which input. It has to run
// before linking, when GL cannot list the attributes yet, so the shader text is searched for their
// names. A text with _glesMultiTexCoord0 gets location 3 and the TexCoord channel on input 5.
bool GlslGpuProgramGLES20::BindVertexAttributes(GLuint program, const std::string& vertexText)
{
    const GLESFunctions& gl = gles();
    Quelvar::ChannelAssigns& channels = m_Record->GetChannels();
    for (const GLSLVertexAttributeGLES20& attribute : kVertexAttributes)
    {
        if (attribute.location < 0 || vertexText.find(attribute.glslName) == std::string::npos)
            continue;
        // Locations count from 0: with 8 attributes, _glesMultiTexCoord4 at 7 still fits and
        // _glesMultiTexCoord5 at 8 fails the build.
        if (attribute.location >= gGraphicsCaps.maxVertexAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gl.BindAttribLocation(program, static_cast<GLuint>(attribute.location), attribute.glslName);
        channels.Bind(Quelvar::GetShaderChannelFromName(attribute.channelName), attribute.shaderInput);
    }

    // A tangent stream goes to the first free input among texture coordinates 2 to 6.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        for (int input = Quelvar::kShaderInputTexCoord0 + 2; input <= Quelvar::kShaderInputTexCoord0 + 6; ++input)
        {
            // Depends on the loop above having bound the texture coordinates the shader itself
            // uses.
            if (channels.IsInputUsed(input))
                continue;
            // The same offset as in the attribute table: input 7 is read at location 5.
            const int location = input - 2;
            if (location >= gGraphicsCaps.maxVertexAttribs)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return false;
            }
            channels.Bind(Quelvar::kSourceTangent, input);
            gl.BindAttribLocation(program, static_cast<GLuint>(location), "_glesTANGENT");
            break;
        }
    }
    return true;
}

// The shader name is stored before anything can fail, so the caller can delete it after a false
// result. The program is used only for attribute bindings and may still be empty.
bool GlslGpuProgramGLES20::CompileVertexShader(GLuint program, GLuint& shader, const std::string& text, bool bindAttributes)
{
    shader = gles().CreateShader(GL_VERTEX_SHADER);
    if (bindAttributes && !BindVertexAttributes(program, text))
        return false;
    if (CompileShader(shader, text))
        return true;
    LogPrintf("GLES20: failed to compile vertex shader:\n%s\n", text.c_str());
    return false;
}

// On failure the GL names stay in slot 0 for the destructor, and m_Built is not set, so the
// program is never applied.
bool GlslGpuProgramGLES20::BuildPlainProgram(const std::string& vertexText, const std::string& fragmentText)
{
    if (!gGraphicsCaps.hasGLSLPrograms)
        return false;
    const GLESFunctions& gl = gles();
    Variant& plain = m_Variants[0];
    m_GLNames[0] = gl.CreateProgram();
    if (!CompileVertexShader(m_GLNames[0], plain.vertexShader, vertexText, true))
        return false;
    plain.fragmentShader = CompileFragmentShader(fragmentText);
    // Needed because CompileFragmentShader hands back a shader even after an error.
    if (!IsCompiled(plain.fragmentShader))
        return false;

    gl.AttachShader(m_GLNames[0], plain.vertexShader);
    gl.AttachShader(m_GLNames[0], plain.fragmentShader);
    gl.LinkProgram(m_GLNames[0]);
    if (!IsLinked(m_GLNames[0]))
    {
        ReportGLSLError(m_GLNames[0], 2, nullptr);
        PrintShaderSource("Vertex Shader:\n%s\n", plain.vertexShader);
        PrintShaderSource("Fragment Shader:\n%s\n", plain.fragmentShader);
        return false;
    }
    // Kept only after a successful link; these unpatched texts are the starting point of each fog
    // variant.
    m_VertexText = vertexText;
    m_SourceText = fragmentText;
    m_Built = true;
    return true;
}

// Returns the index of the program to draw with, building the variant on first use. Index 0, the
// plain program, is the answer for no fog, for an unknown mode and for a variant that could not be
// built.
int GlslGpuProgramGLES20::SelectFogVariant(int fogMode)
{
    if (fogMode <= 0 || fogMode > 3 || m_Variants[fogMode].failed || m_SourceText.empty() || !m_Built)
        return 0;
    if (m_GLNames[fogMode] != 0)
        return fogMode;

    const GLESFunctions& gl = gles();
    Variant& variant = m_Variants[fogMode];
    // Copies, because the patching rewrites both texts and the originals are needed for the other
    // fog modes.
    std::string vertexText = m_VertexText;
    std::string fragmentText = m_SourceText;
    if (!PatchGLSLShaderForFog(vertexText, fragmentText, fogMode, CanAddFogVaryings(vertexText)))
    {
        // Remembered so that later draws do not repeat the attempt.
        variant.failed = true;
        return 0;
    }

    // The variant reads its attributes where the plain program does (bound below), so the vertex
    // shader is compiled without the table's bindings.
    GLuint program = gl.CreateProgram();
    bool built = CompileVertexShader(program, variant.vertexShader, vertexText, false);
    // Compiled even if the vertex shader failed, so the log shows the errors of both.
    variant.fragmentShader = CompileFragmentShader(fragmentText);
    built = built && IsCompiled(variant.fragmentShader);
    if (built)
    {
        GLint attributes = 0;
        // Takes the locations from the linked plain program and gives the same ones to the variant
        // before it links. Vertex data set up for one then fits the other.
        gl.GetProgramiv(m_GLNames[0], GL_ACTIVE_ATTRIBUTES, &attributes);
        for (GLint i = 0; i < attributes; ++i)
        {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            gl.GetActiveAttrib(m_GLNames[0], static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
            const GLint location = gl.GetAttribLocation(m_GLNames[0], name);
            // Built-in attributes have no location and report -1; they cannot be bound.
            if (location >= 0)
                gl.BindAttribLocation(program, static_cast<GLuint>(location), name);
        }
        gl.AttachShader(program, variant.vertexShader);
        gl.AttachShader(program, variant.fragmentShader);
        gl.LinkProgram(program);
        built = IsLinked(program);
        if (!built)
            ReportGLSLError(program, 2, nullptr);
    }
    if (!built)
    {
        DeleteShaderAndZero(variant.vertexShader);
        DeleteShaderAndZero(variant.fragmentShader);
        gl.DeleteProgram(program);
        variant.failed = true;
        return 0;
    }

    // Stored only after a successful link, so a non-zero name means the variant is complete and
    // can be returned at once next time.
    m_GLNames[fogMode] = program;
    // Uniform locations can differ between programs, so the variant fills its own parameter list.
    RegisterGLSLUniforms(program, m_Record->GetParams(fogMode), kRegisterShaderUniforms);
    variant.fogParamsLocation = gl.GetUniformLocation(program, "_mirel_FogParams");
    variant.fogColorLocation = gl.GetUniformLocation(program, "_mirel_FogColor");
    return fogMode;
}

// Makes the right variant current and sends its values, textures and fog. Returns the variant
// index, or -1 if nothing was built.
int GlslGpuProgramGLES20::ApplyGpuProgram(GfxDeviceGLES20& device, const Quelvar::PropertySheet* props)
{
    if (!m_Built)
        return -1;
    const GfxFogParams& fog = device.GetFogParams();
    const int index = SelectFogVariant(fog.mode);
    Variant& variant = m_Variants[index];
    // Must follow SelectFogVariant, which can make a newly built program current while registering
    // its uniforms, and precede the uploads, which go to the current program.
    device.UseProgram(m_GLNames[index]);

    GpuProgramParameters& params = m_Record->GetParams(index);
    device.UploadValueParameters(params, variant.upload, props);

    const Quelvar::PropertySheet& sheet = props ? *props : Quelvar::GetGlobalProperties();
    const auto& textures = params.GetTextureParams();
    // The position in the list serves as the stage number, and a texture missing from the property
    // sheet is replaced by the default 2D one.
    for (size_t k = 0; k < textures.size(); ++k)
    {
        Quelvar::TextureBinding binding;
        const Quelvar::TexEnv* env = sheet.GetTexEnvProperty(textures[k].nameIndex);
        (env ? *env : Quelvar::GetDefaultTexEnv(Quelvar::kShaderTexDim2D)).PrepareStage(static_cast<int>(k), &sheet, binding);
        Quelvar::TextureBinding::Apply(static_cast<int>(k), textures[k].samplerIndex, binding);
    }

    if (index > 0)
    {
        // The first two values are the density times fixed factors: a density of 0.5 gives about
        // 0.6006 and 0.7213. The last two are filled in by the next call.
        float parameters[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
        ComputeLinearFogScaleOffset(fog, parameters[2], parameters[3]);
        // GL keeps uniform values per program, so each variant remembers what it last sent and
        // uploads only differences. The first use sends both, as there is nothing to compare with.
        const bool colorChanged = !variant.fogValuesKnown || std::memcmp(variant.uploadedFogColor, fog.color, sizeof(fog.color)) != 0;
        const bool paramsChanged = !variant.fogValuesKnown || std::memcmp(variant.uploadedFogParams, parameters, sizeof(parameters)) != 0;
        if (colorChanged && variant.fogColorLocation != -1)
            gles().Uniform4fv(variant.fogColorLocation, 1, fog.color);
        // A location of -1 means the linker dropped the uniform because the shader does not use
        // it.
        if (paramsChanged && variant.fogParamsLocation != -1)
            gles().Uniform4fv(variant.fogParamsLocation, 1, parameters);
        std::memcpy(variant.uploadedFogColor, fog.color, sizeof(fog.color));
        std::memcpy(variant.uploadedFogParams, parameters, sizeof(parameters));
        variant.fogValuesKnown = true;
    }
    return index;
}

// The caller owns the result. A source that fails to build still returns an object, marked as not
// supported, and nothing is written to the error list.
GpuProgram* CreateGlslGpuProgramGLES20(const std::string& source, Quelvar::ShaderErrors&)
{
    return new GlslGpuProgramGLES20(Quelvar::SubProgram::GetBeingCreated(), source);
}
