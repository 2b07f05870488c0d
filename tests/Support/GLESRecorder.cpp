/*
 * Replaces the current GL table with one whose entries record the call and then forward it to a
 * copy of the earlier table. Lists of entry points, expanded with different macros, generate the
 * wrappers and install them. The wrappers are plain functions with no context argument, so they
 * find the recorder through a file-level pointer. The string and integer queries have wrappers of
 * their own that consult the overrides before asking GL.
 */
#include "tests/Support/GLESRecorder.h"

#include "Runtime/GfxDevice/GLExtensions.h"

namespace
{
// The wrappers use this without a null check, so it is set before the wrapped table is installed
// and cleared after the earlier table is back.
GLESRecorder* s_Active = nullptr;

template<class T>
struct WrapperOf;

// One wrapper per entry point: record, then forward to the table that was current before.
#define MIREL_GLES_WRAPPER(ret, name, params, args)                   \
    ret GL_APIENTRY Recorded##name params                              \
    {                                                                  \
        s_Active->Record("gl" #name MIREL_GLES_ARGS_PREFIX args);      \
        return s_Active->Inner().name args;                            \
    }
// Turns "(a, b)" into ", a, b" and "()" into nothing.
#define MIREL_GLES_ARGS_PREFIX(...) __VA_OPT__(, ) __VA_ARGS__
// For an entry named Enable with the argument list (cap), this defines RecordedEnable, which
// records "glEnable" with cap and returns Inner().Enable(cap).
MIREL_GLES2_CORE_FUNCTIONS(MIREL_GLES_WRAPPER)
MIREL_GLES2_OPTIONAL_FUNCTIONS(MIREL_GLES_WRAPPER)
MIREL_GLES1_CORE_FUNCTIONS(MIREL_GLES_WRAPPER)
MIREL_GLES1_OPTIONAL_FUNCTIONS(MIREL_GLES_WRAPPER)
#undef MIREL_GLES_WRAPPER

const GLubyte* GL_APIENTRY RecordedGetStringWithOverrides(GLenum name)
{
    s_Active->Record("glGetString", name);
    return s_Active->AnswerString(name);
}

void GL_APIENTRY RecordedGetIntegervWithOverrides(GLenum name, GLint* data)
{
    // Recorded before the answer is known, so the text holds the address of data, not the value
    // read.
    s_Active->Record("glGetIntegerv", name, data);
    s_Active->AnswerIntegers(name, data);
}
} // namespace

GLESRecorder::GLESRecorder()
{
    m_Previous = &gles();
    m_Inner = *m_Previous;
// An entry point the earlier table lacks stays null, so code that tests for an optional function
// still finds it missing.
#define MIREL_GLES_INSTALL(ret, name, params, args) m_Wrapped.name = m_Inner.name ? &Recorded##name : nullptr;
    MIREL_GLES2_CORE_FUNCTIONS(MIREL_GLES_INSTALL)
    MIREL_GLES2_OPTIONAL_FUNCTIONS(MIREL_GLES_INSTALL)
    MIREL_GLES1_CORE_FUNCTIONS(MIREL_GLES_INSTALL)
    MIREL_GLES1_OPTIONAL_FUNCTIONS(MIREL_GLES_INSTALL)
#undef MIREL_GLES_INSTALL
    m_Wrapped.GetString = &RecordedGetStringWithOverrides;
    // Has to follow the lists above, which have just installed the plain wrapper here.
    m_Wrapped.GetIntegerv = &RecordedGetIntegervWithOverrides;
    s_Active = this;
    SetGLESFunctions(&m_Wrapped);
}

GLESRecorder::~GLESRecorder()
{
    SetGLESFunctions(m_Previous == &GetDefaultGLESFunctions() ? nullptr : m_Previous);
    s_Active = nullptr;
    // The extension string may have come from an override.
    ResetGLExtensionString();
}

void GLESRecorder::Clear()
{
    m_Calls.clear();
    m_Total = 0;
}

size_t GLESRecorder::CountOf(const char* name) const
{
    // The parenthesis keeps a name from matching longer ones: "glUniform1f(" does not count
    // glUniform1fv. With texts off the count is 0.
    const std::string prefix = std::string(name) + "(";
    size_t count = 0;
    for (const std::string& call : m_Calls)
        count += call.compare(0, prefix.size(), prefix) == 0;
    return count;
}

size_t GLESRecorder::CountCall(const std::string& callText) const
{
    size_t count = 0;
    for (const std::string& call : m_Calls)
        count += call == callText;
    return count;
}

std::string GLESRecorder::Dump() const
{
    std::string text;
    for (const std::string& call : m_Calls)
        text += call + "\n";
    return text;
}

void GLESRecorder::OverrideString(GLenum name, const char* text)
{
    // A name is in at most one of the two maps, so the latest override wins.
    if (text)
    {
        m_Strings[name] = text;
        m_NullStrings.erase(name);
    }
    else
    {
        m_Strings.erase(name);
        m_NullStrings[name] = true;
    }
    if (name == GL_EXTENSIONS)
        ResetGLExtensionString();
}

void GLESRecorder::OverrideInteger(GLenum name, GLint value)
{
    m_Integers[name] = value;
}

void GLESRecorder::ClearOverrides()
{
    m_Strings.clear();
    m_NullStrings.clear();
    m_Integers.clear();
    ResetGLExtensionString();
}

const GLubyte* GLESRecorder::AnswerString(GLenum name)
{
    if (m_NullStrings.count(name))
        return nullptr;
    auto it = m_Strings.find(name);
    if (it != m_Strings.end())
        return reinterpret_cast<const GLubyte*>(it->second.c_str());
    return m_Inner.GetString(name);
}

void GLESRecorder::AnswerIntegers(GLenum name, GLint* data)
{
    // An override writes a single integer, even for a name such as GL_VIEWPORT for which GL
    // returns several.
    auto it = m_Integers.find(name);
    if (it != m_Integers.end())
    {
        *data = it->second;
        return;
    }
    m_Inner.GetIntegerv(name, data);
}
