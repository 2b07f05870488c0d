#pragma once
// A thread that waits, doing nothing, from Start until Stop: a benchmark measures with it alive
// what a process with more than one thread pays (the C library's allocator and the engine's
// default allocators take no lock while a process has one thread, and a process never becomes
// single-threaded again, so such cases run last).
#include <condition_variable>
#include <mutex>
#include <thread>

class IdleThread
{
public:
    ~IdleThread() { Stop(); }

    void Start()
    {
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Stop; });
            });
    }

    void Stop()
    {
        if (!m_Thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_one();
        m_Thread.join();
    }

private:
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
};
