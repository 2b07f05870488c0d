#pragma once
// Frames of the player's engine (PlayerEngineSuite) driven as the view and the frame driver
// drive them, with one finger's touch, and the engine's screenshots of them.
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Misc/Player/Player.h"
#include "tests/Runtime/Misc/PNGReadBack.h"

#include <string>

// One frame with the touch's change (phase -1: none; x, y in view points, y down): the touch
// callbacks, the input frame's end (the emulated mouse), then the player loop.
inline void PlayerFrameWithTouch(int touchPhase = -1, float x = 0, float y = 0)
{
    if (touchPhase >= 0)
    {
        UITouch touch;
        touch.id = 1;
        touch.phase = static_cast<UITouchPhase>(touchPhase);
        touch.x = touch.previousX = x;
        touch.y = touch.previousY = y;
        const UITouchSet touches = {touch};
        UIEvent event;
        event.allTouches = touches;
        if (touchPhase == UITouchPhaseBegan)
            iPhoneInput::TouchesBegan(touches, event);
        else
            iPhoneInput::TouchesEnded(touches, event);
    }
    iPhoneInput::NewInputFrame();
    PlayerLoop();
}

// The engine's screenshot of the frame the last player loop drew.
inline PNGReadBack PlayerScreenshot(const char* name)
{
    QueueScreenshot(name, 0);
    const std::string path = GetPendingScreenshotPath();
    CaptureScreenshotToFile();
    WaitForScreenshotWriter();
    return ReadPNGFile(path);
}
