#include "Platform/Linux/Clock.h"

#include <atomic>
#include <cerrno>
#include <time.h>

namespace
{
    double MonotonicSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    class SystemClock final : public Clock
    {
    public:
        double GetTimeSinceStartup() override
        {
            // The first reading is the start; a function-local static is initialised once,
            // also when several threads read the clock first at the same time.
            static const double start = MonotonicSeconds();
            const double elapsed = MonotonicSeconds() - start;
            return elapsed > 0.0 ? elapsed : 0.0;
        }

        void Sleep(long seconds, long nanoseconds) override
        {
            timespec request{seconds, nanoseconds};
            timespec remaining{};
            // A signal handler interrupting the sleep must not shorten it.
            while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
                request = remaining;
        }
    };

    SystemClock g_SystemClock;
    std::atomic<Clock*> g_Clock{nullptr};
}

Clock& GetClock()
{
    Clock* clock = g_Clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : g_SystemClock;
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = g_Clock.exchange(clock, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &g_SystemClock;
}

double GetTimeSinceStartup()
{
    return GetClock().GetTimeSinceStartup();
}
