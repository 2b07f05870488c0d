/*
 * Owns the window, the engine view and its controller, and keeps the interface orientation in step
 * between the engine and the platform. Rotations come in two ways: the platform's controller
 * callbacks record the new code and tell the screen manager, while engine requests and pending
 * codes go through UpdateInterfaceOrientation to ApplyInterfaceOrientation, which turns the view
 * itself. The file-level statics are the shared state, with codes in the engine's numbering.
 * CreateWindowAndViews has to run before ShowEngineView, and DestroyWindowAndViews returns the
 * orientation state to its starting values.
 */
#include "Classes/InterfaceOrientation.h"

#include "Classes/GlesSupport.h"
#include "Classes/ShellState.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
UIWindow* s_Window = nullptr;
EAGLView* s_View = nullptr;
MirelViewController* s_ViewController = nullptr;
// Starts at code 1, the same value DestroyWindowAndViews puts back.
int s_CurrentOrientation = 1;
// 0 means nothing is pending.
int s_PendingOrientation = 0;
// Stays set until UpdateInterfaceOrientation finds the engine requesting code 5.
bool s_RotationCheckRequested = false;
bool s_LegacyAutorotateAdded = false;

void SetScreenOrientation(int code)
{
    // Without a screen manager the code is dropped here; s_CurrentOrientation still records it for
    // the callers.
    if (ScreenManager* screen = GetScreenManager())
        screen->SetScreenOrientation(code);
}
}

const char* const kMirelViewWillRotate = "kMirelViewWillRotate";
const char* const kMirelViewDidRotate = "kMirelViewDidRotate";

EAGLView::EAGLView(const CGRect& frame) : UIView(frame)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    // Starting from the frame's size keeps a first layout at that same size from asking for a new
    // surface.
    m_LastSize.width = frame.width;
    m_LastSize.height = frame.height;
}

void EAGLView::LayoutSubviews()
{
    const CGRect& bounds = GetBounds();
    // Layout passes that leave the size alone must not cost a surface re-creation. A change just
    // raises the flag here; the GL objects are not touched during layout.
    if (bounds.width != m_LastSize.width || bounds.height != m_LastSize.height)
    {
        GetShellState().surfaceNeedsRecreate = true;
        m_LastSize.width = bounds.width;
        m_LastSize.height = bounds.height;
    }
}

void EAGLView::TouchesBegan(const UITouchSet& touches, const UIEvent& event) { iPhoneInput::TouchesBegan(touches, event); }
void EAGLView::TouchesMoved(const UITouchSet& touches, const UIEvent& event) { iPhoneInput::TouchesMoved(touches, event); }
void EAGLView::TouchesEnded(const UITouchSet& touches, const UIEvent& event) { iPhoneInput::TouchesEnded(touches, event); }
void EAGLView::TouchesCancelled(const UITouchSet& touches, const UIEvent& event) { iPhoneInput::TouchesCancelled(touches, event); }

void MirelViewController::WillRotateToInterfaceOrientation(int orientation, double)
{
    // The code is stored and passed on before the notification goes out, so observers that ask for
    // the current orientation get the new one. The view is not transformed on this path.
    s_CurrentOrientation = ConvertToEngineOrientation(orientation);
    SetScreenOrientation(s_CurrentOrientation);
    NSNotificationCenterPost(kMirelViewWillRotate, this);
}

void MirelViewController::DidRotateFromInterfaceOrientation(int)
{
    NSNotificationCenterPost(kMirelViewDidRotate, this);
}

bool MirelViewController::ShouldAutorotate() { return EngineShouldAutorotate(); }
unsigned MirelViewController::SupportedInterfaceOrientations() { return EngineSupportedInterfaceOrientations(); }
bool MirelViewController::ShouldAutorotateToInterfaceOrientation(int orientation) { return EngineShouldAutorotateToInterfaceOrientation(orientation); }

bool MirelViewController::RespondsToLegacyAutorotate()
{
    return s_LegacyAutorotateAdded;
}

void MirelViewController::AddLegacyAutorotateMethod()
{
    s_LegacyAutorotateAdded = true;
}

void CreateWindowAndViews()
{
    // A repeated call keeps the existing window and views.
    if (s_Window != nullptr)
        return;
    const CGRect bounds = UIScreenGetMainBounds();
    s_Window = new UIWindow(bounds);
    s_View = new EAGLView(bounds);
    // The surface code needs the view before the graphics device is created, so it is handed over
    // as soon as it exists.
    SetSurfaceView(s_View);
    ApplyContentScale(s_View);
    // Systems from 6.0 on use ShouldAutorotate and SupportedInterfaceOrientations; older ones ask
    // ShouldAutorotateToInterfaceOrientation, which this flag makes the controller answer to.
    if (!UIDeviceSystemVersionAtLeast("6.0"))
        MirelViewController::AddLegacyAutorotateMethod();
    s_ViewController = new MirelViewController();
    s_ViewController->wantsFullScreenLayout = true;
    s_ViewController->SetView(s_View);
    UIViewSetAnimationsEnabled(false);
    // The splash screen is the window's first content; showing the window opens the desktop
    // window at the splash view's size when a display is present.
    CreateSplashController(s_Window);
    s_Window->MakeKeyAndVisible();
}

