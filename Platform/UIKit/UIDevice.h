#pragma once
// Stand-in for the device and its main screen as the shell asks about them: the system version,
// the device generation and kind (phone or tablet), the orientation notifications, and the main
// screen's bounds (points) and scale. Each is a setting of the stand-in; the defaults describe the
// newest device the engine's tables name: an iPhone of generation 8 (320 x 480 points at scale 2).
// Main thread only.
#include "Platform/UIKit/UIGeometry.h"

enum UIUserInterfaceIdiom
{
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

// The device generation code (8 unless set).
int UIDeviceGetGeneration();
void UIDeviceSetGeneration(int generation);

// The kind of device; a device that does not answer to the idiom query counts as a phone.
UIUserInterfaceIdiom UIDeviceGetUserInterfaceIdiom();
void UIDeviceSetUserInterfaceIdiom(UIUserInterfaceIdiom idiom);

// beginGeneratingDeviceOrientationNotifications and its query.
bool UIDeviceIsGeneratingOrientationNotifications();
void UIDeviceBeginGeneratingOrientationNotifications();
void UIDeviceEndGeneratingOrientationNotifications();

// The main screen: bounds in points (origin 0, 0), the display scale, and whether the screen
// answers to "scale" (screens of systems before 4.0 do not; the scale is then 1).
CGRect UIScreenGetMainBounds();
float UIScreenGetMainScale();
bool UIScreenRespondsToScale();
void UIScreenSetMain(float widthPoints, float heightPoints, float scale, bool respondsToScale = true);

// Back to the defaults (tests).
void UIDeviceResetSettings();
