#pragma once
// An animation event: the script method to call when a playing clip passes a time. Clips keep
// their events ordered by time.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

#include <string>

struct AnimationEvent
{
    float time = 0.0f;               // seconds from the clip start
    std::string functionName;        // the script method
    std::string data;                // argument for string parameters
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;            // argument for int and enum parameters
    int messageOptions = 0;          // stored and copied, not read when firing
    void* stateSender = nullptr;     // the firing animation state while its methods run; not stored

    // "time", "functionName", "data", "objectReferenceParameter" ("PPtr<Object>"),
    // "floatParameter", "intParameter", "messageOptions".
    DECLARE_SERIALIZE(AnimationEvent)
};

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}
