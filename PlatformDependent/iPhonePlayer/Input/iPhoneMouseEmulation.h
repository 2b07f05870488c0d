#pragma once
// The mouse of a device without one, from the touch slots (iPhoneInputImpl.h), once per input
// frame: the number of fingers down holds mouse buttons 0, 1 and 2 (keys 323 to 325 of the input
// manager), the mean place of the touches reported this frame is the pointer, and the GUI gets
// the matching mouse events (move or drag, down, up, and after each up one more far off screen).
// Main thread only.
class InputEvent;

// Called only by iPhoneInput::NewInputFrame.
void EmulateMouseFromTouches();
// Step 3 of the emulation: the GUI's move or drag, and a down or up for each button that changed.
void QueueEmulatedGUIEvents();
void QueueEmulatedButtonEvent(int button, bool down);
// A default event at the pointer in GUI coordinates (origin top left), pressure 1, click count
// the largest tap count of the touches down (at least 1).
void MakeEmulatedMouseEvent(InputEvent& event);
// The emulation's start state: pointer (0, 0), no touch, no button (iPhoneInput::Init).
void ResetMouseEmulation();
