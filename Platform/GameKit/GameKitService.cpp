// The game service's stand-in: requests meet the answers queued for their kind, in order.
#include "Platform/GameKit/GameKitService.h"

#include <utility>

GameKitService& GameKitService::Get()
{
    static GameKitService service;
    return service;
}

GameKitService::~GameKitService()
{
    // A std::thread destroyed while still joinable ends the process, so the workers are joined
    // first.
    JoinWorkers();
}

bool GameKitService::IsAvailable() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Available;
}

void GameKitService::SetAvailable(bool available)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Available = available;
}

GKLocalPlayerInfo GameKitService::LocalPlayer() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LocalPlayer;
}

void GameKitService::Request(GKRequestKind kind, const GKRequestArguments& arguments, Completion completion)
{
    const int index = static_cast<int>(kind);
    GKAnswer answer;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Requests[index];
        m_LastArguments[index] = arguments;
        // Requests and answers of a kind pair up first in, first out. Whichever side comes first
        // waits, so for one kind m_Waiting and m_Answers are not both filled.
        if (m_Answers[index].empty())
        {
            m_Waiting[index].push_back(std::move(completion));
            return;
        }
        answer = std::move(m_Answers[index].front());
        m_Answers[index].erase(m_Answers[index].begin());
    }
    // m_Lock is released by now: Complete takes it again, and the mutex is not recursive. An
    // answer without a worker thread runs the completion before Request returns.
    Complete(kind, std::move(completion), answer);
}

void GameKitService::QueueAnswer(GKRequestKind kind, const GKAnswer& answer)
{
    const int index = static_cast<int>(kind);
    Completion completion;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Waiting[index].empty())
        {
            m_Answers[index].push_back(answer);
            return;
        }
        completion = std::move(m_Waiting[index].front());
        m_Waiting[index].erase(m_Waiting[index].begin());
    }
    // Here the completion may run inside QueueAnswer, on the thread that queues the answer.
    Complete(kind, std::move(completion), answer);
}

void GameKitService::Complete(GKRequestKind kind, Completion completion, const GKAnswer& given)
{
    GKAnswer answer = given;
    if (kind == GKRequestKind::LoadScores || kind == GKRequestKind::LoadLeaderboard)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const int count = m_LastArguments[static_cast<int>(kind)].count;
        // Cuts the list to the count last recorded for the kind: 25 scores with a count of 10
        // leave the first 10. A count of 0 or less sets no limit.
        if (count > 0 && answer.scores.size() > static_cast<size_t>(count))
            answer.scores.resize(static_cast<size_t>(count));
    }
    if (kind == GKRequestKind::Authenticate && answer.success)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Stored before the completion runs, so a callback that asks LocalPlayer sees the new
        // player. authenticated is set whatever the answer held.
        m_LocalPlayer = answer.localPlayer;
        m_LocalPlayer.authenticated = true;
    }
    if (!answer.fromWorkerThread)
    {
        // Called with no lock held, so the callback may use the service again.
        completion(answer);
        return;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    // The thread owns its completion and a copy of the answer, as the locals here may be gone by
    // the time it runs. m_Lock guards m_Workers against a JoinWorkers on another thread.
    m_Workers.emplace_back([completion = std::move(completion), answer]() { completion(answer); });
}

namespace
{
// Replaces the image of a known key, so keys stay unique and FindImage may stop at its first
// match. The callers hold m_Lock.
void SetImage(std::vector<std::pair<std::string, GKImageAnswer>>& images, const std::string& key, const GKImageAnswer& image)
{
    for (auto& entry : images)
    {
        if (entry.first == key)
        {
            entry.second = image;
            return;
        }
    }
    images.emplace_back(key, image);
}

GKImageAnswer FindImage(const std::vector<std::pair<std::string, GKImageAnswer>>& images, const std::string& key)
{
    for (const auto& entry : images)
    {
        if (entry.first == key)
            return entry.second;
    }
    // An unknown key gives a default-made answer, so the completion is called in either case.
    return GKImageAnswer();
}
}

void GameKitService::SetPlayerPhoto(const std::string& playerID, const GKImageAnswer& photo)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    SetImage(m_Photos, playerID, photo);
}

void GameKitService::LoadPlayerPhoto(const std::string& playerID, const std::function<void(const GKImageAnswer&)>& completion)
{
    GKImageAnswer photo;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_PhotoRequests;
        photo = FindImage(m_Photos, playerID);
    }
    // The photo was copied out under the lock, so the completion runs without it, on the caller's
    // thread.
    completion(photo);
}

void GameKitService::SetAchievementImage(const std::string& identifier, const GKImageAnswer& image)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    SetImage(m_AchievementImages, identifier, image);
}

void GameKitService::LoadAchievementImage(const std::string& identifier, const std::function<void(const GKImageAnswer&)>& completion)
{
    GKImageAnswer image;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        image = FindImage(m_AchievementImages, identifier);
    }
    completion(image);
}

int GameKitService::PhotoRequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_PhotoRequests;
}

int GameKitService::RequestCount(GKRequestKind kind) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests[static_cast<int>(kind)];
}

GKRequestArguments GameKitService::LastArguments(GKRequestKind kind) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LastArguments[static_cast<int>(kind)];
}

int GameKitService::WaitingRequests(GKRequestKind kind) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Waiting[static_cast<int>(kind)].size());
}

void GameKitService::JoinWorkers()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The threads are taken out first and joined without the lock: a completion that calls the
        // service needs m_Lock, and joining while holding it would deadlock. Workers started
        // meanwhile stay in m_Workers for a later call.
        workers.swap(m_Workers);
    }
    for (std::thread& worker : workers)
        worker.join();
}

void GameKitService::Reset()
{
    // Must come before locking, since JoinWorkers locks m_Lock itself. It also lets running
    // completions finish before the state is cleared.
    JoinWorkers();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Available = true;
    m_LocalPlayer = GKLocalPlayerInfo();
    for (int i = 0; i < static_cast<int>(GKRequestKind::Count); ++i)
    {
        // Waiting completions are dropped without being called.
        m_Waiting[i].clear();
        m_Answers[i].clear();
        m_Requests[i] = 0;
        m_LastArguments[i] = GKRequestArguments();
    }
    m_Photos.clear();
    m_AchievementImages.clear();
    m_PhotoRequests = 0;
}
