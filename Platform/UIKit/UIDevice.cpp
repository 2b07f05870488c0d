#include "Platform/UIKit/UIDevice.h"

namespace
{
struct DeviceSettings
{
    int generation = 8;
    UIUserInterfaceIdiom idiom = UIUserInterfaceIdiomPhone;
    bool orientationNotifications = false;
    float screenWidth = 320.0f;
    float screenHeight = 480.0f;
    float screenScale = 2.0f;
    bool respondsToScale = true;
};
DeviceSettings s_Device;
}

int UIDeviceGetGeneration() { return s_Device.generation; }
void UIDeviceSetGeneration(int generation) { s_Device.generation = generation; }
UIUserInterfaceIdiom UIDeviceGetUserInterfaceIdiom() { return s_Device.idiom; }
void UIDeviceSetUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { s_Device.idiom = idiom; }
bool UIDeviceIsGeneratingOrientationNotifications() { return s_Device.orientationNotifications; }
void UIDeviceBeginGeneratingOrientationNotifications() { s_Device.orientationNotifications = true; }
void UIDeviceEndGeneratingOrientationNotifications() { s_Device.orientationNotifications = false; }

CGRect UIScreenGetMainBounds()
{
    CGRect bounds;
    bounds.width = s_Device.screenWidth;
    bounds.height = s_Device.screenHeight;
    return bounds;
}

float UIScreenGetMainScale()
{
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
