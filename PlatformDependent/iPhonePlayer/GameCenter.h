#pragma once
// The platform side of the scripts' GameCenter API over the game service (Platform/GameKit).
// Operations start on the main thread; every answer, whichever thread the service gives it on,
// is queued (GameCenterCallbackQueue.h) and reaches the managed entry points of
// GameCenterPlatform, or of the leaderboard's bridge object, on the main thread in the next
// frame. Player names, identifiers and other personal data never go to the log.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameCenter
{
    // False on a device without the service; the first such answer of a state logs
    // "Warning, GameCenter is not supported on this device\n".
    bool IsAvailable();
    // A fresh state: the warning may be logged again, the banner flag is off.
    void ResetState();

    void Authenticate();
    bool IsAuthenticated();
    bool IsUnderage();
    std::string GetUserName();
    std::string GetUserID();
    // The local player's photo; the service's stand-in has no photos, so null.
    MonoObject* GetUserImage();
    void LoadFriends();
    void LoadAchievementDescriptions();
    void LoadAchievements();
    void ReportProgress(const std::string& identifier, double percent);
    void ReportScore(int64_t score, const std::string& category);
    void LoadScores(const std::string& category);
    void LoadUsers(const std::vector<std::string>& playerIDs);
    void ResetAllAchievements();
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void ShowSpecificLeaderboardUI(const std::string& category, int timeScope);
    void SetShowDefaultAchievementBanner(bool show);
    bool GetShowDefaultAchievementBanner();
    // How many platform views were presented (the stand-in has no views to show).
    int GetPresentedViewCount();
}

// The engine's handle of one leaderboard request: the platform leaderboard and the managed
// object that receives its results.
class GameCenterLeaderboard
{
public:
    GameCenterLeaderboard();
    ~GameCenterLeaderboard();
    GameCenterLeaderboard(const GameCenterLeaderboard&) = delete;
    GameCenterLeaderboard& operator=(const GameCenterLeaderboard&) = delete;

    void CreateDefault();
    void CreateWithPlayerIDs(const std::vector<std::string>& playerIDs);
    void SetScriptObject(MonoObject* object);
    void LoadScores(const std::string& category, int from, int count, int playerScope, int timeScope);
    bool IsLoading() const;
    void Release();

    struct Board;

private:
    std::shared_ptr<Board> m_Board;
};
