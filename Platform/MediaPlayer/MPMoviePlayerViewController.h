#pragma once
// Stand-in for the movie player's view controller: a view controller with its movie player
// (MPMoviePlayerController.h). This system cannot play video: presenting a movie prints that it
// cannot be played (with its path) and, unless movies are held, ends it at once as a movie that
// played to its end does, calling the finished callback with the reason (and posting the
// player's finish notification).
#include "Platform/MediaPlayer/MPMoviePlayerController.h"
#include "Platform/UIKit/UIView.h"

#include <functional>
#include <string>

class MPMoviePlayerViewController : public UIViewController
{
public:
    explicit MPMoviePlayerViewController(const std::string& contentPath) : m_ContentPath(contentPath), m_Player(contentPath) {}

    const std::string& GetContentPath() const { return m_ContentPath; }
    // The controller's movie player (moviePlayer); owned by the controller.
    MPMoviePlayerController* GetMoviePlayer() { return &m_Player; }
    // Called once when the movie has finished.
    void SetFinishedCallback(std::function<void(MPMovieFinishReason)> callback) { m_Finished = std::move(callback); }
    // Plays the movie (here: reports and, unless held, finishes).
    void Present();

    // touchesBegan:withEvent: of the controller's view (the platform calls it for touches on the
    // movie); nothing of its own.
    virtual void TouchesBegan(const UITouchSet&, const UIEvent&) {}

private:
    std::string m_ContentPath;
    MPMoviePlayerController m_Player;
    std::function<void(MPMovieFinishReason)> m_Finished;
};

// presentMoviePlayerViewControllerAnimated: the controller shown over presenter, then played.
void PresentMoviePlayerViewController(UIViewController& presenter, MPMoviePlayerViewController& controller);
