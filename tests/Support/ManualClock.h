#pragma once
// Test double of the engine clock: time moves only when a test advances it or something sleeps,
// and every sleep is recorded instead of waited for. Installed for its lifetime.
#include "Platform/Linux/Clock.h"

#include <mutex>
#include <vector>

class ManualClock final : public Clock
{
public:
    struct SleepRequest
    {
        long seconds;
        long nanoseconds;
    };

    // start: the first reading (a test that takes over from the running clock starts at its
    // reading, so that time never goes back).
    explicit ManualClock(double start = 0.0) : m_Previous(SetClock(this)), m_Now(start) {}
    ~ManualClock() override { SetClock(m_Previous); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    double GetTimeSinceStartup() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Now;
    }

    void Sleep(long seconds, long nanoseconds) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Sleeps.push_back({seconds, nanoseconds});
        m_Now += static_cast<double>(seconds) + static_cast<double>(nanoseconds) * 1e-9;
    }

    void Advance(double seconds)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Now += seconds;
    }

    std::vector<SleepRequest> Sleeps() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Sleeps;
    }

private:
    Clock* m_Previous;
    mutable std::mutex m_Mutex;
    double m_Now;
    std::vector<SleepRequest> m_Sleeps;
};
