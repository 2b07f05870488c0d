// Internal calls of MirelEngine.Application: quitting, levels and their loading, versions,
// folders, frame rate, screenshots, the log callback and the user's permissions. All static and
// on the main thread, except the log forwarder, which may run on any thread that logs.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ApplicationBindings.h"
#include "Runtime/ExportGenerated/ApplicationBindingsTestHooks.h"
#include "Runtime/ExportGenerated/AsyncOperationBindings.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "PlatformDependent/iPhonePlayer/DeviceInformation.h"
#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/GameObjectUtility/UserAuthorizationManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <string>

namespace
{
// The engine version scripts see, and the one assumed for data whose build settings name none.
const char kMirelVersion[] = "4.0.0r7";
// GetBuildMirelVersion sends this through VersionStringToNumber, so it must keep a form that
// function can read.
const char kDefaultBuildVersion[] = "1.6.0";
// The device family's value in the managed platform enumeration.
const int kPlatformIPhonePlayer = 8;
// What Application.platform answers (tests may set another value).
int s_ReportedPlatform = kPlatformIPhonePlayer;

// Both do nothing before the input manager is loaded.
void Application_CUSTOM_Quit()
{
    // A request made without an input manager is dropped, not remembered for later.
    if (InputManager* input = GetInputManagerPtr())
        input->QuitApplication();
}

void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->CancelQuitApplication();
}

int Application_Get_Custom_PropLoadedLevel()
{
    return GetLoadedLevelIndex();
}

// A new managed string is made on each read.
MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    return ScriptingStringNewFromStdString(GetLoadedLevelName());
}

// Finds the level's files first and only then starts the load; the script receives an object that
// stands for the running operation.
MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* levelName, int index, MonoBoolean additive, MonoBoolean mustCompleteNextFrame)
{
    std::string levelPath;
    std::string sharedAssetsPath;
    int resolvedIndex = -1;
    // Fills the two paths and the index that the load needs. On failure the script gets null, not
    // an exception, and no operation has been started.
    if (!ResolveLevelFiles(ScriptingStringToStdString(levelName), index, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
    // Any non-zero byte selects the additive load.
    const LevelLoadMode mode = additive ? kLevelLoadAdditive : kLevelLoadSingle;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, resolvedIndex, mode, mustCompleteNextFrame != 0);
    return CreateScriptingAsyncOperation(operation);
}

MonoBoolean Application_Get_Custom_PropIsLoadingLevel()
{
    return IsLoadingLevel() ? 1 : 0;
}

// This count is also the upper bound in the two checks by index below.
int Application_Get_Custom_PropLevelCount()
{
    return GetLevelCount();
}

// The name is ignored, so even an unknown level reports 1. The variant by index does check its
// argument.
float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

// The answer is either 1 or 0, with nothing in between: with three levels, 0 to 2 give 1, while -1
// and 3 give 0.
float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < GetLevelCount() ? 1.0f : 0.0f;
}

// Fixed at zero; the progress calls above do not derive their answers from it.
int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

// A name counts when either source knows it: the build's own level list or the streamed levels
// already loaded.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = ScriptingStringToStdString(levelName);
    const BuildSettings* settings = GetBuildSettingsPtr();
    // -1 is the lookup's answer for an unknown name. Missing settings are not a failure here; the
    // test falls through to the streamed levels.
    if (settings != nullptr && settings->GetLevelIndexByName(name) != -1)
        return 1;
    return IsStreamedLevelLoaded(name) ? 1 : 0;
}

// The same range test as GetStreamProgressForLevel, so the two agree for every index. Streamed
// levels, which the variant by name also accepts, play no part here.
MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    return levelIndex >= 0 && levelIndex < GetLevelCount() ? 1 : 0;
}

MonoBoolean Application_Get_Custom_PropIsPlaying()
{
    return IsWorldRunning() ? 1 : 0;
}

// A constant that does not look at s_ReportedPlatform, so a test that changes the platform leaves
// this answer and isWebPlayer as they are.
MonoBoolean Application_Get_Custom_PropIsEditor()
{
    return 0;
}

MonoBoolean Application_Get_Custom_PropIsWebPlayer()
{
    return 0;
}

// Read from a variable and not from the constant, so that SetReportedPlatformForTests can change
// the answer.
int Application_Get_Custom_PropPlatform()
{
    return s_ReportedPlatform;
}

