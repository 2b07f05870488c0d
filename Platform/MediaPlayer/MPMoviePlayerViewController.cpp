#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"

#include <cstdio>

void MPMoviePlayerViewController::Present()
{
    std::printf("-> movie playback is not available on this system; \"%s\" is not played\n", m_ContentPath.c_str());
    std::fflush(stdout);
    if (m_Finished)
    {
        std::function<void(MPMovieFinishReason)> finished = std::move(m_Finished);
        finished(MPMovieFinishReasonPlaybackEnded);
    }
}
