// Internal calls of MirelEngine.Time.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// The time manager of the manager table, read straight from its slot (scripts read the time
// often); null before the global managers are loaded.
const TimeManager* CurrentTimeManager()
{
    return static_cast<const TimeManager*>(GetGameManagerTable().managers[kTimeManagerSlot]);
}

// The time manager's active record: frame time, or the fixed time while fixed steps run.
float Time_Get_Custom_PropTime()
{
    const TimeManager* time = CurrentTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* time = CurrentTimeManager();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}
}

MIREL_INTERNAL_CALL(Time, get_time, Time_Get_Custom_PropTime)
MIREL_INTERNAL_CALL(Time, get_realtimeSinceStartup, Time_Get_Custom_PropRealtimeSinceStartup)
