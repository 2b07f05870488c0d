#pragma once
// Stand-in for UIKit's view layer as the shell uses it: views with bounds, transform and content
// scale in a tree, the window at its root, view controllers with their rotation questions, an
// image view and an activity indicator, and touches delivered to the front view of the key window.
//
// When a display is present the key window is shown in a real desktop window (the window back
// end, UIWindowBackend.h), sized to its front view's bounds times the content scale; mouse and
// touch input of that window arrive as touches. Without a display nothing is shown and touches
// come only from tests (UIKitDeliverTouches). Main thread only.
#include "Platform/UIKit/UIGeometry.h"

#include <string>
#include <vector>

enum UITouchPhase
{
    UITouchPhaseBegan,
    UITouchPhaseMoved,
    UITouchPhaseStationary,
    UITouchPhaseEnded,
    UITouchPhaseCancelled,
};

// One finger (or the mouse): stable id while it touches, location in the view's points.
struct UITouch
{
    int id = 0;
    UITouchPhase phase = UITouchPhaseBegan;
    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    int tapCount = 1;
    double timestamp = 0.0;
};
typedef std::vector<UITouch> UITouchSet;

// The touch event: every touch currently on the screen (allTouches).
struct UIEvent
{
    UITouchSet allTouches;
};

class UIView
{
public:
    explicit UIView(const CGRect& frame);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    // The frame the view was made with, in its superview's points.
    const CGRect& GetFrame() const { return m_Frame; }
    const CGRect& GetBounds() const { return m_Bounds; }
    // Stores the bounds and lays the view out (layoutSubviews), as the next layout pass would.
    void SetBounds(const CGRect& bounds);
    const CGAffineTransform& GetTransform() const { return m_Transform; }
    void SetTransform(const CGAffineTransform& transform) { m_Transform = transform; }
    float GetContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale) { m_ContentScale = scale; }
    // Whether the view answers to contentScaleFactor (views of systems before 4.0 do not).
    virtual bool RespondsToContentScaleFactor() const { return true; }

    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    // A number the application gives the view to find it again (0 unless set).
    int tag = 0;
    // A hidden view is not shown and gets no touches (its subviews neither).
    bool hidden = false;
    bool autoresizesSubviews = false;
    unsigned autoresizingMask = 0;
    bool opaque = true;

    // The view tree; a view does not own its subviews.
    void AddSubview(UIView* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIView* view);
    UIView* GetSuperview() const { return m_Superview; }
    const std::vector<UIView*>& GetSubviews() const { return m_Subviews; }

    virtual void LayoutSubviews() {}
    virtual void TouchesBegan(const UITouchSet&, const UIEvent&) {}
    virtual void TouchesMoved(const UITouchSet&, const UIEvent&) {}
    virtual void TouchesEnded(const UITouchSet&, const UIEvent&) {}
    virtual void TouchesCancelled(const UITouchSet&, const UIEvent&) {}

private:
    CGRect m_Frame;
    CGRect m_Bounds;
    CGAffineTransform m_Transform;
    float m_ContentScale = 1.0f;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
};

class UIViewController;

class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame) : UIView(frame) {}
    ~UIWindow() override;

    // Makes this the key window; with a display present the window back end shows it.
    void MakeKeyAndVisible();
    static UIWindow* GetKeyWindow();

    UIViewController* GetRootViewController() const { return m_RootViewController; }
    void SetRootViewController(UIViewController* controller) { m_RootViewController = controller; }

    // The view that receives touches: the front subview that is not hidden, else the window.
    UIView* GetTouchTarget();

private:
    UIViewController* m_RootViewController = nullptr;
};

// UIKit's interface orientations (the engine's codes 1 to 4 use the same numbers).
enum UIInterfaceOrientation
{
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

class UIViewController
{
public:
    virtual ~UIViewController() {}

    UIView* GetView() const { return m_View; }
    void SetView(UIView* view) { m_View = view; }
    bool wantsFullScreenLayout = false;

    // The orientation UIKit has laid the controller out for.
    int GetInterfaceOrientation() const { return m_InterfaceOrientation; }

    virtual void WillRotateToInterfaceOrientation(int /*orientation*/, double /*duration*/) {}
    virtual void DidRotateFromInterfaceOrientation(int /*fromOrientation*/) {}
    virtual bool ShouldAutorotate() { return true; }
    // UIKit's mask of orientations: portrait 2, upside down 4, landscape right 8, left 16.
    virtual unsigned SupportedInterfaceOrientations() { return 2; }

    // UIKit rotating the interface (the device turned and the controller allowed it): will-rotate,
    // the new orientation, did-rotate.
    void RotateToInterfaceOrientation(int orientation);

    // presentModalViewController:animated: / dismissModalViewControllerAnimated: the controller
    // shown over this one (not owned; null when none).
    void PresentModalViewController(UIViewController* controller, bool animated);
    void DismissModalViewController(bool animated);
    UIViewController* GetModalViewController() const { return m_ModalViewController; }

private:
    UIView* m_View = nullptr;
    int m_InterfaceOrientation = UIInterfaceOrientationPortrait;
    UIViewController* m_ModalViewController = nullptr;
};

// attemptRotationToDeviceOrientation: how often it was asked (the device never turns here).
void UIViewControllerAttemptRotationToDeviceOrientation();
int UIViewControllerGetRotationAttemptCount();

// setAnimationsEnabled: of UIView.
void UIViewSetAnimationsEnabled(bool enabled);
bool UIViewAreAnimationsEnabled();

// An image loaded from a file (a PNG of the bundle); the stand-in keeps its path.
struct UIImage
{
    std::string path;
};

class UIImageView : public UIView
{
public:
    explicit UIImageView(const CGRect& frame) : UIView(frame) {}
    ~UIImageView() override { delete m_Image; }

    // Takes ownership of the image (null: none).
    void SetImage(UIImage* image);
    const UIImage* GetImage() const { return m_Image; }

private:
    UIImage* m_Image = nullptr;
};

class UIActivityIndicatorView : public UIView
{
public:
    UIActivityIndicatorView(int style, const CGRect& frame) : UIView(frame), m_Style(style) {}
    int GetStyle() const { return m_Style; }
    void StartAnimating() { m_Animating = true; }
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }
    void SetCenter(float x, float y) { m_CenterX = x; m_CenterY = y; }
    float GetCenterX() const { return m_CenterX; }
    float GetCenterY() const { return m_CenterY; }

private:
    int m_Style;
    bool m_Animating = false;
    float m_CenterX = 0.0f, m_CenterY = 0.0f;
};

// Hands touches of one phase to the key window's touch target: the touches of the callback
// and, as the event, every touch now on the screen. What the window back end calls, and tests.
void UIKitDeliverTouches(UITouchPhase phase, const UITouchSet& touches, const UITouchSet& allTouches);

// The key window's touch target in pixels (its bounds times its content scale): the size of the
// desktop window that shows it. False without a key window.
bool UIKitGetTouchTargetPixelSize(int& width, int& height);
// A location in window pixels (origin top left) in the touch target's points.
void UIKitWindowPixelsToPoints(float x, float y, float& pointX, float& pointY);
