#pragma once
// CrowdProfiler: the profiling context the navigation runtime hands to each crowd update. The
// Detour crowd of this player takes no context, so the record stays on the runtime's side: two
// switches, both on from creation, five timing hooks that record nothing, and an accumulated
// time that is always unknown (-1). Main thread only.
class CrowdProfiler
{
public:
    CrowdProfiler() = default;
    virtual ~CrowdProfiler() = default;

    virtual void DoResetLog() {}
    virtual void DoLog(int category, const char* message, int length) {}
    virtual void DoResetTimers() {}
    virtual void DoStartTimer(int label) {}
    virtual void DoStopTimer(int label) {}
    // Microseconds spent under the label; -1: not measured.
    virtual int DoGetAccumulatedTime(int label) const { return -1; }

    bool IsLogEnabled() const { return m_LogEnabled; }
    bool IsTimerEnabled() const { return m_TimerEnabled; }

private:
    bool m_LogEnabled = true;
    bool m_TimerEnabled = true;
};
