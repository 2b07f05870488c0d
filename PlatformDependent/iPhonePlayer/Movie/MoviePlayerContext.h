#pragma once
// Full-screen movie playback: the movie plays in the application's video view controller over
// the root view controller while the player is paused (state 2); its end, leaving full screen, a
// tap after the first half second (with cancel-on-touch) or Stop resume the player. The start
// runs on the main run loop after InitAndPlay returned. Main thread only. Nothing in the scripts
// starts a movie; the player's command line can (-movie).
#include "Platform/UIKit/UIView.h"
#include "Runtime/Math/Color.h"

#include <memory>
#include <string>

class MPMoviePlayerController;
class MPMoviePlayerViewController;
class MoviePlayerContext;

// The transparent view over the first window that lets a tap end the movie.
class CancelMovieView : public UIView
{
public:
    CancelMovieView(const CGRect& frame, MoviePlayerContext* context, float startTime);
    // Ignored within 0.5 seconds of the start; later: off the window, and the context stops (which
    // destroys this view: nothing of it is used after).
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    float GetMovieStartTime() const { return m_MovieStartTime; }

private:
    MoviePlayerContext* m_MoviePlayerContext;   // not owned; it owns this view
    float m_MovieStartTime;                     // seconds since start-up
};

class MoviePlayerContext
{
public:
    MoviePlayerContext();
    // Finishes a movie still held.
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    // Pauses the player and schedules the start of the movie at url (a path or an address).
    void InitAndPlay(const std::string& url, const ColorRGBAf& backgroundColor, int movieControlMode, int scalingMode, bool cancelOnTouch);
    void Stop();
    // The player's playback-did-finish and did-exit-full-screen notifications.
    void MoviePlayBackDidFinish();
    void MoviePreloadDidFinish() {}

    // Whether a movie plays (from InitAndPlay until its finish).
    static bool IsPlaying();

    MPMoviePlayerController* GetMoviePlayer() const { return m_MoviePlayer; }
    MPMoviePlayerViewController* GetMovieController() const { return m_MovieController.get(); }
    CancelMovieView* GetCancelView() const { return m_AuxView.get(); }

private:
    void ActuallyStartTheMovie(const std::string& url);
    void Finish();

    MPMoviePlayerController* m_MoviePlayer = nullptr;   // the controller's player
    std::unique_ptr<MPMoviePlayerViewController> m_MovieController;
    std::unique_ptr<CancelMovieView> m_AuxView;
    int m_MovieControlMode = 0;
    ColorRGBAf m_BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
    // Work scheduled on the run loop holds this weakly: a context gone meanwhile is skipped.
    std::shared_ptr<MoviePlayerContext*> m_Self;
};
