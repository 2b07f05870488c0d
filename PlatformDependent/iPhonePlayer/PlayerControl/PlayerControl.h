#pragma once
// How the ad and movie services reach the player and the shell: pausing and resuming, the
// drawing view, the root view controller and the application's first window. The shell installs
// its own functions at start (AppController.cpp); until then pausing goes straight to the
// player's pause state and the views are the key window's. Tests install recording ones. Main
// thread only.
#include <string>

class MPMoviePlayerViewController;
class UIView;
class UIViewController;
class UIWindow;

struct PlayerControl
{
    // SetApplicationPaused of the shell: state 2 and the preferences synchronised, or running.
    void (*setApplicationPaused)(bool paused);
    // SetPlayerPause of the player (0 running, 1 paused, 2 paused in the background).
    void (*setPlayerPause)(int state);
    UIView* (*drawingView)();
    UIViewController* (*rootViewController)();
    UIWindow* (*firstWindow)();
    // The application's video view controller for a movie (the shell's class, initialised
    // first); the caller owns it. By default a plain movie player view controller.
    MPMoviePlayerViewController* (*createVideoViewController)(const std::string& url);
};

PlayerControl& GetPlayerControl();
// Back to the defaults above.
void ResetPlayerControl();
