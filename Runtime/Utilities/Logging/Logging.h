#pragma once
// The engine's one logging entry point and its console output.
//
// Every error, warning, assertion and log line goes through LogMessage with the source file and
// line that raised it. The entry is handed to the scripting layer's log callback (if any) and
// printed to standard output as "<text> (Filename: <file> Line: <line>)".
#include <string>

// Log types, as the scripting layer's log callback receives them.
enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Mode flags the engine passes to LogMessage. LogTypeFromMode decides by bit tests, so
// combinations of other bits are possible too.
enum LogMode
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeInfo = 0x4,
    kLogModeWarning = 0x200,
    kLogModeAllocatorError = 0x8011,
    kLogModeScriptError = 0x4100,
    kLogModeScriptWarning = 0x4200,
    kLogModeScriptLog = 0x4400,
    kLogModeException = 0x20104,
};

// Maps mode flags to a log type: exception bit first, then the error bits, the assert bit,
// the warning bits; everything else is a plain log line.
LogType LogTypeFromMode(int mode);

// message, file: C strings; errorNum: 0 = none; instanceID: object concerned (0 = none);
// identifier: passed along with the entry. Always returns 0.
int LogMessage(const char* message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier);
int LogMessageString(const std::string& message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier);

// The printing stage. strippedStackTrace == nullptr means "none supplied"; an empty string counts
// as supplied and makes the console text multi-line. A log call made on a thread that is already
// printing is dropped.
void PrintLogMessage(const char* message, const char* stackTrace, const char* strippedStackTrace,
                     int errorNum, const char* file, int line, int mode, int instanceID, int identifier);

// Called for each entry with the message, the stack trace and the log type: on the main thread
// only, unless anyThread is set. nullptr removes it.
typedef void (*LogCallback)(const char* message, const char* stackTrace, LogType type);
void SetLogCallback(LogCallback callback, bool anyThread);
LogCallback GetLogCallback();
bool GetLogCallbackAnyThread();

// Called by LogMessage before printing; it may fill the stack traces and change file and line.
typedef void (*LogPreprocessCallback)(const std::string& message, std::string& stackTrace, std::string& strippedStackTrace,
                                      int errorNum, std::string& file, int& line, int mode, int instanceID);
void SetLogPreprocessCallback(LogPreprocessCallback callback);

// Called when the script assemblies are reloaded (the log's script callbacks go with them).
// nullptr removes it. Main thread only.
typedef void (*LogReloadHook)();
void SetLogReloadHook(LogReloadHook hook);
// Calls the hook when one is installed.
void CallLogReloadHook();

// From now on the console output (log entries, LogPrintf) goes to the file at path, created or
// emptied, instead of standard output (the player's -log-file). False when it cannot be opened;
// the output then stays where it was. Call it at start-up, before other threads log.
bool SendLogToFile(const char* path);

// printf-style output to standard output (or the log file), flushed after every call.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a multi-line text one non-empty line at a time.
void LogPrintLines(const char* text);

inline const char* LogTextOf(const char* text) { return text; }
inline const char* LogTextOf(const std::string& text) { return text.c_str(); }

#define MIREL_LOG_ENTRY(text, mode, instanceID) \
    LogMessage(LogTextOf(text), 0, __FILE__, __LINE__, (mode), (instanceID), 0)

#define ErrorString(text) MIREL_LOG_ENTRY(text, kLogModeError, 0)
#define ErrorStringObject(text, instanceID) MIREL_LOG_ENTRY(text, kLogModeError, instanceID)
#define WarningString(text) MIREL_LOG_ENTRY(text, kLogModeWarning, 0)
#define WarningStringObject(text, instanceID) MIREL_LOG_ENTRY(text, kLogModeWarning, instanceID)
#define AssertString(text) MIREL_LOG_ENTRY(text, kLogModeAssert, 0)
#define LogString(text) MIREL_LOG_ENTRY(text, kLogModeInfo, 0)
