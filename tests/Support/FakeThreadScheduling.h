/*
 * An instance puts itself in place of the current scheduling layer and puts that one back when it
 * dies, so nested instances must end in reverse order. A successful set goes both into the change
 * list and into the priority map that later gets read. One mutex guards these and the failure
 * switches, so a test can inspect them while other threads change priorities.
 */
#pragma once
// Test double of the thread scheduling layer: one policy with a real priority range (by default
// 15 to 47, threads created at 31), per-thread priorities kept in a map, every change recorded,
// and switches that make the get or set call fail. Installed for its lifetime.
#include "Platform/Linux/NativeThread.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

class FakeThreadScheduling final : public ThreadScheduling
{
public:
    static constexpr int kPolicy = 7;

    struct Change
    {
        NativeThreadHandle thread;
        int policy;
        int priority;
    };

    FakeThreadScheduling(int minimum = 15, int creationPriority = 31, int maximum = 47)
        : m_Minimum(minimum), m_CreationPriority(creationPriority), m_Maximum(maximum), m_Previous(SetThreadScheduling(this))
    {
    }
    ~FakeThreadScheduling() override { SetThreadScheduling(m_Previous); }
    FakeThreadScheduling(const FakeThreadScheduling&) = delete;
    FakeThreadScheduling& operator=(const FakeThreadScheduling&) = delete;

    // Returns the error number itself, as the pthread calls do, and leaves both outputs untouched
    // on failure.
    int GetSchedParam(NativeThreadHandle thread, int* policy, int* priority) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_FailGet)
            return ESRCH;
        *policy = kPolicy;
        // A thread whose priority was never set reports the creation priority: 31 by default, then
        // 20 once a set to 20 has succeeded.
        auto it = m_Priorities.find(thread);
        *priority = it != m_Priorities.end() ? it->second : m_CreationPriority;
        return 0;
    }

    // A refused call leaves no record. Policy and range are not checked, so a bad value shows up
    // in Changes(); a later get still reports kPolicy.
    int SetSchedParam(NativeThreadHandle thread, int policy, int priority) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_FailSet)
            return EPERM;
        m_Changes.push_back({thread, policy, priority});
        m_Priorities[thread] = priority;
        return 0;
    }

    // A policy other than kPolicy gets -1, the value with which the POSIX range calls report an
    // error.
    int GetPriorityMin(int policy) override { return policy == kPolicy ? m_Minimum : -1; }
    int GetPriorityMax(int policy) override { return policy == kPolicy ? m_Maximum : -1; }

    std::vector<Change> Changes() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Changes;
    }

    // Forgets the history but keeps the priorities, so later gets still see the values set before.
    void ClearChanges()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Changes.clear();
    }

    void SetFailures(bool failGet, bool failSet)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_FailGet = failGet;
        m_FailSet = failSet;
    }

private:
    const int m_Minimum;
    const int m_CreationPriority;
    const int m_Maximum;
    ThreadScheduling* m_Previous;
    mutable std::mutex m_Mutex;
    std::map<NativeThreadHandle, int> m_Priorities;
    std::vector<Change> m_Changes;
    bool m_FailGet = false;
    bool m_FailSet = false;
};