// The request is handed over and nothing comes back, so the script learns nothing here about
// whether or when the image is written. superSize is passed on unchecked.
void Application_CUSTOM_CaptureScreenshot(MonoString* fileName, int superSize)
{
    QueueScreenshot(ScriptingStringToStdString(fileName), superSize);
}

MonoBoolean Application_Get_Custom_PropRunInBackground()
{
    return GetRunInBackground() ? 1 : 0;
}

// The byte is turned into a bool before the comparison; otherwise a value of 2 would look
// different from a stored true. The engine is called only for a real change, so setting the
// current value again has no effect.
void Application_Set_Custom_PropRunInBackground(MonoBoolean value)
{
    const bool run = value != 0;
    if (run != GetRunInBackground())
        SetRunInBackground(run);
}

// A null or destroyed object is ignored without an exception.
void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    // This conversion yields null where the OrRaise helpers would throw, and the test turns that
    // null into a quiet return.
    if (Object* object = ScriptingWrapperTo<Object>(target))
        DontDestroyOnLoad(object);
}

// This and the three folder properties below build a new managed string on each read, so a script
// that needs a path often does better to keep it.
MonoString* Application_Get_Custom_PropDataPath()
{
    return ScriptingStringNewFromStdString(GetDataFolder());
}

MonoString* Application_Get_Custom_PropStreamingAssetsPath()
{
    return ScriptingStringNewFromStdString(GetStreamingAssetsFolder());
}

MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    return ScriptingStringNewFromStdString(GetPersistentDataFolder());
}

MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    return ScriptingStringNewFromStdString(GetTemporaryCacheFolder());
}

// Without player settings the script gets an empty string and not null, so it can use the result
// without a check. absoluteURL follows the same rule.
MonoString* Application_Get_Custom_PropSrcValue()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return ScriptingStringNewFromStdString(settings != nullptr ? settings->GetSrcValue() : std::string());
}

MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return ScriptingStringNewFromStdString(settings != nullptr ? settings->GetAbsoluteURL() : std::string());
}

// There is no hosting page: the call is only logged.
void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    LogString("External Call: " + ScriptingStringToStdString(script));
}

// The version compiled into the player. The version named by the build's data is a different value
// and comes from GetBuildMirelVersion.
MonoString* Application_Get_Custom_PropMirelVersion()
{
    return ScriptingStringNew(kMirelVersion);
}

// Answers with a number, so that scripts can compare versions without parsing text.
int Application_CUSTOM_GetBuildMirelVersion()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Missing settings and settings with an empty version are treated alike: both give the number
    // of "1.6.0". Otherwise the number held by the settings is returned without converting the
    // text again.
    if (settings == nullptr || settings->GetVersion().empty())
        return static_cast<int>(VersionStringToNumber(kDefaultBuildVersion));
    return settings->GetVersionNumber();
}

// Uses the same conversion as the default in GetBuildMirelVersion, which keeps the two results
// comparable. The temporary string lives until the end of the full expression, so the pointer from
// c_str() stays valid during the call.
int Application_CUSTOM_GetNumericMirelVersion(MonoString* version)
{
    return static_cast<int>(VersionStringToNumber(ScriptingStringToStdString(version).c_str()));
}

MonoBoolean Application_Get_Custom_PropWebSecurityEnabled()
{
    return 0;
}

// An empty string and not null, in step with webSecurityEnabled, which is fixed at 0.
MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return ScriptingStringNew("");
}

void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(ScriptingStringToStdString(url));
}

// A script's explicit request to end the process: modes 0 and 2 abort at once (no exit
// handlers), mode 1 logs a fatal error and returns, other modes do nothing.
void Application_CUSTOM_CommitSuicide(int mode)
{
    // abort does not return, so the test below is only reached for other modes.
    if (mode == 0 || mode == 2)
        std::abort();
    // The file and line logged are those of this binding, not of the script that made the call.
    if (mode == 1)
        LogMessage("Intentionally caused fatal error", 0, __FILE__, __LINE__, kLogModeAllocatorError, 0, 0);
}

int Application_Get_Custom_PropTargetFrameRate()
{
    return GetTargetFrameRate();
}

// Passed on unchecked, so zero and negative values reach the engine as they are.
void Application_Set_Custom_PropTargetFrameRate(int framesPerSecond)
{
    SetTargetFrameRate(framesPerSecond);
}

int Application_Get_Custom_PropSystemLanguage()
{
    return SystemInfo::GetSystemLanguage();
}