void ShowEngineView()
{
    // The indicator and splash go away even when there is no window to show the engine view in.
    HideActivityIndicator();
    RemoveSplashScreen();
    if (s_Window == nullptr)
        return;
    s_Window->AddSubview(s_View);
    s_Window->SetRootViewController(s_ViewController);
    s_Window->BringSubviewToFront(s_View);
    // The controller may already report another orientation than the stored one, so the view is
    // brought in line once it is attached.
    UpdateControllerOrientation(s_ViewController);
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Animations, switched off at creation, come back just for players that use the system's
    // autorotation; missing settings leave them off.
    UIViewSetAnimationsEnabled(settings != nullptr && settings->GetUseOSAutorotation());
}

void DestroyWindowAndViews()
{
    HideActivityIndicator();
    RemoveSplashScreen();
    delete s_ViewController;
    s_ViewController = nullptr;
    // The surface code lets go of the view before the view is deleted, so it is not left with a
    // dangling pointer.
    SetSurfaceView(nullptr);
    delete s_View;
    s_View = nullptr;
    delete s_Window;
    s_Window = nullptr;
    s_CurrentOrientation = 1;
    s_PendingOrientation = 0;
    s_RotationCheckRequested = false;
}

UIWindow* GetWindow() { return s_Window; }
EAGLView* GetEAGLView() { return s_View; }
MirelViewController* GetMirelViewController() { return s_ViewController; }
int GetCurrentInterfaceOrientation() { return s_CurrentOrientation; }

void ApplyInterfaceOrientation(int code)
{
    // Lets the device finish its outstanding work before the view's geometry changes; before the
    // engine is ready for rendering the wait is skipped.
    if (GetShellState().engineReadyForRendering)
        GfxDeviceFinish();
    // One transaction: the keyboard's views hide while the view turns and the status bar follows.
    TouchScreenKeyboard::HideViewsForRotation();
    SetScreenOrientation(code);
    ApplyViewOrientation(s_View, code);
    if (UIApplication* application = UIApplication::GetShared())
        application->SetStatusBarOrientation(ToUIOrientation(code));
    // A second transaction brings them back.
    TouchScreenKeyboard::RestoreViewsAfterRotation();
    // Stored last, so code running inside the steps above still reads the previous orientation
    // when the call comes from UpdateInterfaceOrientation.
    s_CurrentOrientation = code;
}

void UpdateControllerOrientation(UIViewController* controller)
{
    if (controller == nullptr)
        return;
    // The controller reports the platform's numbering, which has to be converted before it can be
    // compared with the stored code.
    const int code = ConvertToEngineOrientation(controller->GetInterfaceOrientation());
    if (code == s_CurrentOrientation)
        return;
    s_CurrentOrientation = code;
    SetScreenOrientation(code);
    // Code 1 is recorded and reported without turning the view. With 1 stored and a controller
    // converting to 3, the view is turned to 3.
    if (code != 1)
        ApplyInterfaceOrientation(code);
}

void UpdateInterfaceOrientation()
{
    const int requested = EngineRequestedOrientation();
    if (requested == 5)
    {
        // The platform is asked once per RequestRotationCheck. The flag is cleared on systems
        // before 5.0 too, where the attempt is not made.
        if (UIDeviceSystemVersionAtLeast("5.0") && s_RotationCheckRequested)
            UIViewControllerAttemptRotationToDeviceOrientation();
        s_RotationCheckRequested = false;
    }
    // A pending code wins over the engine's request and uses up this call. With current 1, pending
    // 2 and requested 3, this call applies 2 and the next one applies 3, if the request still
    // stands.
    if (s_PendingOrientation != 0)
    {
        if (s_PendingOrientation != s_CurrentOrientation)
            ApplyInterfaceOrientation(s_PendingOrientation);
        // Cleared even when it matched the current orientation, so it cannot take effect later.
        s_PendingOrientation = 0;
        return;
    }
    // 0 (no request) and values outside the codes leave the interface as it is.
    if (requested < 1 || requested > 4 || requested == s_CurrentOrientation)
        return;
    ApplyInterfaceOrientation(requested);
}

void RequestRotationCheck()
{
    s_RotationCheckRequested = true;
}

void SetPendingOrientation(int code)
{
    // A later code replaces one not yet applied, and 0 withdraws it.
    s_PendingOrientation = code;
}
