#pragma once
// The one clock behind every fixed sleep and every time measurement of the engine.
//
// The system clock reads CLOCK_MONOTONIC and sleeps with nanosleep. Tests install a clock of
// their own (SetClock) so that nothing they run waits on real time.

class Clock
{
public:
    virtual ~Clock() = default;

    // Seconds elapsed since this clock's start; never decreases. The system clock starts at
    // its first reading.
    virtual double GetTimeSinceStartup() = 0;

    // Suspends the calling thread for seconds + nanoseconds (0 <= nanoseconds < 1,000,000,000).
    virtual void Sleep(long seconds, long nanoseconds) = 0;
};

// The installed clock (the system clock unless a test installed another). Any thread.
Clock& GetClock();

// Installs clock (nullptr: the system clock again) and returns the clock it replaces. The clock
// must outlive its use; install it before the threads that read it start.
Clock* SetClock(Clock* clock);

// Seconds since start-up from the installed clock; no failure.
double GetTimeSinceStartup();
