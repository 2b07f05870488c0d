#include "tests/Game/GameTestNatives.h"

#include "Platform/Security/SecureStore.h"
#include "Runtime/Audio/StandIn/AudioSource.h"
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
    // The game's credential store, as the player registers it.
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreSave", reinterpret_cast<void*>(&_secureStoreSave));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreLoad", reinterpret_cast<void*>(&_secureStoreLoad));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreRemove", reinterpret_cast<void*>(&_secureStoreRemove));
}
