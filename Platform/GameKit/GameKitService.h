#pragma once
// Stand-in for the phone's game service (player authentication, friends, players, achievements,
// scores and leaderboards). Every request waits for an answer that a test (or a scripted run)
// queues for its kind; an answer queued before the request is used at once. An answer marked
// `fromWorkerThread` completes its request on a thread of the service, as the real service
// completes on threads of its own. Photos and achievement images are set by tests.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class GKRequestKind
{
    Authenticate,
    LoadFriends,
    LoadUsers,
    LoadAchievements,
    LoadAchievementDescriptions,
    ReportProgress,
    ReportScore,
    LoadScores,
    LoadLeaderboard,
    ResetAchievements,
    Count
};

struct GKPlayerInfo
{
    std::string alias;
    std::string playerID;
    int isFriend = 0;
};

struct GKAchievementInfo
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    int32_t lastReportedDate = 0;   // whole seconds since 1970-01-01
};

struct GKAchievementDescriptionInfo
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t points = 0;
};

struct GKScoreInfo
{
    std::string category;
    int64_t value = 0;
    int32_t date = 0;   // whole seconds since 1970-01-01
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;
};

struct GKLocalPlayerInfo
{
    bool authenticated = false;
    bool underage = false;
    std::string alias;
    std::string playerID;
};

// What a request asked for; each kind fills the members it needs.
struct GKRequestArguments
{
    std::string identifier;                // achievement or leaderboard category
    std::vector<std::string> playerIDs;
    int64_t value = 0;                     // score
    double percent = 0.0;                  // achievement progress
    int from = 0;
    int count = 0;
    int playerScope = 0;
    int timeScope = 0;
    bool showsCompletionBanner = false;    // achievement progress, from system version 5.0
};

// A player's photo or an achievement's image as the service hands it over: PNG bytes and the
// image's size in points, or an error (code and domain; GKErrorDomain's 3 is "no such photo").
struct GKImageAnswer
{
    bool hasImage = false;
    std::vector<uint8_t> png;
    int width = 0;
    int height = 0;
    bool hasError = false;
    int errorCode = 0;
    std::string errorDomain;
    std::string errorDescription;
};

// One answer; each request kind reads the members it carries.
struct GKAnswer
{
    bool success = false;
    bool fromWorkerThread = false;
    GKLocalPlayerInfo localPlayer;   // Authenticate: the player once authenticated
    std::vector<GKPlayerInfo> players;
    std::vector<GKAchievementInfo> achievements;
    std::vector<GKAchievementDescriptionInfo> descriptions;
    std::vector<GKScoreInfo> scores;
    bool hasLocalScore = false;
    GKScoreInfo localScore;
    uint32_t maxRange = 0;
    std::string title;
    std::string errorDescription;   // a failure's localized description
};

class GameKitService
{
public:
    using Completion = std::function<void(const GKAnswer&)>;

    static GameKitService& Get();
    ~GameKitService();

    bool IsAvailable() const;
    void SetAvailable(bool available);
    GKLocalPlayerInfo LocalPlayer() const;

    // Starts a request; `completion` runs once, with the answer, on the thread that gives it.
    void Request(GKRequestKind kind, const GKRequestArguments& arguments, Completion completion);
    // The next answer of a kind: completes the oldest waiting request, or waits for one. Score
    // answers are cut to the range the request asked for, as the service sends no more.
    void QueueAnswer(GKRequestKind kind, const GKAnswer& answer);

    // loadPhotoForSize: / loadImageWithCompletionHandler: completing at once on the calling
    // thread with what was set for the player or achievement (by default: no image, no error).
    void SetPlayerPhoto(const std::string& playerID, const GKImageAnswer& photo);
    void LoadPlayerPhoto(const std::string& playerID, const std::function<void(const GKImageAnswer&)>& completion);
    void SetAchievementImage(const std::string& identifier, const GKImageAnswer& image);
    void LoadAchievementImage(const std::string& identifier, const std::function<void(const GKImageAnswer&)>& completion);
    int PhotoRequestCount() const;

    int RequestCount(GKRequestKind kind) const;
    // The arguments of the latest request of a kind.
    GKRequestArguments LastArguments(GKRequestKind kind) const;
    int WaitingRequests(GKRequestKind kind) const;
    // Waits for the answers given on worker threads.
    void JoinWorkers();
    // Back to a fresh, available service with a signed-out player (joins the workers first).
    void Reset();

private:
    GameKitService() = default;
    void Complete(GKRequestKind kind, Completion completion, const GKAnswer& answer);

    mutable std::mutex m_Lock;
    bool m_Available = true;
    GKLocalPlayerInfo m_LocalPlayer;
    std::vector<Completion> m_Waiting[static_cast<int>(GKRequestKind::Count)];
    std::vector<GKAnswer> m_Answers[static_cast<int>(GKRequestKind::Count)];
    int m_Requests[static_cast<int>(GKRequestKind::Count)] = {};
    GKRequestArguments m_LastArguments[static_cast<int>(GKRequestKind::Count)];
    std::vector<std::thread> m_Workers;
    std::vector<std::pair<std::string, GKImageAnswer>> m_Photos;
    std::vector<std::pair<std::string, GKImageAnswer>> m_AchievementImages;
    int m_PhotoRequests = 0;
};
