/*
 * Keeps one process-wide settings record in memory and serves the device and main-screen getters
 * and setters straight from it. Setters overwrite fields without checking ranges or notifying
 * anyone, so a reader sees a change at its next call. The preferred language can also come from
 * the process environment, and the system version is held here merely as an override for another
 * reader.
 */
#include "Platform/UIKit/UIDevice.h"

#include <cstdlib>
#include <string>

namespace
{
struct DeviceSettings
{
    std::string hardwareModel = "iPhone3,1";
    std::string systemName = "iPhone OS";
    bool languageSet = false;
    std::string language;
    std::string systemVersion;   // empty: the environment's or the default (UIApplication.cpp)
    UIUserInterfaceIdiom idiom = UIUserInterfaceIdiomPhone;
    bool orientationNotifications = false;
    int orientation = 1;
    float screenWidth = 320.0f;
    float screenHeight = 480.0f;
    float screenScale = 2.0f;
    bool respondsToScale = true;
};
DeviceSettings s_Device;
}

// The pointer refers to the stored string's own buffer, so a later set or a reset can invalidate
// it; copy the text to keep it. The system name getter works the same way.
const char* UIDeviceGetHardwareModel() { return s_Device.hardwareModel.c_str(); }
void UIDeviceSetHardwareModel(const char* model) { s_Device.hardwareModel = model != nullptr ? model : ""; }
const char* UIDeviceGetSystemName() { return s_Device.systemName.c_str(); }
void UIDeviceSetSystemName(const char* name) { s_Device.systemName = name != nullptr ? name : ""; }
void UIDeviceSetSystemVersion(const char* version) { s_Device.systemVersion = version != nullptr ? version : ""; }

std::string UIDeviceGetFirstPreferredLanguage()
{
    // The flag is tested instead of the string, so a language set to "" is returned as an empty
    // list and does not fall through to the environment.
    if (s_Device.languageSet)
        return s_Device.language;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        const std::string tag(value);
        // Without a colon, find gives npos and substr keeps the whole value: "de:en" becomes "de",
        // while "en_US.UTF-8" comes back unchanged, encoding suffix included.
        return tag.substr(0, tag.find(':'));
    }
    return std::string();
}

void UIDeviceSetFirstPreferredLanguage(const char* language)
{
    s_Device.languageSet = language != nullptr;
    s_Device.language = language != nullptr ? language : "";
}

// The override of the system version, or null (read by UIDeviceGetSystemVersion).
const char* UIDeviceSystemVersionSetting() { return s_Device.systemVersion.empty() ? nullptr : s_Device.systemVersion.c_str(); }
UIUserInterfaceIdiom UIDeviceGetUserInterfaceIdiom() { return s_Device.idiom; }
void UIDeviceSetUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { s_Device.idiom = idiom; }
bool UIDeviceIsGeneratingOrientationNotifications() { return s_Device.orientationNotifications; }
void UIDeviceBeginGeneratingOrientationNotifications() { s_Device.orientationNotifications = true; }
void UIDeviceEndGeneratingOrientationNotifications() { s_Device.orientationNotifications = false; }
int UIDeviceGetOrientation() { return s_Device.orientation; }
void UIDeviceSetOrientation(int orientation) { s_Device.orientation = orientation; }

CGRect UIScreenGetMainBounds()
{
    CGRect bounds;
    bounds.width = s_Device.screenWidth;
    bounds.height = s_Device.screenHeight;
    return bounds;
}

float UIScreenGetMainScale()
{
    // The stored scale survives while the screen does not answer to it: with 2.0 stored and
    // respondsToScale false, callers get 1.0.
    return s_Device.respondsToScale ? s_Device.screenScale : 1.0f;
}

bool UIScreenRespondsToScale() { return s_Device.respondsToScale; }

void UIScreenSetMain(float widthPoints, float heightPoints, float scale, bool respondsToScale)
{
    s_Device.screenWidth = widthPoints;
    s_Device.screenHeight = heightPoints;
    s_Device.screenScale = scale;
    s_Device.respondsToScale = respondsToScale;
}

void UIDeviceResetSettings()
{
    s_Device = DeviceSettings();
}
