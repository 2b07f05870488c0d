#include "tests/Game/GameTestNatives.h"

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"

extern "C" int _testAudioSourceOneShots(int instanceID)
{
    AudioSource* source = dynamic_cast<AudioSource*>(InstanceIDToObject(instanceID));
    return source != nullptr ? static_cast<int>(source->GetOneShots().size()) : -1;
}

void RegisterGameTestNatives()
{
    MonoRuntimeAdapter::RegisterNativeSymbol("_testAudioSourceOneShots", reinterpret_cast<void*>(&_testAudioSourceOneShots));
}
