/*
 * Builds managed exceptions from printf-style text and throws them into managed code, and in the
 * other direction turns exceptions that managed code raised into log entries. The raise functions
 * end in Raise, which hands control to the runtime and does not come back. Logging asks one
 * managed method for the message and raw trace, lets a second one turn the raw trace into the
 * display trace, and takes the file and line from the latter. Both directions fetch the
 * MonoManager anew and have a fallback without it: System.Exception when raising, the exception's
 * own ToString when logging.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Native frames between here and the managed caller are dropped without running their destructors,
// so callers must hold no locks or heap memory at this point. The abort only backs the noreturn
// promise.
[[noreturn]] void Raise(MonoException* exception)
{
#if defined(__SANITIZE_ADDRESS__)
    // The runtime unwinds the native frames without returning through them; their stack shadow
    // must be cleared first, as for any non-returning jump.
    __asan_handle_no_return();
#endif
    mono_raise_exception(exception);
    // mono_raise_exception unwinds into the managed caller and never comes back.
    std::abort();
}

// The text sits in a plain stack array because unwinding skips destructors: a std::string alive
// here would leak its heap block on each raise.
[[noreturn]] void RaiseFromImage(MonoImage* image, const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    // One byte more than the limit, for the terminator: 5119 bytes of text fill 5120.
    char message[kMaxExceptionMessageBytes + 1];
    FormatExceptionMessage(message, format, arguments);
    Raise(mono_exception_from_name_msg(image, nameSpace, className, message));
}

// Runs the managed ToString. If that raises in turn, the second exception is caught here and the
// text is empty, so a broken ToString cannot disturb the logging.
std::string InvokeToString(MonoObject* object)
{
    MonoObject* exception = nullptr;
    MonoString* text = mono_object_to_string(object, &exception);
    return exception == nullptr ? ScriptingStringToStdString(text) : std::string();
}
}

const char* FormatExceptionMessage(char (&buffer)[kMaxExceptionMessageBytes + 1], const char* format, va_list arguments)
{
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    // vsnprintf returns the length the whole text would have had, so only a value above 5119 means
    // it was cut. Exactly 5119 bytes fit and stay untouched.
    if (written > kMaxExceptionMessageBytes)
    {
        // Cut before a sequence the limit split, so that the runtime accepts the text.
        int end = kMaxExceptionMessageBytes;
        // Steps back over continuation bytes (10xxxxxx), which leaves start just behind the last
        // byte that begins a character.
        int start = end;
        while (start > 0 && (static_cast<unsigned char>(buffer[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0 && static_cast<unsigned char>(buffer[start - 1]) >= 0xC0)
        {
            // The lead byte tells how long the sequence should be. If the text ends in E2 82 at
            // indexes 5117 and 5118, start is 5118, the lead asks for 3 bytes and only 5119 - 5117
            // = 2 are there, so end becomes 5117 and the terminator replaces the E2. A complete
            // sequence at the end is kept.
            const unsigned char lead = static_cast<unsigned char>(buffer[start - 1]);
            const int sequence = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (end - (start - 1) < sequence)
                end = start - 1;
        }
        buffer[end] = '\0';
    }
    return buffer;
}

void RaiseNullReferenceException()
{
    Raise(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}

void RaiseNullReferenceExceptionFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFromImage(mono_get_corlib(), "System", "NullReferenceException", format, arguments);
}

void RaiseIndexOutOfRangeExceptionFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFromImage(mono_get_corlib(), "System", "IndexOutOfRangeException", format, arguments);
}

void RaiseSecurityExceptionFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFromImage(mono_get_corlib(), "System.Security", "SecurityException", format, arguments);
}

void RaiseExceptionFormat(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    RaiseFromImage(mono_get_corlib(), nameSpace, className, format, arguments);
}

void RaiseMirelExceptionFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* engine = manager != nullptr ? manager->GetEngineImage() : nullptr;
    // No else is needed: this call does not return, so the arguments are consumed just once.
    if (engine == nullptr)
        RaiseFromImage(mono_get_corlib(), "System", "Exception", format, arguments);
    RaiseFromImage(engine, "MirelEngine", "MirelException", format, arguments);
}

void ExtractFileAndLineFromStackTrace(const char* stackTrace, const char* workingFolder, std::string& file, int& line)
{
    file.clear();
    line = -1;
    if (stackTrace == nullptr)
        return;
    const size_t folderLength = workingFolder != nullptr ? std::strlen(workingFolder) : 0;
    bool first = true;
    for (const char* at = std::strstr(stackTrace, "(at "); at != nullptr; at = std::strstr(at + 1, "(at "))
    {
        const char* begin = at + 4;
        const char* colon = std::strchr(begin, ':');
        // Without a colon after this entry no later entry can have one either, so the search ends
        // with what was found so far.
        if (colon == nullptr)
            break;
        std::string entryFile(begin, colon);
        for (char& c : entryFile)
            if (c == '\\')
                c = '/';
        const int entryLine = std::atoi(colon + 1);
        const bool relative = entryFile.empty() || entryFile[0] != '/';
        const bool insideProject = folderLength > 0 && entryFile.compare(0, folderLength, workingFolder) == 0;
        // The first entry is stored even when it lies outside the project, as the answer if no
        // relative one follows. With "(at /lib/X.cs:5)" and then "(at Assets/A.cs:12)", the result
        // starts as /lib/X.cs, 5 and ends as Assets/A.cs, 12.
        if (first)
        {
            file = entryFile;
            line = entryLine;
            first = false;
            if (relative || insideProject)
                return;
        }
        else if (relative)
        {
            file = entryFile;
            line = entryLine;
            return;
        }
    }
}

void LogScriptException(MonoException* exception, int contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    std::string message;
    std::string fullTrace;
    bool extracted = false;

    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* extract = manager != nullptr ? manager->GetCommonClasses().stackTraceUtilityExtractStringFromExceptionInternal : nullptr;
    if (extract != nullptr)
    {
        MonoString* messageOut = nullptr;
        MonoString* traceOut = nullptr;
        // The runtime takes a reference argument as the object pointer itself and an out parameter
        // as the address of the variable to fill.
        void* arguments[] = {exception, &messageOut, &traceOut};
        MonoObject* raised = nullptr;
        mono_runtime_invoke(extract, nullptr, arguments, &raised);
        // The formatter itself failed: the entry names the class of the second exception and the
        // function stops there.
        if (raised != nullptr)
        {
            const std::string text = std::string("Couldn't extract exception string from exception (another exception of class '") +
                                     mono_class_get_name(mono_object_get_class(raised)) + "' was thrown while processing the stack trace)";
            ErrorString(text);
            return;
        }
        message = ScriptingStringToStdString(messageOut);
        fullTrace = ScriptingStringToStdString(traceOut);
        extracted = true;
    }
    if (!extracted)
    {
        // Without the engine module's formatter the exception's own text is the message.
        message = InvokeToString(reinterpret_cast<MonoObject*>(exception));
    }
    if (prefix != nullptr && prefix[0] != '\0')
        message = prefix + message;

    std::string displayTrace;
    std::string file;
    int line = -1;
    if (!fullTrace.empty())
    {
        MonoMethod* postprocess = manager != nullptr ? manager->GetCommonClasses().stackTraceUtilityPostprocessStacktrace : nullptr;
        if (postprocess != nullptr)
        {
            // A value-type argument goes in by address, so the flag needs a variable of its own
            // that outlives the call.
            MonoBoolean stripEngineInternals = 1;
            void* arguments[] = {ScriptingStringNewFromStdString(fullTrace), &stripEngineInternals};
            MonoObject* raised = nullptr;
            MonoObject* result = mono_runtime_invoke(postprocess, nullptr, arguments, &raised);
            // If postprocessing raises, the display trace stays empty, the extraction below yields
            // file "" and line -1, and the entry still carries the full trace.
            if (raised == nullptr)
                displayTrace = ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
        }
        const std::string folder = GetProcessWorkingFolder();
        ExtractFileAndLineFromStackTrace(displayTrace.c_str(), folder.c_str(), file, line);
    }
    PrintLogMessage(message.c_str(), displayTrace.c_str(), fullTrace.c_str(), 0, file.c_str(), line, kLogModeException, contextInstanceID, 0);
}
