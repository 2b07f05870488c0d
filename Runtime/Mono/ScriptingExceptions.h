#pragma once
// Managed exceptions: raising them from internal calls into the managed caller, and reporting
// exceptions that managed code raised into the engine log.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdarg>
#include <string>

// Longest message a raise function passes on, in bytes; longer text is cut.
const int kMaxExceptionMessageBytes = 5119;

// Each builds the exception and throws it into the managed caller of the current internal call.
// None returns: native code after the call does not run (release native resources first).
[[noreturn]] void RaiseNullReferenceException();
[[noreturn]] void RaiseNullReferenceExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseIndexOutOfRangeExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Any exception class of the core library.
[[noreturn]] void RaiseExceptionFormat(const char* nameSpace, const char* className, const char* format, va_list arguments);
// MirelEngine.MirelException, looked up in the engine module.
[[noreturn]] void RaiseMirelExceptionFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats a raise message the way the raise functions do: at most kMaxExceptionMessageBytes
// bytes, never ending inside a UTF-8 sequence. Returns the buffer.
const char* FormatExceptionMessage(char (&buffer)[kMaxExceptionMessageBytes + 1], const char* format, va_list arguments);

// Logs an exception raised by managed code, with its script stack trace and the file and line of
// the first frame of the project, as an exception entry. contextInstanceID: object shown with the
// entry (0 = none); prefix: put before the message (null or "" = none). Never throws.
void LogScriptException(MonoException* exception, int contextInstanceID, const char* prefix);

// The file and line of the first usable "(at <file>:<line>)" entry of a display stack trace: the
// first entry when it lies inside workingFolder or is relative, else the first later relative
// entry. No entry: file "" and line -1.
void ExtractFileAndLineFromStackTrace(const char* stackTrace, const char* workingFolder, std::string& file, int& line);
