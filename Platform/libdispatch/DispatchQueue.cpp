/*
 * Runs queued blocks one at a time on a worker thread. Async appends under m_Mutex; Run takes the
 * front block and gives up the lock while the block runs, so more can be added meanwhile. Both
 * signal m_Changed, on which the worker and Drain wait.
 */
#include "Platform/libdispatch/DispatchQueue.h"

#include <pthread.h>

namespace
{
thread_local const std::string* t_CurrentLabel = nullptr;
const std::string kNoLabel;
} // namespace

DispatchQueue::DispatchQueue(const char* label) : m_Label(label != nullptr ? label : "")
{
    // Started in the body, when the members that Run uses are ready.
    m_Thread = std::thread([this] { Run(); });
}

DispatchQueue::~DispatchQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void DispatchQueue::Async(std::function<void()> block)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Blocks.push_back(std::move(block));
    }
    m_Changed.notify_all();
}

void DispatchQueue::Drain()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // m_Running is tested too, because a block leaves m_Blocks before it runs.
    m_Changed.wait(lock, [this] { return m_Blocks.empty() && !m_Running; });
}

const std::string& DispatchQueue::CurrentLabel()
{
    return t_CurrentLabel != nullptr ? *t_CurrentLabel : kNoLabel;
}

void DispatchQueue::Run()
{
    // The system shows at most 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), m_Label.substr(0, 15).c_str());
    // Stays valid for the whole thread, as the destructor joins it before m_Label is destroyed.
    t_CurrentLabel = &m_Label;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return !m_Blocks.empty() || m_Stopping; });
        if (m_Blocks.empty())
            break;   // stopping, and everything queued has run
        std::function<void()> block = std::move(m_Blocks.front());
        m_Blocks.pop_front();
        m_Running = true;
        lock.unlock();
        block();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}
