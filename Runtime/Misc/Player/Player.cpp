/*
 * Brings the engine up in two stages, holds the pause and frame-rate state, and takes the engine
 * down again. The stage without graphics has to succeed first: it creates the persistent manager
 * and sets the current directory, and both stages then name "mainData" relative to it. The pause
 * state is shared by SetPlayerPause, which announces changes to game objects, and PlayerShutdown,
 * which writes it directly. PlayerShutdown runs PlayerCleanup before it destroys anything, so a
 * cancelled quit leaves the player able to go on.
 */
#include "Runtime/Misc/Player/Player.h"

#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/Player/GfxResources.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
    // Blocks each file on disk keeps cached.
    constexpr int kMaxCachedBlocksPerFile = 2;

    int s_PauseState = kPlayerRunning;
    int s_TargetFrameRate = -1;
    void (*s_TargetFrameRateListener)(int) = nullptr;
    void (*s_ScriptingRuntimeShutdown)() = nullptr;

    // Tells the screen that the pointer and the focus left the application.
    void LoseScreenFocus()
    {
        if (ScreenManager* screen = GetScreenManager())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetIsFocused(false);
        }
    }
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationPath)
{
    // Checked before anything is created, so a wrong data folder fails with no engine state to
    // undo.
    if (!FileExists(JoinPath(dataFolder, "mainData")))
    {
        LogPrintf("No mainData file was found, quitting player!\n");
        return false;
    }

    // Not deleted on the failure paths below; PlayerShutdown deletes the persistent manager as its
    // last step.
    PersistentManager* persistentManager = new PathNamePersistentManager(0, kMaxCachedBlocksPerFile);
    SetCurrentDirectory(dataFolder);
    // The remap gives an absolute location outside the data folder, and has to be in place before
    // the built-in resources are looked up below.
    persistentManager->SetPathRemap(kBuiltinResourcesPath, JoinPath(applicationPath, "Data/mirel default resources"));

    if (!InitializeEngine())
    {
        LogPrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    PlayerPrefs::OpenStorage();
    const std::string error = PreloadGlobalManagers("mainData");
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // Every frame draws with the built-in resources (the GUI shaders, the default font and
    // skin): without a readable file of them the player shows nothing, so it does not start.
    if (persistentManager->GetSerializedFileForPath(kBuiltinResourcesPath) == nullptr)
    {
        LogPrintf("The built-in resources file '%s' could not be read: %s; quitting player!\n",
                  persistentManager->RemapPath(kBuiltinResourcesPath).c_str(),
                  persistentManager->GetFileOpenFailure(kBuiltinResourcesPath).c_str());
        return false;
    }
    PreloadAudioManager("mainData");
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        LogPrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string error = PlayerLoadGlobalManagers("mainData");
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    CreateIdentityTransformForRenderers();
    return true;
}

// Going from 0 to 1 pauses audio but sends no message; 1 to 2 sends true; 2 to 1 is ignored; and a
// return to 0 from either state sends false.
void SetPlayerPause(int state)
{
    if (state == s_PauseState || (s_PauseState == kPlayerPausedInBackground && state == kPlayerPaused))
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;

    if (AudioManager* audio = GetAudioManagerPtr())
        audio->SetPause(state != kPlayerRunning);
    // Set on pausing as well as on resuming, since both pass through here.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFirstFrameAfterPause();

    if (state == kPlayerPaused)
    {
        s_PauseState = state;
        return;
    }
    if (state == kPlayerPausedInBackground)
        LoseScreenFocus();

    // Stored before the message goes out, so a handler that calls GetPlayerPause reads the new
    // state.
    s_PauseState = state;
    MessageData data;
    data.SetBool(state == kPlayerPausedInBackground);
    SendMessageToEveryone(kOnApplicationPause, data);
}

int GetPlayerPause()
{
    return s_PauseState;
}

bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetRunInBackground();
}

void SetRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->GetRunInBackground() == runInBackground)
        return;
    settings->SetRunInBackground(runInBackground);
    // Does nothing when the player is running already, because SetPlayerPause ignores an unchanged
    // state. Turning the setting off does not pause anything.
    if (runInBackground)
        SetPlayerPause(kPlayerRunning);
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int frameRate)
{
    s_TargetFrameRate = frameRate;
    // The listener hears every call, even one that repeats the current rate, but is not told the
    // stored rate when it is installed.
    if (s_TargetFrameRateListener != nullptr)
        s_TargetFrameRateListener(frameRate);
}

void SetTargetFrameRateListener(void (*listener)(int frameRate))
{
    s_TargetFrameRateListener = listener;
}

void PlayerWaitSleep()
{
    Thread::Sleep(0.02);
}

bool PlayerCleanup(bool forceQuit)
{
    // Without player settings there is nobody to ask and the steps below are skipped; the caller
    // may carry on with the shutdown.
    if (GetPlayerSettingsPtr() == nullptr)
        return true;

    InputManager* input = GetInputManagerPtr();
    // The quit request is registered before the message and read back after it, which gives the
    // message's handlers their chance to cancel. Without an input manager a quit cannot be
    // cancelled.
    if (input != nullptr)
        input->QuitApplication();
    SendMessageToEveryone(kOnApplicationQuit, MessageData());
    if (!forceQuit && input != nullptr && !input->ShouldQuit())
        return false;

    ReleaseAllGfxResources();
    if (NetworkManager* network = GetNetworkManagerPtr())
        network->Shutdown();
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
        masterServer->Shutdown();

    if (ScreenManager* screen = GetScreenManager())
    {
        // Hands the pointer back to the system: out of the window, unfocused, visible and
        // unlocked.
        LoseScreenFocus();
        screen->SetShowCursor(true);
        screen->SetLockCursor(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerShutdown(bool cleanupEverything, bool forceQuit)
{
    // Written directly, so handlers of the quit message see state 2 without getting a pause
    // message first.
    s_PauseState = kPlayerPausedInBackground;
    if (!PlayerCleanup(forceQuit))
    {
        // A cancelled quit ends in the running state, whatever the state was before the call.
        s_PauseState = kPlayerRunning;
        return false;
    }

    DestroyPreloadManager();
    PlayerPrefs::Sync();
    if (cleanupEverything)
    {
        // The engine goes before the managed runtime, and the persistent manager outlives both.
        ShutdownEngine();
        if (s_ScriptingRuntimeShutdown != nullptr)
            s_ScriptingRuntimeShutdown();
    }
    iPhoneInput::Shutdown();
    delete GetPersistentManager();
    return true;
}

void SetScriptingRuntimeShutdown(void (*shutdown)())
{
    s_ScriptingRuntimeShutdown = shutdown;
}
