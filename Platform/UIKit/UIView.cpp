/*
 * Keeps the view tree, the key window and the path touches take to a view. Superview and subviews
 * point at each other without ownership, so the tree functions update both sides before they tell
 * the window back end. Touches enter through UIKitDeliverTouches, pass the on-screen keyboard
 * first and then reach the key window's touch target; the pixel size and the point conversion use
 * that same target.
 */
#include "Platform/UIKit/UIView.h"

#include "Platform/UIKit/UIKeyboardKeys.h"
#include "Platform/UIKit/UIWindowBackend.h"

#include <algorithm>

namespace
{
UIWindow* s_KeyWindow = nullptr;
int s_RotationAttempts = 0;
bool s_AnimationsEnabled = true;
}

UIView::UIView(const CGRect& frame) : m_Frame(frame), m_Bounds(frame)
{
    // The bounds keep the size and drop the origin: a frame of 10, 20, 100, 50 gives bounds of 0,
    // 0, 100, 50.
    m_Bounds.x = 0.0f;
    m_Bounds.y = 0.0f;
}

UIView::~UIView()
{
    // Both directions are unlinked, since neither the superview nor the subviews are owned and
    // they may outlive this view.
    RemoveFromSuperview();
    for (UIView* view : m_Subviews)
        view->m_Superview = nullptr;
}

void UIView::SetBounds(const CGRect& bounds)
{
    m_Bounds = bounds;
    LayoutSubviews();
    UIWindowBackendViewChanged();
}

void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // Leaves the old superview first, so a view is in one list at a time; adding it again to the
    // same view moves it to the front.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
    UIWindowBackendViewChanged();
}

void UIView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
    UIWindowBackendViewChanged();
}

void UIView::BringSubviewToFront(UIView* view)
{
    std::vector<UIView*>::iterator found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
    UIWindowBackendViewChanged();
}

UIWindow::~UIWindow()
{
    if (s_KeyWindow == this)
    {
        // Cleared before the back end closes, so nothing called from there finds a window that is
        // being destroyed.
        s_KeyWindow = nullptr;
        UIWindowBackendClose();
    }
}

void UIWindow::MakeKeyAndVisible()
{
    s_KeyWindow = this;
    UIWindowBackendOpen(*this);
}

UIWindow* UIWindow::GetKeyWindow()
{
    return s_KeyWindow;
}

UIView* UIWindow::GetTouchTarget()
{
    // The front subview that is shown: hidden views get no touches.
    for (auto view = GetSubviews().rbegin(); view != GetSubviews().rend(); ++view)
    {
        if (!(*view)->hidden)
            return *view;
    }
    return this;
}

void UIViewController::PresentModalViewController(UIViewController* controller, bool /*animated*/)
{
    m_ModalViewController = controller;
}

void UIViewController::DismissModalViewController(bool /*animated*/)
{
    m_ModalViewController = nullptr;
}

void UIViewController::RotateToInterfaceOrientation(int orientation)
{
    const int from = m_InterfaceOrientation;
    // Turning from 1 to 3, this hook gets 3 while GetInterfaceOrientation still gives 1; the
    // did-rotate hook gets 1 while it gives 3.
    WillRotateToInterfaceOrientation(orientation, 0.0);
    m_InterfaceOrientation = orientation;
    DidRotateFromInterfaceOrientation(from);
}

void UIViewControllerAttemptRotationToDeviceOrientation()
{
    ++s_RotationAttempts;
}

int UIViewControllerGetRotationAttemptCount()
{
    return s_RotationAttempts;
}

void UIViewSetAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool UIViewAreAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

void UIImageView::SetImage(UIImage* image)
{
    // Setting the same image again must not delete it, as the pointer stays in use.
    if (image != m_Image)
        delete m_Image;
    m_Image = image;
}

void UIKitDeliverTouches(UITouchPhase phase, const UITouchSet& delivered, const UITouchSet& allTouches)
{
    if (s_KeyWindow == nullptr || delivered.empty())
        return;
    // Touches on the on-screen keyboard are its own: they type, the views never see them.
    UITouchSet touches = delivered;
    UIEvent event;
    event.allTouches = allTouches;
    if (!UIKeyboardTakeTouches(phase, touches, event.allTouches))
        return;
    UIView* target = s_KeyWindow->GetTouchTarget();
    switch (phase)
    {
    case UITouchPhaseBegan: target->TouchesBegan(touches, event); break;
    case UITouchPhaseMoved:
    case UITouchPhaseStationary: target->TouchesMoved(touches, event); break;
    case UITouchPhaseEnded: target->TouchesEnded(touches, event); break;
    case UITouchPhaseCancelled: target->TouchesCancelled(touches, event); break;
    }
}

bool UIKitGetTouchTargetPixelSize(int& width, int& height)
{
    if (s_KeyWindow == nullptr)
        return false;
    UIView* front = s_KeyWindow->GetTouchTarget();
    const float scale = front->GetContentScaleFactor();
    // Adding 0.5 rounds to the nearest pixel: 101 points at scale 1.5 are 151.5, which becomes
    // 152.
    width = static_cast<int>(front->GetBounds().width * scale + 0.5f);
    height = static_cast<int>(front->GetBounds().height * scale + 0.5f);
    return true;
}

void UIKitWindowPixelsToPoints(float x, float y, float& pointX, float& pointY)
{
    const float scale = s_KeyWindow != nullptr ? s_KeyWindow->GetTouchTarget()->GetContentScaleFactor() : 1.0f;
    // A scale of 0 or less counts as 1, which avoids dividing by zero; at scale 2, pixel 100 is
    // point 50.
    pointX = x / (scale > 0.0f ? scale : 1.0f);
    pointY = y / (scale > 0.0f ? scale : 1.0f);
}
