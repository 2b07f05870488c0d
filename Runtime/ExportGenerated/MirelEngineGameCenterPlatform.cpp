// Internal calls of MirelEngine.SocialPlatforms.GameCenter.GameCenterPlatform: they convert the
// arguments and hand them to the platform side (PlatformDependent/iPhonePlayer/GameCenter/GameCenter.h),
// whose answers come back later through the class's managed entry points.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenter.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

// The class sits in a nested namespace whose dots cannot be part of a C++ identifier, so symbol
// and name are given separately. For Internal_LoadUsers, ## builds the symbol
// SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers and # appends
// "Internal_LoadUsers" to the text after the two colons.
#define GAMECENTER_CALL(Method, function) \
    MIREL_INTERNAL_CALL_NAMED(SocialPlatforms_GameCenter_GameCenterPlatform_##Method, \
                              "MirelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #Method, function)

// Defined outside the unnamed namespace, so it has external linkage. Order and duplicates are
// kept: the array "a", "b", "a" gives three texts.
std::vector<std::string> ScriptingStringArrayToVector(MonoArray* array)
{
    std::vector<std::string> texts;
    // A null array counts as length 0 and gives an empty vector, so callers need no null test of
    // their own.
    const int count = array != nullptr ? ScriptingArrayLength(array) : 0;
    for (int i = 0; i < count; ++i)
        texts.push_back(ScriptingStringToStdString(mono_array_get(array, MonoString*, i)));
    return texts;
}

namespace
{
// Nothing is returned: a script learns the outcome later, through the managed entry points or by
// asking Internal_Authenticated.
void GameCenterPlatform_Internal_Authenticate() { GameCenter::Authenticate(); }
MonoBoolean GameCenterPlatform_Internal_Authenticated() { return GameCenter::IsAuthenticated() ? 1 : 0; }
MonoString* GameCenterPlatform_Internal_UserName() { return ScriptingStringNewFromStdString(GameCenter::GetUserName()); }
MonoString* GameCenterPlatform_Internal_UserID() { return ScriptingStringNewFromStdString(GameCenter::GetUserID()); }
MonoBoolean GameCenterPlatform_Internal_Underage() { return GameCenter::IsUnderage() ? 1 : 0; }
// The managed image object is returned just as the platform side gives it; no wrapper is made
// here.
MonoObject* GameCenterPlatform_Internal_UserImage() { return GameCenter::GetUserImage(); }
void GameCenterPlatform_Internal_LoadFriends() { GameCenter::LoadFriends(); }
void GameCenterPlatform_Internal_LoadAchievementDescriptions() { GameCenter::LoadAchievementDescriptions(); }
void GameCenterPlatform_Internal_LoadAchievements() { GameCenter::LoadAchievements(); }
void GameCenterPlatform_Internal_ReportProgress(MonoString* identifier, double percent)
{
    // The percentage is passed on unscaled and unclamped, as a double.
    GameCenter::ReportProgress(ScriptingStringToStdString(identifier), percent);
}
// The score stays 64 bits wide all the way, so values above 2147483647 are not cut.
void GameCenterPlatform_Internal_ReportScore(int64_t score, MonoString* category)
{
    GameCenter::ReportScore(score, ScriptingStringToStdString(category));
}
void GameCenterPlatform_Internal_LoadScores(MonoString* category) { GameCenter::LoadScores(ScriptingStringToStdString(category)); }
void GameCenterPlatform_Internal_ShowAchievementsUI() { GameCenter::ShowAchievementsUI(); }
void GameCenterPlatform_Internal_ShowLeaderboardUI() { GameCenter::ShowLeaderboardUI(); }
// The vector is a temporary that lives until LoadUsers returns; the managed array itself is not
// handed on.
void GameCenterPlatform_Internal_LoadUsers(MonoArray* userIDs) { GameCenter::LoadUsers(ScriptingStringArrayToVector(userIDs)); }
void GameCenterPlatform_Internal_ResetAllAchievements() { GameCenter::ResetAllAchievements(); }
// Sets a switch on the platform side, where the other Show calls ask for a screen.
void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(MonoBoolean value) { GameCenter::SetShowDefaultAchievementBanner(value != 0); }
// timeScope crosses as a plain number with no mapping, so the managed values must be the ones the
// platform side expects.
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(MonoString* category, int timeScope)
{
    GameCenter::ShowSpecificLeaderboardUI(ScriptingStringToStdString(category), timeScope);
}
}

// The first argument must be spelled exactly like the managed method, since the macro builds the
// lookup name from it. The second is free to differ.
GAMECENTER_CALL(Internal_Authenticate, GameCenterPlatform_Internal_Authenticate)
GAMECENTER_CALL(Internal_Authenticated, GameCenterPlatform_Internal_Authenticated)
GAMECENTER_CALL(Internal_UserName, GameCenterPlatform_Internal_UserName)
GAMECENTER_CALL(Internal_UserID, GameCenterPlatform_Internal_UserID)
GAMECENTER_CALL(Internal_Underage, GameCenterPlatform_Internal_Underage)
GAMECENTER_CALL(Internal_UserImage, GameCenterPlatform_Internal_UserImage)
GAMECENTER_CALL(Internal_LoadFriends, GameCenterPlatform_Internal_LoadFriends)
GAMECENTER_CALL(Internal_LoadAchievementDescriptions, GameCenterPlatform_Internal_LoadAchievementDescriptions)
GAMECENTER_CALL(Internal_LoadAchievements, GameCenterPlatform_Internal_LoadAchievements)
GAMECENTER_CALL(Internal_ReportProgress, GameCenterPlatform_Internal_ReportProgress)
GAMECENTER_CALL(Internal_ReportScore, GameCenterPlatform_Internal_ReportScore)
GAMECENTER_CALL(Internal_LoadScores, GameCenterPlatform_Internal_LoadScores)
GAMECENTER_CALL(Internal_ShowAchievementsUI, GameCenterPlatform_Internal_ShowAchievementsUI)
GAMECENTER_CALL(Internal_ShowLeaderboardUI, GameCenterPlatform_Internal_ShowLeaderboardUI)
GAMECENTER_CALL(Internal_LoadUsers, GameCenterPlatform_Internal_LoadUsers)
GAMECENTER_CALL(Internal_ResetAllAchievements, GameCenterPlatform_Internal_ResetAllAchievements)
GAMECENTER_CALL(Internal_ShowDefaultAchievementBanner, GameCenterPlatform_Internal_ShowDefaultAchievementBanner)
GAMECENTER_CALL(Internal_ShowSpecificLeaderboardUI, GameCenterPlatform_Internal_ShowSpecificLeaderboardUI)
