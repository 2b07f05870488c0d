#pragma once
// Stand-in for libdispatch's serial queues: a named queue runs the blocks given to it one after
// another, in order, on a thread of its own (named after the queue). Blocks may be added from any
// thread; destroying the queue runs what is already queued and then ends its thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class DispatchQueue
{
public:
    explicit DispatchQueue(const char* label);
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& GetLabel() const { return m_Label; }
    // Queues the block (dispatch_async). Any thread.
    void Async(std::function<void()> block);
    // Returns once every block queued before the call has run (a block on this queue must not
    // call it).
    void Drain();
    // The label of the queue whose thread is calling, "" on any other thread.
    static const std::string& CurrentLabel();

private:
    void Run();

    std::string m_Label;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::function<void()>> m_Blocks;
    bool m_Running = false;   // a block is running
    bool m_Stopping = false;
    std::thread m_Thread;
};
