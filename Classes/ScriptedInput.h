#pragma once
// The player's input script replayed (-input-script, Runtime/Input/InputScript.h): each frame's
// events reach the engine before its repaint, on the paths the desktop window's own events take.
// Touches are touch sets handed to UIKitDeliverTouches (the view's callbacks, hence the touch
// slots, the emulated mouse and the touch records scripts read), posted in the run loop's
// tracking mode before the display link's pump; keys set the input manager's key state and
// queue a GUI key event with their code (backspace and return also type into the on-screen
// keyboard while it shows); text is typed into the on-screen keyboard. Events that cannot be
// replayed (a finger that is not down, coordinates outside the window) are logged with their
// line and left out; the run goes on. Main thread only.
struct InputScript;

namespace ScriptedInput
{
    // Replays script from now on (main, before the application starts).
    void Start(InputScript&& script);
    bool IsActive();

    // Before the display link's pump ahead of frame: posts the frame's touches in the tracking mode.
    void PostTouches(int frame);
    // At the input step of frame: the touches of the frame not posted yet (repaints not driven by
    // the display link), then its keys and text, in the script's order.
    void DeliverInput(int frame);

    // Whether the script asks for a screenshot of frame, and whether the run ends after frame.
    bool WantsScreenshot(int frame);
    bool EndsAfter(int frame);
}
