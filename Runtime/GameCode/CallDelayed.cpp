#include "Runtime/GameCode/CallDelayed.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <iterator>

namespace
{
    double CurrentTime()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetCurTime() : 0.0;
    }

    int32_t CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetFrameCount() : 0;
    }

    struct PendingCleanup
    {
        CleanupUserDataFunction* cleanup;
        void* userData;
    };
}

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_NextIterator(m_CallObjects.end())
    , m_TimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::ScheduleCall(DelayedCallFunction* callback, Object* object, float delay, void* userData,
                                      float repeatRate, CleanupUserDataFunction* cleanup, int mode)
{
    Callback record;
    const double offset = delay == 0.0f ? -1.0 : static_cast<double>(delay);
    record.time = static_cast<float>(offset + CurrentTime());
    record.frame = (mode & kWaitForNextFrame) != 0 ? CurrentFrame() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = callback;
    record.cleanup = cleanup;
    record.objectInstanceID = object != nullptr ? object->GetInstanceID() : 0;
    record.mode = mode;
    record.timeStamp = m_TimeStamp;
    // A multiset inserts after every equal key.
    m_CallObjects.insert(record);
}

DelayedCallManager::Container::iterator DelayedCallManager::Remove(Container::iterator record)
{
    if (record == m_NextIterator)
        ++m_NextIterator;
    return m_CallObjects.erase(record);
}

// Algorithms of Update:
// - The walk stops at the first record due later than now; later records are not looked at.
// - A record is skipped (and stays as it is) when its mode has no bit of mask, when it was
//   queued during this update (its time stamp) or when its frame has not come.
// - A record whose object is gone is dropped; only its cleanup runs.
// - A one-shot call is removed before its callback runs, then its cleanup runs.
// - A repeating call is re-queued at due time + repeat rate (frame-bound ones for the next
//   frame) before its callback runs; the walk goes on from the old record's successor, so a
//   re-queued call that is still due can run again in this update.
// The next position is a member so that callbacks may cancel any record, also the next one.
void DelayedCallManager::Update(int mask)
{
    const float now = static_cast<float>(CurrentTime());
    const int32_t frame = CurrentFrame();
    ++m_TimeStamp;

    Container::iterator record = m_CallObjects.begin();
    while (record != m_CallObjects.end() && !(record->time > now))
    {
        m_NextIterator = std::next(record);
        const Callback call = *record;

        if ((call.mode & mask) == 0 || call.timeStamp == m_TimeStamp || call.frame > frame)
        {
            record = m_NextIterator;
            continue;
        }

        Object* object = Object::FindByInstanceID(call.objectInstanceID);
        if (object == nullptr)
        {
            Remove(record);
            if (call.cleanup != nullptr && call.userData != nullptr)
                call.cleanup(call.userData);
        }
        else if (!call.repeat)
        {
            Remove(record);
            call.call(object, call.userData);
            if (call.cleanup != nullptr && call.userData != nullptr)
                call.cleanup(call.userData);
        }
        else
        {
            Callback next = call;
            next.time = call.time + call.repeatRate;
            if ((call.mode & kWaitForNextFrame) != 0)
                next.frame = frame + 1;
            m_CallObjects.insert(next);
            Remove(record);
            call.call(object, call.userData);
        }
        record = m_NextIterator;
    }
    m_NextIterator = m_CallObjects.end();
}

template<class Predicate>
void DelayedCallManager::CancelMatching(int32_t instanceID, Predicate shouldCancel)
{
    // Cleanups run after the walk: one may cancel or queue calls itself.
    dynamic_array<PendingCleanup> cleanups;
    Container::iterator record = m_CallObjects.begin();
    while (record != m_CallObjects.end())
    {
        if (record->objectInstanceID != instanceID || !shouldCancel(*record))
        {
            ++record;
            continue;
        }
        const PendingCleanup cleanup = { record->cleanup, record->userData };
        record = Remove(record);
        if (cleanup.cleanup != nullptr && cleanup.userData != nullptr)
            cleanups.push_back(cleanup);
    }
    for (const PendingCleanup& cleanup : cleanups)
        cleanup.cleanup(cleanup.userData);
}

void DelayedCallManager::CancelAllCalls(Object* object)
{
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    CancelMatching(instanceID, [](const Callback&) { return true; });
}

void DelayedCallManager::CancelCallsMatchingEither(Object* object, DelayedCallFunction* a, DelayedCallFunction* b)
{
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    CancelMatching(instanceID, [a, b](const Callback& call) { return call.call == a || call.call == b; });
}

void DelayedCallManager::CancelCalls(Object* object, DelayedCallFunction* callback, ShouldCancelCallFunction* match,
                                     void* matchData)
{
    const int32_t instanceID = object != nullptr ? object->GetInstanceID() : 0;
    CancelMatching(instanceID, [callback, match, matchData](const Callback& call) {
        return call.call == callback && (match == nullptr || match(call.userData, matchData));
    });
}

void DelayedCallManager::ClearAll()
{
    // Taken out first: a cleanup that queues or cancels calls meets an empty queue.
    Container calls;
    calls.swap(m_CallObjects);
    m_NextIterator = m_CallObjects.end();
    for (const Callback& call : calls)
        if (call.cleanup != nullptr && call.userData != nullptr)
            call.cleanup(call.userData);
}

void DelayedCallManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "DelayedCallManager", sizeof(DelayedCallManager),
                              &ProduceObject<DelayedCallManager>, false);
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetGameManager(kDelayedCallManagerSlot));
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(FindGameManager(kDelayedCallManagerSlot));
}