// Clearing is done by registering a null callback, after which ForwardLogToScripts is no longer
// called. The threaded flag is passed along in both cases; the forwarder finds out for itself
// which thread it is on.
void Application_CUSTOM_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
{
    SetLogCallback(defined ? &ForwardLogToScripts : nullptr, threaded != 0);
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    return GetPreloadManager().GetPriority();
}

// The priority belongs to the preload manager, so it is a single setting and not one for each
// load.
void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetPriority(priority);
}

int Application_Get_Custom_PropInternetReachability()
{
    return GetInternetReachability();
}

// The cast keeps the bits of the mode: -1 becomes 4294967295. As in LoadLevelAsync, the script
// gets an object wrapping the operation.
MonoObject* Application_CUSTOM_RequestUserAuthorization(int mode)
{
    return CreateScriptingAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(static_cast<uint32_t>(mode)));
}

MonoBoolean Application_CUSTOM_HasUserAuthorization(int mode)
{
    return GetUserAuthorizationManager().HasUserAuthorization(static_cast<uint32_t>(mode)) ? 1 : 0;
}

// remember has no effect on this platform.
void Application_CUSTOM_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0);
}

// Casts back to the signed type that scripts use, the reverse of the cast in
// RequestUserAuthorization, so a mode keeps its value both ways.
int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return static_cast<int>(GetUserAuthorizationManager().GetRequestedModes());
}
}

// Carries one engine log line to the managed log callback. It gives up silently at each missing
// requirement, because reporting a problem from here would mean logging from inside the log
// callback.
void ForwardLogToScripts(const char* message, const char* stackTrace, LogType type)
{
    // Lines can be logged while the scripting runtime is not up; no managed string may be made
    // then, so this test comes first.
    if (!IsScriptingRuntimeInitialized())
        return;
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().applicationCallLogCallback : nullptr;
    if (method == nullptr)
        return;
    // A thread other than the main one is attached for the call (and only when a slot is free).
    const bool attach = !ThreadIdentity::IsMainThread();
    // 0 means the thread could not be attached, and the line is then not forwarded. Attaching has
    // to precede the strings below, since they are allocated on the managed heap and an unattached
    // thread must not do that.
    if (attach && AttachCurrentThreadToScripting(mono_get_root_domain()) == 0)
        return;
    // The runtime expects object arguments as the object pointers themselves, but a value type by
    // address; hence the int local for the log type.
    int logType = type;
    void* arguments[] = {ScriptingStringNew(message), ScriptingStringNew(stackTrace), &logType};
    // Receives an exception thrown by the script's callback. It is not raised again, so it does
    // not travel into the code that logged the line.
    MonoException* exception = nullptr;
    InvokeStaticMethodLogged(method, arguments, &exception);
    // Only a thread attached by this call is detached; the main thread must stay attached. No
    // return lies between attaching and this point, so the two stay paired, and an early exit
    // added there would have to detach as well.
    if (attach)
        DetachCurrentThreadFromScripting();
}

