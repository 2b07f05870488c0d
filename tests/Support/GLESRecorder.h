#pragma once
// A recording wrapper over the GL table: while a GLESRecorder lives, every GL call of the engine
// goes through it, is recorded as text ("glEnable(3042)") and is then forwarded to the table that
// was current before (the real Mesa functions). Strings and integers answered by glGetString and
// glGetIntegerv can be overridden, so that the capability probe sees another renderer, other
// extensions or other limits. Main thread only; one recorder at a time.
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace gles_recorder_detail
{
inline void AppendArg(std::string& out, const char* text)
{
    if (text == nullptr)
        out += "0";
    else
    {
        out += '"';
        out += text;
        out += '"';
    }
}

template<class T>
void AppendArg(std::string& out, T value)
{
    if constexpr (std::is_pointer_v<T>)
    {
        if (value == nullptr)
            out += "0";
        else
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%p", static_cast<const void*>(value));
            out += text;
        }
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        out += text;
    }
    else
        out += std::to_string(value);
}

inline void AppendArgs(std::string&) {}

template<class T, class... Rest>
void AppendArgs(std::string& out, T first, Rest... rest)
{
    AppendArg(out, first);
    if constexpr (sizeof...(rest) > 0)
    {
        out += ", ";
        AppendArgs(out, rest...);
    }
}
} // namespace gles_recorder_detail

// The text a recorded call has: GLCallText("glEnable", GL_BLEND) == "glEnable(3042)".
template<class... Args>
std::string GLCallText(const char* name, Args... args)
{
    std::string text = name;
    text += '(';
    gles_recorder_detail::AppendArgs(text, args...);
    text += ')';
    return text;
}

class GLESRecorder
{
public:
    GLESRecorder();
    ~GLESRecorder();
    GLESRecorder(const GLESRecorder&) = delete;
    GLESRecorder& operator=(const GLESRecorder&) = delete;

    // Recorded calls as "name(args)", in call order.
    const std::vector<std::string>& Calls() const { return m_Calls; }
    void Clear();
    // Number of calls of a function ("glBindTexture").
    size_t CountOf(const char* name) const;
    // Number of calls whose whole text equals `callText` (see GLCallText).
    size_t CountCall(const std::string& callText) const;
    bool HasCall(const std::string& callText) const { return CountCall(callText) != 0; }
    size_t Total() const { return m_Total; }
    // All calls on one line each, for failure messages.
    std::string Dump() const;

    // With texts off only the total is counted (cheap enough for benchmarks).
    void SetKeepTexts(bool keep) { m_KeepTexts = keep; }

    void OverrideString(GLenum name, const char* text);  // nullptr: GL "returns none"
    void OverrideInteger(GLenum name, GLint value);
    void ClearOverrides();

    // Called by the wrappers.
    template<class... Args>
    void Record(const char* name, Args... args)
    {
        ++m_Total;
        if (m_KeepTexts)
            m_Calls.push_back(GLCallText(name, args...));
    }
    const GLESFunctions& Inner() const { return m_Inner; }
    const GLubyte* AnswerString(GLenum name);
    void AnswerIntegers(GLenum name, GLint* data);

private:
    GLESFunctions m_Inner;
    GLESFunctions m_Wrapped;
    const GLESFunctions* m_Previous = nullptr;
    std::vector<std::string> m_Calls;
    size_t m_Total = 0;
    bool m_KeepTexts = true;
    std::map<GLenum, std::string> m_Strings;
    std::map<GLenum, bool> m_NullStrings;
    std::map<GLenum, GLint> m_Integers;
};
