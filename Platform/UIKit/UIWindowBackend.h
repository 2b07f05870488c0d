#pragma once
// The window back end of the view layer: when a display is present (DISPLAY names an X server),
// the key window is shown as a desktop window through SDL2, sized to its front view's bounds times
// that view's content scale. Its events are pumped on the main run loop: the mouse (button 1) and
// touch screens arrive as touches of the key window, closing the window ends the application
// (UIApplicationTerminate), minimising it sends the application to the background and restoring
// it brings it back. Touch-screen fingers are touches with their own ids, the mouse one more
// (id 1); tap counts are the window's click counts. Without a display nothing opens and everything runs headless. Main thread.
#include "Platform/UIKit/UIView.h"

// Opens the desktop window for the window (once); false when no display is present or the window
// cannot be opened (the reason is printed; the application then runs headless).
bool UIWindowBackendOpen(UIWindow& window);
void UIWindowBackendClose();
// Whether UIWindowBackendOpen would try to open a desktop window: a display is present and the
// back end is allowed.
bool UIWindowBackendDisplayPresent();
bool UIWindowBackendIsOpen();
// The key window's views changed: the desktop window follows the front view's size.
void UIWindowBackendViewChanged();

// What an EGL window surface needs of the desktop window: the X11 display and window and the
// window's visual. False when no window is open.
struct UIWindowNativeHandles
{
    void* display = nullptr;
    unsigned long window = 0;
    unsigned long visualID = 0;
    int width = 0;    // pixels
    int height = 0;
};
bool UIWindowBackendGetNativeHandles(UIWindowNativeHandles& handles);

// What the desktop window hands on, in the order it does, for the player's input recording:
// touches in window pixels (origin top left), and the text and keys (by their input-manager
// names, "backspace" and "return") it types into the on-screen keyboard while that shows; a key
// whose press was typed there reports its release too.
class UIWindowInputObserver
{
public:
    virtual ~UIWindowInputObserver() = default;
    virtual void WindowTouch(UITouchPhase phase, int finger, int x, int y) = 0;
    virtual void WindowText(const char* utf8) = 0;
    virtual void WindowKey(const char* name, bool down) = 0;
};
// null: none. The observer must outlive its use.
void UIWindowBackendSetInputObserver(UIWindowInputObserver* observer);

// The desktop's screen saver while the window is open (the system idle timer): on unless turned
// off; the choice holds for windows opened later.
void UIWindowBackendSetScreenSaverEnabled(bool enabled);

// Tests of the shell in one process keep the back end off, whatever the environment says.
void UIWindowBackendSetAllowed(bool allowed);
