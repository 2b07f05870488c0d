/*
 * Decides which orientations the interface may take and turns an orientation code into a view's
 * transform and bounds. The rotation rules are plain functions of a request and an allowed mask;
 * the Engine variants read both from the screen manager at each call and pass them on, so no state
 * is kept here. Request 5 leaves the choice to the mask, while a request from 1 to 4 pins one
 * orientation and the mask is not consulted.
 */
#include "Classes/OrientationRules.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <string>

namespace
{
const float kPi = 3.14159265358979323846f;
}

int EngineRequestedOrientation()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetRequestedOrientation() : 0;
}

int EngineAllowedOrientations()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetAllowedOrientations() : 0;
}

bool ShouldAutorotateForRequest(int requested)
{
    return requested == 5;
}

unsigned SupportedInterfaceOrientationsFor(int requested, int allowedMask)
{
    // UIKit's bits: portrait 2, upside down 4, code 3 (landscape right) 8, code 4 (left) 16.
    if (requested == 5)
        return static_cast<unsigned>(allowedMask & 15) << 1;
    // A fixed request yields its single bit, so 3 gives 1 << 3 = 8. In the automatic case above, a
    // mask of 12 (codes 3 and 4) gives 12 << 1 = 24, which is 8 | 16.
    if (requested >= 1 && requested <= 4)
        return 1u << requested;
    // Requests outside 1 to 5, including the 0 used without a screen manager, fall back to
    // portrait.
    return 2;
}

bool ShouldAutorotateToInterfaceOrientationFor(int proposedUIOrientation, int requested, int allowedMask)
{
    int bit = 0;
    const int code = ConvertToEngineOrientation(proposedUIOrientation, &bit);
    if (requested == 5)
        return (allowedMask & bit) != 0;
    return code == requested;
}

bool EngineShouldAutorotate() { return ShouldAutorotateForRequest(EngineRequestedOrientation()); }
unsigned EngineSupportedInterfaceOrientations() { return SupportedInterfaceOrientationsFor(EngineRequestedOrientation(), EngineAllowedOrientations()); }

bool EngineShouldAutorotateToInterfaceOrientation(int orientation)
{
    return ShouldAutorotateToInterfaceOrientationFor(orientation, EngineRequestedOrientation(), EngineAllowedOrientations());
}

int ConvertToEngineOrientation(int uiOrientation, int* bit)
{
    // Values other than 2, 3 and 4 count as portrait, which keeps code within 1 to 4 and the shift
    // below non-negative. Orientation 3 gives bit 1 << 2 = 4.
    int code = 1;
    if (uiOrientation == 2 || uiOrientation == 3 || uiOrientation == 4)
        code = uiOrientation;
    if (bit != nullptr)
        *bit = 1 << (code - 1);
    return code;
}

int ToUIOrientation(int code)
{
    return code >= 1 && code <= 4 ? code : 1;
}

CGAffineTransform OrientationTransform(int code)
{
    switch (code)
    {
    case 2: return CGAffineTransform::Rotation(kPi);
    case 3: return CGAffineTransform::Rotation(kPi / 2.0f);
    case 4: return CGAffineTransform::Rotation(-kPi / 2.0f);
    default: return CGAffineTransform::Identity();
    }
}

CGRect OrientationBounds(int code)
{
    // The swap relies on the main bounds being those of portrait: 320 x 480 becomes 480 x 320 for
    // codes 3 and 4.
    CGRect bounds = UIScreenGetMainBounds();
    if (code == 3 || code == 4)
    {
        const float width = bounds.width;
        bounds.width = bounds.height;
        bounds.height = width;
    }
    return bounds;
}

void ApplyViewOrientation(UIView* view, int code)
{
    if (view == nullptr)
        return;
    view->SetTransform(OrientationTransform(code));
    // Bounds are in the view's own, untransformed coordinates, so a quarter turn needs the swapped
    // size here.
    view->SetBounds(OrientationBounds(code));
}

int InitialInterfaceOrientation(UIViewController* controller)
{
    const std::string value = NSBundleGetInfoString("UIInterfaceOrientation");
    if (value == "UIInterfaceOrientationPortrait")
        return 1;
    if (value == "UIInterfaceOrientationPortraitUpsideDown")
        return 2;
    if (value == "UIInterfaceOrientationLandscapeLeft")
        return 4;
    if (value == "UIInterfaceOrientationLandscapeRight")
        return 3;
    // Without a recognised name in the bundle the controller decides, and without a controller the
    // answer is portrait.
    const int orientation = controller != nullptr ? controller->GetInterfaceOrientation() : 1;
    return orientation == 2 || orientation == 3 || orientation == 4 ? orientation : 1;
}
