/*
 * Captures the engine log and standard output for the lifetime of an object. The log side swaps in
 * a static callback, which finds the live instance through a file-level pointer and appends under
 * the mutex that the queries also take. The console side relies on googletest's own capture of
 * standard output.
 */
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
    LogCapture* g_Active = nullptr;
}

LogCapture::LogCapture()
    : m_PreviousCallback(GetLogCallback())
    , m_PreviousAnyThread(GetLogCallbackAnyThread())
{
    g_Active = this;
    SetLogCallback(&LogCapture::Callback, true);
}

LogCapture::~LogCapture()
{
    // The old callback goes back before the pointer is cleared.
    SetLogCallback(m_PreviousCallback, m_PreviousAnyThread);
    g_Active = nullptr;
}

void LogCapture::Callback(const char* message, const char* stackTrace, LogType type)
{
    LogCapture* capture = g_Active;
    if (capture == nullptr)
        return;
    std::lock_guard<std::mutex> lock(capture->m_Mutex);
    // The text is copied into the entry; the stack trace is dropped.
    capture->m_Entries.push_back({message, type});
}

std::vector<CapturedLog> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

size_t LogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries.size();
}

size_t LogCapture::CountContaining(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    size_t count = 0;
    for (const CapturedLog& entry : m_Entries)
        if (entry.message.find(text) != std::string::npos)
            ++count;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
}

ConsoleCapture::ConsoleCapture() : m_Active(true)
{
    testing::internal::CaptureStdout();
}

ConsoleCapture::~ConsoleCapture()
{
    // Ends a capture that Stop() did not, since googletest allows just one capture of standard
    // output at a time.
    if (m_Active)
        testing::internal::GetCapturedStdout();
}

std::string ConsoleCapture::Stop()
{
    // Tells the destructor that the capture has ended. Stop() may therefore be called once per
    // object.
    m_Active = false;
    return testing::internal::GetCapturedStdout();
}
