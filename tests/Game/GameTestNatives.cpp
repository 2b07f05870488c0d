#include "tests/Game/GameTestNatives.h"

#include "Platform/Security/SecureStore.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int _testAudioSourceOneShots(int instanceID)
{
    AudioSource* source = dynamic_cast<AudioSource*>(InstanceIDToObject(instanceID));
    return source != nullptr ? static_cast<int>(source->GetOneShots().size()) : -1;
}

namespace
{
    // The credential store of the tests' runtime: a file in a folder of the process's own, never
    // the user's library folder; removed at exit.
    void UseTemporaryCredentialStore()
    {
        if (!SecureStore::GetStorageFile().empty() && SecureStore::GetStorageFile().rfind("/tmp/", 0) == 0)
            return;
        static std::string folder;
        char pattern[] = "/tmp/mirel-game-tests-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        SecureStore::SetStorageFile(folder + "/Credentials");
        std::atexit([] {
            std::remove((folder + "/Credentials").c_str());
            ::rmdir(folder.c_str());
        });
    }
}

void RegisterGameTestNatives()
{
    UseTemporaryCredentialStore();
    MonoRuntimeAdapter::RegisterNativeSymbol("_testAudioSourceOneShots", reinterpret_cast<void*>(&_testAudioSourceOneShots));
    // The game's credential store, as the player registers it.
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreSave", reinterpret_cast<void*>(&_secureStoreSave));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreLoad", reinterpret_cast<void*>(&_secureStoreLoad));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreRemove", reinterpret_cast<void*>(&_secureStoreRemove));
}
