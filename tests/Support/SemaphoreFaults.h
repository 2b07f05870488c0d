#pragma once
// Makes chosen kernel-semaphore calls fail, through the platform layer's fault hook: a rule
// matches an operation, optionally one semaphore and optionally only calls made off the main
// thread, and answers with an error number for a number of matching calls (-1 = every call).
// Installed for its lifetime; one at a time. The hook's state is static, so that a worker thread
// still inside the hook when the object goes away reads nothing that has gone.
#include "Platform/Linux/PosixSemaphore.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <atomic>
#include <functional>
#include <mutex>

class SemaphoreFaults
{
public:
    struct Rule
    {
        PosixSemaphoreOperation operation;
        int error;
        const PosixSemaphore* semaphore = nullptr;  // null = any semaphore
        bool offMainThreadOnly = false;
        int times = -1;                             // matching calls that fail; -1 = all
    };

    explicit SemaphoreFaults(const Rule& rule)
    {
        State& state = GetState();
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.rule = rule;
            state.onFault = nullptr;
            state.injected.store(0);
            state.seen.store(0);
            state.active = true;
        }
        SetPosixSemaphoreFaultHook(&SemaphoreFaults::Hook);
    }

    ~SemaphoreFaults()
    {
        SetPosixSemaphoreFaultHook(nullptr);
        State& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.active = false;
        state.onFault = nullptr;
    }

    SemaphoreFaults(const SemaphoreFaults&) = delete;
    SemaphoreFaults& operator=(const SemaphoreFaults&) = delete;

    // Runs before a matching call fails (on the failing thread, outside the hook's lock).
    void OnFault(std::function<void()> action)
    {
        State& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.onFault = std::move(action);
    }

    int Injected() const { return GetState().injected.load(); }
    // Calls that matched the rule so far, failed or not.
    int Seen() const { return GetState().seen.load(); }

private:
    struct State
    {
        std::mutex mutex;
        bool active = false;
        Rule rule{};
        std::function<void()> onFault;
        std::atomic<int> injected{0};
        std::atomic<int> seen{0};
    };

    static State& GetState()
    {
        static State state;
        return state;
    }

    static int Hook(PosixSemaphoreOperation operation, const PosixSemaphore* semaphore)
    {
        State& state = GetState();
        std::function<void()> action;
        int error;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            const Rule& rule = state.rule;
            if (!state.active || operation != rule.operation)
                return -1;
            if (rule.semaphore != nullptr && rule.semaphore != semaphore)
                return -1;
            if (rule.offMainThreadOnly && ThreadIdentity::IsMainThread())
                return -1;
            state.seen.fetch_add(1);
            if (rule.times == 0)
                return -1;
            if (rule.times > 0)
                --state.rule.times;
            action = state.onFault;
            error = rule.error;
        }
        if (action)
            action();
        state.injected.fetch_add(1);
        return error;
    }
};
