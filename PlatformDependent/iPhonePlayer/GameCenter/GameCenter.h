#pragma once
// The platform side of the scripts' GameCenter API over the game service (Platform/GameKit).
// Operations start on the main thread. An answer the service gives on the main thread is handled
// at once; one given on a service thread is handed over, as a native copy, to the start of the
// next pass of the player loop. Data records and a few results reach the managed entry points of
// GameCenterPlatform (or of the leaderboard's bridge object) at once; completion notifications
// are queued (GameCenterCallbackQueue.h) and delivered one per pass. Only the main thread calls
// managed code. Player names and identifiers never go to the log.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameCenter
{
    // False on a device without the service or with a system before 4.1; the first such answer
    // of a state logs "Warning, GameCenter is not supported on this device\n".
    bool IsAvailable();
    // A fresh state: the warning may be logged again, the banner flag is off.
    void ResetState();

    void Authenticate();
    bool IsAuthenticated();
    bool IsUnderage();
    std::string GetUserName();
    std::string GetUserID();
    // The local player's photo (a texture), or a new 76 x 76 placeholder, which is then held.
    MonoObject* GetUserImage();
    void LoadFriends();
    void LoadAchievementDescriptions();
    void LoadAchievements();
    void ReportProgress(const std::string& identifier, double percent);
    void ReportScore(int64_t score, const std::string& category);
    void LoadScores(const std::string& category);
    void LoadUsers(const std::vector<std::string>& playerIDs);
    void ResetAllAchievements();
    // The service's screens, presented over the root view controller and dismissed when the
    // player closes them.
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    void ShowSpecificLeaderboardUI(const std::string& category, int timeScope);
    void SetShowDefaultAchievementBanner(bool show);
    bool GetShowDefaultAchievementBanner();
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
