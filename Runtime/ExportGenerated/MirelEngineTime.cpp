// Internal calls of MirelEngine.Time.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Input/TimeManager.h"

namespace
{
// The time manager's active record: frame time, or the fixed time while fixed steps run.
float Time_Get_Custom_PropTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}
}

MIREL_INTERNAL_CALL(Time, get_time, Time_Get_Custom_PropTime)
MIREL_INTERNAL_CALL(Time, get_realtimeSinceStartup, Time_Get_Custom_PropRealtimeSinceStartup)
