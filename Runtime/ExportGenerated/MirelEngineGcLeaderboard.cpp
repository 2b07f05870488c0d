// Internal calls of MirelEngine.SocialPlatforms.GameCenter.GcLeaderboard. The managed bridge keeps
// its engine handle (GameCenterLeaderboard) in its IntPtr field m_InternalLeaderboard from a load
// call until Dispose, which the finaliser thread may run.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenter.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <mutex>
#include <string>
#include <vector>

// Declared here by hand with its definition elsewhere, so the signature must stay in step with
// that definition. Internal_LoadScoresWithUsers uses it to turn the managed user IDs into strings.
std::vector<std::string> ScriptingStringArrayToVector(MonoArray* array);

// Method is both pasted into the registration name and turned into a string for the managed name,
// so it must be spelt exactly as the managed method. Loading, for example, gives
// SocialPlatforms_GameCenter_GcLeaderboard_Loading and a managed name ending in
// "GcLeaderboard::Loading".
#define GCLEADERBOARD_CALL(Method, function) \
    MIREL_INTERNAL_CALL_NAMED(SocialPlatforms_GameCenter_GcLeaderboard_##Method, \
                              "MirelEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #Method, function)

namespace
{
// Guards the handle field: Dispose may run on the finaliser thread.
std::mutex s_HandleLock;

// Looked up by name on the object's own class at each call; null when there is no such field,
// which both GetHandle and SetHandle check.
MonoClassField* HandleField(MonoObject* self)
{
    return mono_class_get_field_from_name(mono_object_get_class(self), "m_InternalLeaderboard");
}

// Takes no lock itself: callers hold s_HandleLock. Null means that no handle is stored or the
// field was not found.
GameCenterLeaderboard* GetHandle(MonoObject* self)
{
    GameCenterLeaderboard* handle = nullptr;
    if (MonoClassField* field = HandleField(self))
        mono_field_get_value(self, field, &handle);
    return handle;
}

void SetHandle(MonoObject* self, GameCenterLeaderboard* handle)
{
    // For a field that is not an object reference, Mono wants the address of the value, hence
    // &handle and not handle.
    if (MonoClassField* field = HandleField(self))
        mono_field_set_value(self, field, &handle);
}

void GcLeaderboard_Dispose(MonoObject* self)
{
    // Held until the delete is done, so that Loading cannot pick up a handle that is being freed.
    // A second Dispose finds null and returns.
    std::lock_guard<std::mutex> lock(s_HandleLock);
    GameCenterLeaderboard* handle = GetHandle(self);
    if (handle == nullptr)
        return;
    SetHandle(self, nullptr);
    handle->Release();
    delete handle;
}

// A new handle for self; one it held before is released first.
GameCenterLeaderboard& NewHandle(MonoObject* self)
{
    // Must come before the lock below: Dispose takes the same mutex, which is not recursive, so
    // calling it with the lock held would deadlock.
    GcLeaderboard_Dispose(self);
    GameCenterLeaderboard* handle = new GameCenterLeaderboard();
    std::lock_guard<std::mutex> lock(s_HandleLock);
    SetHandle(self, handle);
    return *handle;
}

void GcLeaderboard_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count, int playerScope, int timeScope)
{
    GameCenterLeaderboard& handle = NewHandle(self);
    handle.CreateDefault();
    handle.SetScriptObject(self);
    handle.LoadScores(ScriptingStringToStdString(category), from, count, playerScope, timeScope);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope, MonoArray* userIDs)
{
    GameCenterLeaderboard& handle = NewHandle(self);
    handle.CreateWithPlayerIDs(ScriptingStringArrayToVector(userIDs));
    handle.SetScriptObject(self);
    // The managed call has no rank range or player scope, so fixed values stand in: from 1, count
    // 10, playerScope 0.
    handle.LoadScores(ScriptingStringToStdString(category), 1, 10, 0, timeScope);
}

MonoBoolean GcLeaderboard_Loading(MonoObject* self)
{
    // The lock spans both the read of the handle and IsLoading, so Dispose cannot delete the
    // handle between them. With no handle the answer is 0.
    std::lock_guard<std::mutex> lock(s_HandleLock);
    GameCenterLeaderboard* handle = GetHandle(self);
    return handle != nullptr && handle->IsLoading() ? 1 : 0;
}
}

GCLEADERBOARD_CALL(Internal_LoadScores, GcLeaderboard_Internal_LoadScores)
GCLEADERBOARD_CALL(Internal_LoadScoresWithUsers, GcLeaderboard_Internal_LoadScoresWithUsers)
GCLEADERBOARD_CALL(Loading, GcLeaderboard_Loading)
GCLEADERBOARD_CALL(Dispose, GcLeaderboard_Dispose)
