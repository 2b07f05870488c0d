#include "Platform/GameKit/GameCenterCallbackQueue.h"

#include <mutex>
#include <utility>
#include <vector>

namespace
{
std::mutex s_Lock;
std::vector<std::function<void()>> s_Queued;
}

namespace GameCenter
{
void QueueCallback(std::function<void()> callback)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Queued.push_back(std::move(callback));
}

void ExecuteQueuedCallback()
{
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        due.swap(s_Queued);
    }
    for (std::function<void()>& callback : due)
        callback();
}

size_t QueuedCallbackCount()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return s_Queued.size();
}

void ClearQueuedCallbacks()
{
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(s_Lock);
    dropped.swap(s_Queued);
}
}
