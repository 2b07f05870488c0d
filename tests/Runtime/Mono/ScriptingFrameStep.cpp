/*
 * Creates a time manager and a delayed-call manager, puts each in its manager slot, and then
 * drives both through one frame per call. The constructor already runs one time update, so the
 * first RunFrame starts from a clock that has been updated once. Within a frame the order of the
 * passes is fixed, and tests of waiting code depend on it.
 */
#include "tests/Runtime/Mono/ScriptingFrameStep.h"

#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"

ScriptingFrameStep::ScriptingFrameStep()
    : m_Frames(0)
{
    m_Time = static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kTimeManagerSlot, m_Time);
    m_Calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kDelayedCallManagerSlot, m_Calls);
    m_Time->Update();
}

ScriptingFrameStep::~ScriptingFrameStep()
{
    DeleteObjectWithLabel(m_Calls);
    DeleteObjectWithLabel(m_Time);
}

void ScriptingFrameStep::RunFrame()
{
    m_Time->SetFirstFrameAfterPause();
    m_Time->Update();
    m_Calls->Update(kRunStartupFrame);
    // Runs zero, one or several times in a frame, for as long as StepFixedTime answers true.
    while (m_Time->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        m_Calls->Update(kRunFixedFrameRate);
    }
    GetBehaviourManager().Update();
    m_Calls->Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    m_Calls->Update(kRunDynamicFrameRate);
    m_Calls->Update(kEndOfFrame);
    ++m_Frames;
}
