#pragma once
// The GameCenter callback queue: entries (managed method name, int argument) that the player loop
// delivers at most one per pass, oldest first, on the main thread; and the answers the game
// service completes on its own threads, handed to the main thread as native copies and run at
// the start of the next pass, before that pass's entry, in arrival order. Both sit under one
// recursive mutex, held while they run: what they queue in turn waits for a later pass, and a
// service thread queueing meanwhile waits for the pass to end. Only the main thread calls
// managed code.
#include <cstddef>
#include <functional>

namespace GameCenter
{
    // The argument of an entry whose method takes none.
    const int kNoArgument = -1000;

    // Calls the managed method `name` with `argument` (none for kNoArgument); main thread. The
    // bridge to the scripts installs it; without one entries are dropped as they come due.
    using EntryInvoker = void (*)(const char* name, int argument);
    void SetEntryInvoker(EntryInvoker invoker);

    // Any thread. `name` must stay valid until delivered (a string constant).
    void QueueCallback(const char* name, int argument = kNoArgument);
    // Runs `work` now on the main thread; from another thread it is queued for the start of the
    // next pass.
    void RunOnMainThread(std::function<void()> work);
    // Once per pass of the player loop, on the main thread: every main-thread handover queued
    // before the call, then the oldest entry, if any.
    void ExecuteQueuedCallback();

    size_t QueuedCallbackCount();
    size_t PendingHandoverCount();
    // Drops entries and handovers, unrun.
    void ClearQueuedCallbacks();
}
