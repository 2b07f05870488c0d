/*
 * Two queues feed the main thread: handovers hold native closures, entries hold a managed method
 * name with its argument. RunOnMainThread fills the first when called elsewhere, QueueCallback
 * fills the second, and ExecuteQueuedCallback empties the handovers and then passes one entry to
 * the installed invoker.
 */
#include "Platform/GameKit/GameCenterCallbackQueue.h"

#include "Runtime/Threads/ThreadIdentity.h"

#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace
{
struct Entry
{
    const char* name;
    int argument;
};

// Recursive because handovers and the invoker run with it held and may queue more from the same
// thread.
std::recursive_mutex s_Lock;
std::deque<Entry> s_Entries;
std::vector<std::function<void()>> s_Handovers;
GameCenter::EntryInvoker s_Invoker = nullptr;
}

namespace GameCenter
{
void SetEntryInvoker(EntryInvoker invoker)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    s_Invoker = invoker;
}

void QueueCallback(const char* name, int argument)
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    s_Entries.push_back(Entry{name, argument});
}

void RunOnMainThread(std::function<void()> work)
{
    if (ThreadIdentity::IsMainThread())
    {
        work();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    s_Handovers.push_back(std::move(work));
}

void ExecuteQueuedCallback()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    // Handovers queued while these run (from the main thread they run at once) wait for the
    // next pass.
    std::vector<std::function<void()>> due;
    due.swap(s_Handovers);
    for (std::function<void()>& work : due)
        work();
    // Tested after the handovers, so an entry they queue into an empty queue goes out in this
    // pass.
    if (s_Entries.empty())
        return;
    // Copied and removed before the call, so the invoked method may queue or clear entries.
    const Entry entry = s_Entries.front();
    s_Entries.pop_front();
    if (entry.name != nullptr && s_Invoker != nullptr)
        s_Invoker(entry.name, entry.argument);
}

size_t QueuedCallbackCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    return s_Entries.size();
}

size_t PendingHandoverCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    return s_Handovers.size();
}

void ClearQueuedCallbacks()
{
    // Declared before the lock so that the dropped closures are destroyed after it is released.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::recursive_mutex> lock(s_Lock);
    dropped.swap(s_Handovers);
    s_Entries.clear();
}
}
