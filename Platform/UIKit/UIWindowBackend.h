#pragma once
// The window back end of the view layer: when a display is present (DISPLAY names an X server),
// the key window is shown as a desktop window through SDL2, sized to its front view's bounds times
// that view's content scale. Its events are pumped on the main run loop: the mouse (button 1) and
// touch screens arrive as touches of the key window, closing the window ends the application
// (UIApplicationTerminate), minimising it sends the application to the background and restoring
// it brings it back. Without a display nothing opens and everything runs headless. Main thread.
class UIWindow;

// Opens the desktop window for the window (once); false when no display is present or the window
// cannot be opened (the reason is printed; the application then runs headless).
bool UIWindowBackendOpen(UIWindow& window);
void UIWindowBackendClose();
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

// Tests of the shell in one process keep the back end off, whatever the environment says.
void UIWindowBackendSetAllowed(bool allowed);
