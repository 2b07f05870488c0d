#pragma once
// The window, the engine's view and its view controller, and the interface orientation: the
// engine keeps its current orientation, applies a requested orientation to the view (transform,
// bounds, status bar) and answers the platform's rotation questions by the orientation rules
// (OrientationRules.h, which also gives the codes). Main thread only.
#include "Classes/OrientationRules.h"
#include "Platform/UIKit/UIView.h"

// The view the engine draws into: it forwards touches to the input layer and asks for a surface
// re-creation when its size changes.
class EAGLView : public UIView
{
public:
    explicit EAGLView(const CGRect& frame);
    void LayoutSubviews() override;
    void TouchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void TouchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

private:
    CGSize m_LastSize;
};

// Notifications posted with the controller as object around a rotation.
extern const char* const kMirelViewWillRotate;
extern const char* const kMirelViewDidRotate;

class MirelViewController : public UIViewController
{
public:
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    bool ShouldAutorotate() override;
    unsigned SupportedInterfaceOrientations() override;
    // Added to the class at run time on systems older than 6.0 (RespondsToLegacyAutorotate).
    bool ShouldAutorotateToInterfaceOrientation(int orientation);
    static bool RespondsToLegacyAutorotate();
    static void AddLegacyAutorotateMethod();
};

void CreateWindowAndViews();
void ShowEngineView();
void DestroyWindowAndViews();
UIWindow* GetWindow();
EAGLView* GetEAGLView();
MirelViewController* GetMirelViewController();
int GetCurrentInterfaceOrientation();

void ApplyInterfaceOrientation(int code);
void UpdateControllerOrientation(UIViewController* controller);
void UpdateInterfaceOrientation();
void RequestRotationCheck();
void SetPendingOrientation(int code);
