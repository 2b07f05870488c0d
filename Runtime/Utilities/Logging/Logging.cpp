/*
 * Turns a message with its source position and mode bits into a log type, a callback call and
 * console text. LogMessage lets the preprocess callback supply stack traces and adjust file and
 * line; PrintLogMessage then classifies the entry, notifies the log callback and writes through
 * LogPrintf, which picks the stream. The installed callbacks and the stream are atomics shared
 * between threads, while the recursion flag is kept per thread. The reload hook is a plain pointer
 * outside that path.
 */
#include "Runtime/Utilities/Logging/Logging.h"

#include "Runtime/Threads/ThreadIdentity.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
    // Installed callbacks; set rarely (script start-up), read on every log call from any thread.
    std::atomic<LogCallback> g_LogCallback{nullptr};
    std::atomic<bool> g_LogCallbackAnyThread{false};
    std::atomic<LogPreprocessCallback> g_PreprocessCallback{nullptr};

    // Set while this thread prints an entry: a log call from inside the callback (or from the
    // printing itself) is dropped instead of recursing.
    thread_local bool t_Printing = false;

    // Standard output unless the log was sent to a file; set once at start-up, before threads.
    std::atomic<FILE*> g_LogFile{nullptr};

    FILE* ConsoleStream()
    {
        FILE* file = g_LogFile.load(std::memory_order_acquire);
        return file != nullptr ? file : stdout;
    }
}

LogType LogTypeFromMode(int mode)
{
    // The exception bit has to be tested first: kLogModeException is 0x20104, and its 0x100 bit is
    // also in the error mask, so the error test would claim it. Script modes use the same masks:
    // 0x4100 gives an error through 0x100, 0x4200 a warning through 0x200, and 0x4400 matches
    // none.
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

int LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogPreprocessCallback preprocess = g_PreprocessCallback.load(std::memory_order_acquire);
    if (preprocess == nullptr)
    {
        // Empty strings rather than null: the stripped trace then counts as supplied, so the entry
        // prints in the multi-line form.
        PrintLogMessage(message, "", "", errorNum, file, line, mode, instanceID, identifier);
        return 0;
    }

    std::string stackTrace, strippedStackTrace, fileName(file);
    int lineNumber = line;
    preprocess(std::string(message), stackTrace, strippedStackTrace, errorNum, fileName, lineNumber, mode, instanceID);
    PrintLogMessage(message, stackTrace.c_str(), strippedStackTrace.c_str(), errorNum, fileName.c_str(), lineNumber,
                    mode, instanceID, identifier);
    return 0;
}

int LogMessageString(const std::string& message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    return LogMessage(message.c_str(), errorNum, file, line, mode, instanceID, identifier);
}

void PrintLogMessage(const char* message, const char* stackTrace, const char* strippedStackTrace,
                     int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    const LogType type = LogTypeFromMode(mode);
    if (t_Printing)
        return;
    // A return added between here and the reset at the end would leave this thread's later entries
    // dropped.
    t_Printing = true;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogCallback callback = g_LogCallback.load(std::memory_order_acquire);
    // An entry from another thread without anyThread skips only the callback; its console text is
    // still printed.
    if (callback != nullptr && (g_LogCallbackAnyThread.load(std::memory_order_relaxed) || ThreadIdentity::IsMainThread()))
        callback(message, stackTrace != nullptr ? stackTrace : "", type);

    // Console text: the message, then "\n" and the stripped stack trace when one was supplied.
    // Printed in pieces so that logging itself never allocates (it also reports failed allocations).
    const char* separator = strippedStackTrace != nullptr ? "\n" : "";
    const char* stripped = strippedStackTrace != nullptr ? strippedStackTrace : "";
    const bool multiLine = strippedStackTrace != nullptr || std::strchr(message, '\n') != nullptr;
    const long errorNumber = errorNum;
    const long lineNumber = line;
    if (errorNum != 0)
    {
        if (multiLine)
            LogPrintf("%s%s%s \n(Error: %li Filename: %s Line: %li)\n\n", message, separator, stripped, errorNumber, file, lineNumber);
        else
            LogPrintf("%s (Error: %li Filename: %s Line: %li)\n", message, errorNumber, file, lineNumber);
    }
    else
    {
        if (multiLine)
            LogPrintf("%s%s%s \n(Filename: %s Line: %li)\n\n", message, separator, stripped, file, lineNumber);
        else
            LogPrintf("%s (Filename: %s Line: %li)\n", message, file, lineNumber);
    }

    t_Printing = false;
}

void SetLogCallback(LogCallback callback, bool anyThread)
{
    // Stored before the callback's release store, so a thread that loads the new callback with
    // acquire also sees the flag set with it.
    g_LogCallbackAnyThread.store(anyThread, std::memory_order_relaxed);
    g_LogCallback.store(callback, std::memory_order_release);
}

LogCallback GetLogCallback()
{
    return g_LogCallback.load(std::memory_order_acquire);
}

bool GetLogCallbackAnyThread()
{
    return g_LogCallbackAnyThread.load(std::memory_order_relaxed);
}

void SetLogPreprocessCallback(LogPreprocessCallback callback)
{
    g_PreprocessCallback.store(callback, std::memory_order_release);
}

namespace
{
// Main thread only, like the assembly reload that calls it.
LogReloadHook g_LogReloadHook = nullptr;
}

void SetLogReloadHook(LogReloadHook hook)
{
    g_LogReloadHook = hook;
}

void CallLogReloadHook()
{
    if (g_LogReloadHook != nullptr)
        g_LogReloadHook();
}

bool SendLogToFile(const char* path)
{
    FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return false;
    // The new stream is published before the old one is closed. Standard output is represented by
    // null, so it is not closed here.
    FILE* previous = g_LogFile.exchange(file, std::memory_order_acq_rel);
    if (previous != nullptr)
        std::fclose(previous);
    return true;
}

void LogPrintf(const char* format, ...)
{
    FILE* stream = ConsoleStream();
    va_list args;
    va_start(args, format);
    vfprintf(stream, format, args);
    va_end(args);
    fflush(stream);
}

void LogPrintLines(const char* text)
{
    if (text == nullptr)
        return;
    // A run of break characters counts as one break: "a\r\n\nb" prints a and b with no blank line
    // between, and a text of breaks alone prints nothing.
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && !isBreak(*end))
            ++end;
        // The precision bounds the line without copying it, and percent signs in the text are
        // printed as they are.
        LogPrintf("%.*s\n", static_cast<int>(end - p), p);
        p = end;
        while (isBreak(*p))
            ++p;
    }
}
