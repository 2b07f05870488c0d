#pragma once
// Test helpers for the engine log: LogCapture records every entry that reaches the log callback
// (from any thread) while it lives; ConsoleCapture records what is printed to standard output.
#include "Runtime/Utilities/Logging/Logging.h"

#include <mutex>
#include <string>
#include <vector>

struct CapturedLog
{
    std::string message;
    LogType type;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLog> Entries() const;
    size_t Count() const;
    // Number of entries whose message contains text.
    size_t CountContaining(const std::string& text) const;
    bool Contains(const std::string& text) const { return CountContaining(text) != 0; }
    void Clear();

private:
    static void Callback(const char* message, const char* stackTrace, LogType type);

    mutable std::mutex m_Mutex;
    std::vector<CapturedLog> m_Entries;
    LogCallback m_PreviousCallback;
    bool m_PreviousAnyThread;
};

// Captures standard output (the console) between construction and Stop().
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::string Stop();

private:
    bool m_Active;
};
