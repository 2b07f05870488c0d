#pragma once
// The game service's answers wait here for the main thread: any thread queues a callback, the
// player loop runs them once per frame.
#include <cstddef>
#include <functional>

namespace GameCenter
{
    // Thread-safe; the callback runs in the next ExecuteQueuedCallback.
    void QueueCallback(std::function<void()> callback);
    // Runs, on the calling (main) thread, every callback queued before the call, oldest first;
    // callbacks queued while they run wait for the next call.
    void ExecuteQueuedCallback();
    size_t QueuedCallbackCount();
    // Drops what is queued, unrun.
    void ClearQueuedCallbacks();
}
