#pragma once
// Stand-in for the movie player's view controller. This system cannot play video: presenting a
// movie prints that it cannot be played (with its path) and ends at once as a movie that played
// to its end does, calling the finished callback with the reason "playback ended".
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <string>

enum MPMovieFinishReason
{
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

class MPMoviePlayerViewController : public UIViewController
{
public:
    explicit MPMoviePlayerViewController(const std::string& contentPath) : m_ContentPath(contentPath) {}

    const std::string& GetContentPath() const { return m_ContentPath; }
    // Called once when the movie has finished.
    void SetFinishedCallback(std::function<void(MPMovieFinishReason)> callback) { m_Finished = std::move(callback); }
    // presentMoviePlayerViewControllerAnimated: plays the movie (here: reports and finishes).
    void Present();

    // touchesBegan:withEvent: of the controller's view (the platform calls it for touches on the
    // movie); nothing of its own.
    virtual void TouchesBegan(const UITouchSet&, const UIEvent&) {}

private:
    std::string m_ContentPath;
    std::function<void(MPMovieFinishReason)> m_Finished;
};
