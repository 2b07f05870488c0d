#pragma once
// Stand-in for the device and its main screen as the shell asks about them: the hardware model
// string ("hw.machine"), the system name and version, the device kind (phone or tablet), the
// orientation notifications, and the main screen's bounds (points) and scale. Each is a setting of
// the stand-in; the defaults describe an iPhone "iPhone3,1" (generation 8) of 320 x 480 points at
// scale 2. Main thread only.
#include "Platform/UIKit/UIGeometry.h"

#include <string>

enum UIUserInterfaceIdiom
{
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

// The hardware model string, as the system's "hw.machine" value gives it ("iPhone3,1" unless
// set; any text, also empty or long).
const char* UIDeviceGetHardwareModel();
void UIDeviceSetHardwareModel(const char* model);

// The system name ("iPhone OS" unless set). The system version is in UIApplication.h
// (UIDeviceGetSystemVersion); UIDeviceSetSystemVersion overrides it (null or "": the default).
const char* UIDeviceGetSystemName();
void UIDeviceSetSystemName(const char* name);
void UIDeviceSetSystemVersion(const char* version);

// The first entry of the user's preferred languages ("AppleLanguages"), "" for an empty list.
// Unless set, taken from the environment: the first entry of LANGUAGE (':'-separated), else
// LC_ALL, LC_MESSAGES or LANG, the first one set ("en_US.UTF-8"). Null: back to the environment.
std::string UIDeviceGetFirstPreferredLanguage();
void UIDeviceSetFirstPreferredLanguage(const char* language);

// The kind of device; a device that does not answer to the idiom query counts as a phone.
UIUserInterfaceIdiom UIDeviceGetUserInterfaceIdiom();
void UIDeviceSetUserInterfaceIdiom(UIUserInterfaceIdiom idiom);

// beginGeneratingDeviceOrientationNotifications and its query.
bool UIDeviceIsGeneratingOrientationNotifications();
void UIDeviceBeginGeneratingOrientationNotifications();
void UIDeviceEndGeneratingOrientationNotifications();

// The device's physical orientation (UIDeviceOrientation): 0 unknown, 1 portrait, 2 portrait
// upside down, 3 landscape left, 4 landscape right, 5 face up, 6 face down. Portrait unless set:
// this system's device never turns.
int UIDeviceGetOrientation();
void UIDeviceSetOrientation(int orientation);

// The main screen: bounds in points (origin 0, 0), the display scale, and whether the screen
// answers to "scale" (screens of systems before 4.0 do not; the scale is then 1).
CGRect UIScreenGetMainBounds();
float UIScreenGetMainScale();
bool UIScreenRespondsToScale();
void UIScreenSetMain(float widthPoints, float heightPoints, float scale, bool respondsToScale = true);

// Back to the defaults (tests).
void UIDeviceResetSettings();
