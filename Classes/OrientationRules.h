#pragma once
// The interface orientation's codes and rules, shared by the engine's, the splash screen's and the
// movie's controllers: the rotation answers for a requested orientation and an allowed mask (and
// the same from the screen manager's), the conversions between the platform's and the engine's
// codes, and the transform and bounds of a view in an orientation. Codes: 1 portrait, 2 portrait
// upside down, 3 and 4 landscape (numbered as the platform numbers them), 5 automatic rotation
// (requests only), 0 none; the allowed bit of code c is 1 << (c - 1). Main thread only.
#include "Platform/UIKit/UIView.h"

// The rotation answers.
bool ShouldAutorotateForRequest(int requested);
unsigned SupportedInterfaceOrientationsFor(int requested, int allowedMask);
bool ShouldAutorotateToInterfaceOrientationFor(int proposedUIOrientation, int requested, int allowedMask);
// The screen manager's requested orientation and allowed mask (0 without a screen manager), and
// the same answers from them.
int EngineRequestedOrientation();
int EngineAllowedOrientations();
bool EngineShouldAutorotate();
unsigned EngineSupportedInterfaceOrientations();
bool EngineShouldAutorotateToInterfaceOrientation(int proposedUIOrientation);

int ConvertToEngineOrientation(int uiOrientation, int* bit = nullptr);
int ToUIOrientation(int code);
CGAffineTransform OrientationTransform(int code);
CGRect OrientationBounds(int code);
void ApplyViewOrientation(UIView* view, int code);
// The orientation the bundle names ("UIInterfaceOrientation"), else the controller's current one.
int InitialInterfaceOrientation(UIViewController* controller);
