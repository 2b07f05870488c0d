#pragma once
// Stand-in for the system movie player. This system decodes no video: playing a movie ends it at
// once, as a movie played to its end does (reason "playback ended"; "playback error" while loads
// are set to fail), with the finish notification posted on the main run loop
// (Platform/Foundation). Tests can hold movies: a held movie plays until it is stopped, or until
// the test posts its notifications. Main thread only.
#include <functional>
#include <memory>
#include <string>

enum MPMovieFinishReason
{
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

enum MPMoviePlayerNotification
{
    MPMoviePlayerPlaybackDidFinishNotification,
    MPMoviePlayerDidExitFullscreenNotification,
    MPMoviePlayerNotificationCount,
};

class MPMoviePlayerController
{
public:
    struct Color
    {
        float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    };

    explicit MPMoviePlayerController(const std::string& contentPath);
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    const std::string& GetContentPath() const { return m_ContentPath; }
    // The background view's colour, the control style and the scaling mode (the system's values).
    Color backgroundColor;
    int controlStyle = 1;
    int scalingMode = 1;

    // Plays the movie: ends at once (see above) unless movies are held. Returns the reason it
    // ends with, or -1 while it is held.
    int Play();
    void Pause();
    // Stops a playing movie (no notification: the system posts none for a stop it was asked for).
    void Stop();
    bool IsPlaying() const;

    // One observer per notification (a later one replaces it); it gets the finish reason.
    void AddObserver(MPMoviePlayerNotification notification, std::function<void(MPMovieFinishReason)> observer);
    void RemoveObserver(MPMoviePlayerNotification notification);
    bool HasObserver(MPMoviePlayerNotification notification) const;
    // Posts the notification on the main run loop; it reaches the observer registered when the
    // loop performs it, and nothing once the player is gone.
    void PostNotification(MPMoviePlayerNotification notification, MPMovieFinishReason reason);

private:
    struct State;
    std::string m_ContentPath;
    std::shared_ptr<State> m_State;
};

// Settings of the stand-in (tests): movies held until stopped; movies that fail to load.
void MPMoviePlayerSetHoldMovies(bool hold);
void MPMoviePlayerSetLoadFails(bool fails);
void MPMoviePlayerResetSettings();