// The managed names must match the declarations in the Application class exactly, and each
// function's parameters must match theirs in order and type, since the runtime does not compare
// them. Properties are entered under their accessor names, such as get_platform.
MIREL_INTERNAL_CALL(Application, Quit, Application_CUSTOM_Quit)
MIREL_INTERNAL_CALL(Application, CancelQuit, Application_CUSTOM_CancelQuit)
MIREL_INTERNAL_CALL(Application, get_loadedLevel, Application_Get_Custom_PropLoadedLevel)
MIREL_INTERNAL_CALL(Application, get_loadedLevelName, Application_Get_Custom_PropLoadedLevelName)
MIREL_INTERNAL_CALL(Application, LoadLevelAsync, Application_CUSTOM_LoadLevelAsync)
MIREL_INTERNAL_CALL(Application, get_isLoadingLevel, Application_Get_Custom_PropIsLoadingLevel)
MIREL_INTERNAL_CALL(Application, get_levelCount, Application_Get_Custom_PropLevelCount)
MIREL_INTERNAL_CALL(Application, GetStreamProgressForLevelByName, Application_CUSTOM_GetStreamProgressForLevelByName)
MIREL_INTERNAL_CALL(Application, GetStreamProgressForLevel, Application_CUSTOM_GetStreamProgressForLevel)
MIREL_INTERNAL_CALL(Application, get_streamedBytes, Application_Get_Custom_PropStreamedBytes)
MIREL_INTERNAL_CALL(Application, CanStreamedLevelBeLoadedByName, Application_CUSTOM_CanStreamedLevelBeLoadedByName)
MIREL_INTERNAL_CALL(Application, CanStreamedLevelBeLoaded, Application_CUSTOM_CanStreamedLevelBeLoaded)
MIREL_INTERNAL_CALL(Application, get_isPlaying, Application_Get_Custom_PropIsPlaying)
MIREL_INTERNAL_CALL(Application, get_isEditor, Application_Get_Custom_PropIsEditor)
MIREL_INTERNAL_CALL(Application, get_isWebPlayer, Application_Get_Custom_PropIsWebPlayer)
MIREL_INTERNAL_CALL(Application, get_platform, Application_Get_Custom_PropPlatform)
MIREL_INTERNAL_CALL(Application, CaptureScreenshot, Application_CUSTOM_CaptureScreenshot)
MIREL_INTERNAL_CALL(Application, get_runInBackground, Application_Get_Custom_PropRunInBackground)
MIREL_INTERNAL_CALL(Application, set_runInBackground, Application_Set_Custom_PropRunInBackground)
MIREL_INTERNAL_CALL(Application, DontDestroyOnLoad, Application_CUSTOM_DontDestroyOnLoad)
MIREL_INTERNAL_CALL(Application, get_dataPath, Application_Get_Custom_PropDataPath)
MIREL_INTERNAL_CALL(Application, get_streamingAssetsPath, Application_Get_Custom_PropStreamingAssetsPath)
MIREL_INTERNAL_CALL(Application, get_persistentDataPath, Application_Get_Custom_PropPersistentDataPath)
MIREL_INTERNAL_CALL(Application, get_temporaryCachePath, Application_Get_Custom_PropTemporaryCachePath)
MIREL_INTERNAL_CALL(Application, get_srcValue, Application_Get_Custom_PropSrcValue)
MIREL_INTERNAL_CALL(Application, get_absoluteURL, Application_Get_Custom_PropAbsoluteURL)
MIREL_INTERNAL_CALL(Application, Internal_ExternalCall, Application_CUSTOM_Internal_ExternalCall)
MIREL_INTERNAL_CALL(Application, get_mirelVersion, Application_Get_Custom_PropMirelVersion)
MIREL_INTERNAL_CALL(Application, GetBuildMirelVersion, Application_CUSTOM_GetBuildMirelVersion)
MIREL_INTERNAL_CALL(Application, GetNumericMirelVersion, Application_CUSTOM_GetNumericMirelVersion)
MIREL_INTERNAL_CALL(Application, get_webSecurityEnabled, Application_Get_Custom_PropWebSecurityEnabled)
MIREL_INTERNAL_CALL(Application, get_webSecurityHostUrl, Application_Get_Custom_PropWebSecurityHostUrl)
MIREL_INTERNAL_CALL(Application, OpenURL, Application_CUSTOM_OpenURL)
MIREL_INTERNAL_CALL(Application, CommitSuicide, Application_CUSTOM_CommitSuicide)
MIREL_INTERNAL_CALL(Application, get_targetFrameRate, Application_Get_Custom_PropTargetFrameRate)
MIREL_INTERNAL_CALL(Application, set_targetFrameRate, Application_Set_Custom_PropTargetFrameRate)
MIREL_INTERNAL_CALL(Application, get_systemLanguage, Application_Get_Custom_PropSystemLanguage)
MIREL_INTERNAL_CALL(Application, SetLogCallbackDefined, Application_CUSTOM_SetLogCallbackDefined)
MIREL_INTERNAL_CALL(Application, get_backgroundLoadingPriority, Application_Get_Custom_PropBackgroundLoadingPriority)
MIREL_INTERNAL_CALL(Application, set_backgroundLoadingPriority, Application_Set_Custom_PropBackgroundLoadingPriority)
MIREL_INTERNAL_CALL(Application, get_internetReachability, Application_Get_Custom_PropInternetReachability)
MIREL_INTERNAL_CALL(Application, RequestUserAuthorization, Application_CUSTOM_RequestUserAuthorization)
MIREL_INTERNAL_CALL(Application, HasUserAuthorization, Application_CUSTOM_HasUserAuthorization)
MIREL_INTERNAL_CALL(Application, ReplyToUserAuthorizationRequest, Application_CUSTOM_ReplyToUserAuthorizationRequest)
MIREL_INTERNAL_CALL(Application, GetUserAuthorizationRequestMode_Internal, Application_CUSTOM_GetUserAuthorizationRequestMode_Internal)

void SetReportedPlatformForTests(int platform)
{
    // Stays in force until it is set again, so a test that changes it has to put 8 back itself.
    s_ReportedPlatform = platform;
}
