#pragma once
// Makes chosen kernel-semaphore calls fail, through the platform layer's fault hook: a rule
// matches an operation, optionally one semaphore and optionally only calls made off the main
// thread, and answers with an error number for a number of matching calls (-1 = every call).
// Installed for its lifetime; one at a time.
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

    explicit SemaphoreFaults(const Rule& rule) : m_Rule(rule)
    {
        s_Active.store(this, std::memory_order_release);
        SetPosixSemaphoreFaultHook(&SemaphoreFaults::Hook);
    }

    ~SemaphoreFaults()
    {
        SetPosixSemaphoreFaultHook(nullptr);
        s_Active.store(nullptr, std::memory_order_release);
    }

    SemaphoreFaults(const SemaphoreFaults&) = delete;
    SemaphoreFaults& operator=(const SemaphoreFaults&) = delete;

    // Runs before a matching call fails (on the failing thread).
    void OnFault(std::function<void()> action)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_OnFault = std::move(action);
    }

    int Injected() const { return m_Injected.load(std::memory_order_acquire); }
    // Calls of the rule's operation seen so far, failed or not.
    int Seen() const { return m_Seen.load(std::memory_order_acquire); }

private:
    static int Hook(PosixSemaphoreOperation operation, const PosixSemaphore* semaphore)
    {
        SemaphoreFaults* self = s_Active.load(std::memory_order_acquire);
        if (self == nullptr || operation != self->m_Rule.operation)
            return -1;
        if (self->m_Rule.semaphore != nullptr && self->m_Rule.semaphore != semaphore)
            return -1;
        if (self->m_Rule.offMainThreadOnly && ThreadIdentity::IsMainThread())
            return -1;
        self->m_Seen.fetch_add(1, std::memory_order_acq_rel);

        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            if (self->m_Rule.times == 0)
                return -1;
            if (self->m_Rule.times > 0)
                --self->m_Rule.times;
            action = self->m_OnFault;
        }
        if (action)
            action();
        self->m_Injected.fetch_add(1, std::memory_order_acq_rel);
        return self->m_Rule.error;
    }

    static inline std::atomic<SemaphoreFaults*> s_Active{nullptr};

    Rule m_Rule;
    std::mutex m_Mutex;
    std::function<void()> m_OnFault;
    std::atomic<int> m_Injected{0};
    std::atomic<int> m_Seen{0};
};
