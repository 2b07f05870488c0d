/*
 * Presents a movie where playback is unavailable: it prints the path, asks the player to play and
 * passes a non-negative result to the finished callback.
 */
#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"

#include <cstdio>

void MPMoviePlayerViewController::Present()
{
    std::printf("-> movie playback is not available on this system; \"%s\" is not played\n", m_ContentPath.c_str());
    std::fflush(stdout);
    const int reason = m_Player.Play();
    if (reason < 0)
        return;   // held until stopped
    if (m_Finished)
    {
        // Moved out first, so the callback may install another one.
        std::function<void(MPMovieFinishReason)> finished = std::move(m_Finished);
        finished(static_cast<MPMovieFinishReason>(reason));
    }
}

void PresentMoviePlayerViewController(UIViewController& presenter, MPMoviePlayerViewController& controller)
{
    presenter.PresentModalViewController(&controller, true);
    controller.Present();
}
