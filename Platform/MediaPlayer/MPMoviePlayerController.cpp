/*
 * Imitates a movie player without showing anything: Play either ends the movie at once or leaves
 * it marked as playing, depending on two process-wide settings. Finish notifications go through
 * the main run loop, so observers hear of them separately from Play's return value. The playing
 * flag and the observers live in a shared State that queued notifications refer to weakly.
 */
#include "Platform/MediaPlayer/MPMoviePlayerController.h"

#include "Platform/Foundation/RunLoop.h"

namespace
{
bool s_HoldMovies = false;
bool s_LoadFails = false;
}

struct MPMoviePlayerController::State
{
    bool playing = false;
    std::function<void(MPMovieFinishReason)> observers[MPMoviePlayerNotificationCount];
};

MPMoviePlayerController::MPMoviePlayerController(const std::string& contentPath)
    : m_ContentPath(contentPath), m_State(std::make_shared<State>())
{
}

MPMoviePlayerController::~MPMoviePlayerController() = default;

int MPMoviePlayerController::Play()
{
    m_State->playing = true;
    // A load failure wins over holding: with both settings on, the movie ends at once with the
    // playback error.
    if (s_HoldMovies && !s_LoadFails)
        return -1;
    m_State->playing = false;
    const MPMovieFinishReason reason = s_LoadFails ? MPMovieFinishReasonPlaybackError : MPMovieFinishReasonPlaybackEnded;
    PostNotification(MPMoviePlayerPlaybackDidFinishNotification, reason);
    return reason;
}

void MPMoviePlayerController::Pause()
{
}

void MPMoviePlayerController::Stop()
{
    m_State->playing = false;
}

bool MPMoviePlayerController::IsPlaying() const
{
    return m_State->playing;
}

void MPMoviePlayerController::AddObserver(MPMoviePlayerNotification notification, std::function<void(MPMovieFinishReason)> observer)
{
    // The bounds check also rejects MPMoviePlayerNotificationCount, which is the array's size and
    // not a slot.
    if (notification >= 0 && notification < MPMoviePlayerNotificationCount)
        m_State->observers[notification] = std::move(observer);
}

void MPMoviePlayerController::RemoveObserver(MPMoviePlayerNotification notification)
{
    if (notification >= 0 && notification < MPMoviePlayerNotificationCount)
        m_State->observers[notification] = nullptr;
}

bool MPMoviePlayerController::HasObserver(MPMoviePlayerNotification notification) const
{
    return notification >= 0 && notification < MPMoviePlayerNotificationCount && m_State->observers[notification] != nullptr;
}

void MPMoviePlayerController::PostNotification(MPMoviePlayerNotification notification, MPMovieFinishReason reason)
{
    if (notification < 0 || notification >= MPMoviePlayerNotificationCount)
        return;
    // Queued work must not capture the player itself, which may be destroyed first. The weak
    // pointer then fails to lock, while a successful lock keeps State alive even if the observer
    // destroys the player.
    std::weak_ptr<State> weak = m_State;
    RunLoop::GetMain().Perform([weak, notification, reason]() {
        std::shared_ptr<State> state = weak.lock();
        if (state == nullptr || state->observers[notification] == nullptr)
            return;
        // Cleared before the observer is called, so IsPlaying is already false inside it; this is
        // also how a posted finish ends a held movie.
        if (notification == MPMoviePlayerPlaybackDidFinishNotification)
            state->playing = false;
        // A copy: the observer may remove itself or end the player.
        std::function<void(MPMovieFinishReason)> observer = state->observers[notification];
        observer(reason);
    }, kRunLoopCommonModes);
}

void MPMoviePlayerSetHoldMovies(bool hold) { s_HoldMovies = hold; }
void MPMoviePlayerSetLoadFails(bool fails) { s_LoadFails = fails; }
void MPMoviePlayerResetSettings()
{
    s_HoldMovies = false;
    s_LoadFails = false;
}
