/*
 * Plays a movie over the paused engine and hands control back afterwards. InitAndPlay stores the
 * settings, pauses the player and queues ActuallyStartTheMovie on the main run loop, which creates
 * the controller, observes its end and can lay a touch view over it. The end of playback, a touch
 * and a failed start all lead to Finish, which takes everything down and resumes the player.
 * Callbacks hold a weak pointer to m_Self, so one that runs after the context is gone does
 * nothing.
 */
#include "PlatformDependent/iPhonePlayer/Movie/MoviePlayerContext.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Linux/Clock.h"
#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"

namespace
{
// Shared by all contexts; true from InitAndPlay on, before the movie is on screen.
bool s_MoviePlaying = false;
const float kCancelDelaySeconds = 0.5f;
const int kPlayerRunningState = 0;
const int kPlayerPausedInBackgroundState = 2;
}

// ---- CancelMovieView

CancelMovieView::CancelMovieView(const CGRect& frame, MoviePlayerContext* context, float startTime)
    : UIView(frame), m_MoviePlayerContext(context), m_MovieStartTime(startTime)
{
    opaque = false;   // clear colour: the movie shows through
}

void CancelMovieView::TouchesEnded(const UITouchSet&, const UIEvent&)
{
    if (static_cast<float>(GetTimeSinceStartup()) - m_MovieStartTime < kCancelDelaySeconds)
        return;
    // Copied to a local because Stop reaches Finish, which deletes this view; no member may be
    // used after that call.
    MoviePlayerContext* context = m_MoviePlayerContext;
    RemoveFromSuperview();
    context->Stop();   // destroys this view
}

// ---- MoviePlayerContext

MoviePlayerContext::MoviePlayerContext() : m_Self(std::make_shared<MoviePlayerContext*>(this)) {}

// A context whose movie has already finished holds no controller and skips Finish, so destroying
// it does not resume the player a second time.
MoviePlayerContext::~MoviePlayerContext()
{
    if (m_MovieController != nullptr)
        Finish();
}

bool MoviePlayerContext::IsPlaying()
{
    return s_MoviePlaying;
}

void MoviePlayerContext::InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode, int scalingMode, bool cancelOnTouch)
{
    s_MoviePlaying = true;
    GetPlayerControl().setPlayerPause(kPlayerPausedInBackgroundState);
    // Kept in members because the start runs later from the run loop; the URL travels in the
    // lambda by value.
    m_BackgroundColor = backgroundColor;
    m_MovieControlMode = movieControlMode;
    m_ScalingMode = scalingMode;
    m_CancelOnTouch = cancelOnTouch;
    std::weak_ptr<MoviePlayerContext*> self = m_Self;
    RunLoop::GetMain().Perform([self, url]() {
        if (std::shared_ptr<MoviePlayerContext*> context = self.lock())
            (*context)->ActuallyStartTheMovie(url);
    }, kRunLoopCommonModes);
}

void MoviePlayerContext::ActuallyStartTheMovie(const std::string& url)
{
    if (m_MovieController != nullptr)
        Finish();   // a second start lets the first movie go
    m_MovieController.reset(GetPlayerControl().createVideoViewController(url));
    // Borrowed from the controller, so it must not be used once the controller is released.
    m_MoviePlayer = m_MovieController != nullptr ? m_MovieController->GetMoviePlayer() : nullptr;
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->backgroundColor = MPMoviePlayerController::Color{m_BackgroundColor.r, m_BackgroundColor.g, m_BackgroundColor.b, m_BackgroundColor.a};
        m_MoviePlayer->controlStyle = m_MovieControlMode;
        m_MoviePlayer->scalingMode = m_ScalingMode;
        std::weak_ptr<MoviePlayerContext*> self = m_Self;
        // Both notifications end the movie the same way, and the finish reason is ignored.
        auto finished = [self](MPMovieFinishReason) {
            if (std::shared_ptr<MoviePlayerContext*> context = self.lock())
                (*context)->MoviePlayBackDidFinish();
        };
        m_MoviePlayer->AddObserver(MPMoviePlayerPlaybackDidFinishNotification, finished);
        m_MoviePlayer->AddObserver(MPMoviePlayerDidExitFullscreenNotification, finished);
        if (UIViewController* root = GetPlayerControl().rootViewController())
            PresentMoviePlayerViewController(*root, *m_MovieController);
        else
            m_MovieController->Present();
    }
    if (m_CancelOnTouch)
    {
        UIWindow* window = GetPlayerControl().firstWindow();
        const CGRect frame = window != nullptr ? window->GetFrame() : CGRect();
        // Made after the movie is presented, so it is added to the window later. The view's raw
        // pointer to this context stays valid because the context owns the view.
        m_AuxView = std::make_unique<CancelMovieView>(frame, this, static_cast<float>(GetTimeSinceStartup()));
        if (window != nullptr)
            window->AddSubview(m_AuxView.get());
    }
    // Checked last, so that Finish also removes the touch view made just above.
    if (m_MoviePlayer == nullptr)
        Finish();   // nothing to play: the engine must not stay paused
}

void MoviePlayerContext::MoviePlayBackDidFinish()
{
    Finish();
}

void MoviePlayerContext::Stop()
{
    Finish();
}

// Each part is guarded by its own pointer, so a call with nothing open, or a second call, only
// sets the player state and the flag again.
void MoviePlayerContext::Finish()
{
    if (m_AuxView != nullptr)
    {
        // The window was given a raw pointer, so the view leaves it before being deleted.
        m_AuxView->RemoveFromSuperview();
        m_AuxView.reset();
    }
    // Done while the controller still exists, since the player belongs to it.
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        m_MoviePlayer->RemoveObserver(MPMoviePlayerPlaybackDidFinishNotification);
        m_MoviePlayer->RemoveObserver(MPMoviePlayerDidExitFullscreenNotification);
        m_MoviePlayer = nullptr;
    }
    if (m_MovieController != nullptr)
    {
        // The system takes its player off the screen itself; here the presenter lets it go
        // before the controller is released.
        if (UIViewController* root = GetPlayerControl().rootViewController())
        {
            // Dismisses only this movie's controller; another modal view on the root stays.
            if (root->GetModalViewController() == m_MovieController.get())
                root->DismissModalViewController(true);
        }
        m_MovieController.reset();
    }
    // Sets the running state whatever the player's state was before the movie.
    GetPlayerControl().setPlayerPause(kPlayerRunningState);
    s_MoviePlaying = false;
}
