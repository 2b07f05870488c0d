/*
 * Picks and shows the launch image with an optional activity indicator, and takes both down again.
 * CreateSplashController makes the controller, whose Create builds the view, attaches it to the
 * window and loads the image; ShowSplashScreen then adds the indicator, and RemoveSplashScreen and
 * HideActivityIndicator delete what was made. The file-level pointers are null while no such
 * object exists. Rotation callbacks keep the recorded orientation current: tablets change their
 * image with it, while phones keep one image.
 */
#include "Classes/UI/SplashScreen.h"

#include "Classes/GlesSupport.h"
#include "Classes/OrientationRules.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>
#include <cstdio>

namespace
{
SplashScreen* s_Splash = nullptr;
SplashScreenController* s_SplashController = nullptr;
// In the engine's numbering; 0 means that none is known yet, so Create asks for the initial one.
// The value outlives the controller, so a splash created later starts from the last recorded
// orientation.
int s_SplashOrientation = 0;
ActivityIndicator* s_ActivityIndicator = nullptr;
bool s_SplashAutorotateAdded = false;
bool s_VideoAutorotateAdded = false;

bool IsTablet()
{
    return UIDeviceGetUserInterfaceIdiom() != UIUserInterfaceIdiomPhone;
}

bool Contains(const std::vector<std::string>& list, const char* entry)
{
    return std::find(list.begin(), list.end(), entry) != list.end();
}
}

std::string LaunchImageName(bool tablet, float screenHeightPoints, float displayScale, int orientation, const std::vector<std::string>& supported)
{
    const char* orientationPart = "";
    if (tablet)
    {
        const bool portraitListed = Contains(supported, "UIInterfaceOrientationPortrait") || Contains(supported, "UIInterfaceOrientationPortraitUpsideDown");
        const bool landscapeListed = Contains(supported, "UIInterfaceOrientationLandscapeLeft") || Contains(supported, "UIInterfaceOrientationLandscapeRight");
        // Orientations 3 and 4 are the landscape ones. A tablet held that way still gets the
        // portrait image if the bundle lists no landscape entry, and with neither kind listed the
        // result is landscape. With both listed, orientation 3 at scale 2 gives
        // "Default-Landscape@2x".
        const bool portrait = portraitListed && ((orientation != 3 && orientation != 4) || !landscapeListed);
        orientationPart = portrait ? "-Portrait" : "-Landscape";
    }
    else if (screenHeightPoints == 568.0f)
        orientationPart = "-568h";
    const char* scalePart = displayScale > 1.0f ? "@2x" : "";
    char name[64];
    std::snprintf(name, sizeof(name), "Default%s%s", orientationPart, scalePart);
    return name;
}

void SplashScreen::UpdateOrientation(int orientation)
{
    m_ImageName = LaunchImageName(IsTablet(), UIScreenGetMainBounds().height, GetDisplayScale(), orientation,
                                  NSBundleGetInfoArray("UISupportedInterfaceOrientations"));
    const std::string path = NSBundlePathForResource(m_ImageName, "png");
    // The old image goes first, so a bundle without the new file leaves the view empty instead of
    // showing the previous orientation's picture.
    UnloadImage();
    if (!path.empty())
        SetImage(new UIImage{path});
    m_Orientation = orientation;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

void SplashScreenController::Create(UIWindow* window)
{
    s_Splash = new SplashScreen(UIScreenGetMainBounds());
    s_Splash->SetContentScaleFactor(GetDisplayScale());
    const bool tablet = IsTablet();
    if (tablet)
    {
        s_Splash->autoresizingMask = 18;
        s_Splash->autoresizesSubviews = true;
    }
    SetView(s_Splash);
    wantsFullScreenLayout = true;
    if (window != nullptr)
    {
        window->AddSubview(s_Splash);
        window->SetRootViewController(this);
        window->BringSubviewToFront(s_Splash);
    }
    if (s_SplashOrientation == 0)
        s_SplashOrientation = InitialInterfaceOrientation(this);
    s_Splash->UpdateOrientation(s_SplashOrientation);
    // A phone's image name carries no orientation, so its view is laid out as orientation 1
    // however the device is held; a tablet's view is turned to match the image just chosen.
    const int layout = tablet ? s_SplashOrientation : 1;
    s_Splash->SetTransform(OrientationTransform(layout));
    s_Splash->SetBounds(OrientationBounds(layout));
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double)
{
    s_SplashOrientation = ConvertToEngineOrientation(orientation);
    // Tablets swap the image before the rotation starts; phones just record the orientation.
    if (IsTablet() && s_Splash != nullptr)
        s_Splash->UpdateOrientation(s_SplashOrientation);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int)
{
    if (!IsTablet() && s_Splash != nullptr)
    {
        // The phone view drops the transform that Create gave it and fills the screen's bounds
        // again.
        s_Splash->SetTransform(CGAffineTransform::Identity());
        s_Splash->SetBounds(UIScreenGetMainBounds());
    }
}

bool SplashScreenController::ShouldAutorotate() { return EngineShouldAutorotate(); }
unsigned SplashScreenController::SupportedInterfaceOrientations() { return EngineSupportedInterfaceOrientations(); }

bool SplashScreenController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return EngineShouldAutorotateToInterfaceOrientation(orientation);
}

bool SplashScreenController::RespondsToLegacyAutorotate() { return s_SplashAutorotateAdded; }
SplashScreenController* SplashScreenController::Instance() { return s_SplashController; }

void ActivityIndicator::LayoutSubviews()
{
    // Centres the indicator in its parent: a 320 by 480 parent puts it at (160, 240). Without a
    // parent the position stays as it was.
    if (const UIView* parent = GetSuperview())
        SetCenter(parent->GetBounds().width / 2.0f, parent->GetBounds().height / 2.0f);
}

void MirelVideoViewController::Initialize()
{
    // Systems before 6.0 ask about rotation through ShouldAutorotateToInterfaceOrientation.
    // RespondsToLegacyAutorotate answers false until this has run on such a system.
    if (!s_VideoAutorotateAdded && !UIDeviceSystemVersionAtLeast("6.0"))
        s_VideoAutorotateAdded = true;
}

bool MirelVideoViewController::RespondsToLegacyAutorotate() { return s_VideoAutorotateAdded; }

void MirelVideoViewController::DidRotateFromInterfaceOrientation(int)
{
    // The argument is the orientation being left, so the new one is read from the controller.
    SetPendingOrientation(ConvertToEngineOrientation(GetInterfaceOrientation()));
}

bool MirelVideoViewController::ShouldAutorotate() { return EngineShouldAutorotate(); }
unsigned MirelVideoViewController::SupportedInterfaceOrientations() { return EngineSupportedInterfaceOrientations(); }

bool MirelVideoViewController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return EngineShouldAutorotateToInterfaceOrientation(orientation);
}

void CreateSplashController(UIWindow* window)
{
    if (!s_SplashAutorotateAdded && !UIDeviceSystemVersionAtLeast("6.0"))
        s_SplashAutorotateAdded = true;
    delete s_SplashController;
    // Stored before Create runs, so that Instance() already returns this controller while the
    // window takes it as root.
    s_SplashController = new SplashScreenController();
    s_SplashController->Create(window);
}

void ShowSplashScreen()
{
    // Needs CreateSplashController first, which sets both pointers used here.
    UpdateControllerOrientation(s_SplashController);
    ShowActivityIndicator(s_Splash);
}

void RemoveSplashScreen()
{
    if (s_Splash != nullptr)
    {
        // The root controller is cleared only while it is still the splash's; one that has already
        // replaced it stays in place.
        if (UIWindow* window = GetWindow())
            if (window->GetRootViewController() == s_SplashController)
                window->SetRootViewController(nullptr);
        s_Splash->RemoveFromSuperview();
        s_Splash->UnloadImage();
        delete s_Splash;
        s_Splash = nullptr;
    }
    delete s_SplashController;
    s_SplashController = nullptr;
}

void ShowActivityIndicator(UIView* parent)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // A negative style, or no player settings, means that no indicator is created.
    const int style = settings != nullptr ? settings->GetIOSShowActivityIndicatorOnLoading() : -1;
    if (s_ActivityIndicator == nullptr && style >= 0)
    {
        s_ActivityIndicator = new ActivityIndicator(style, CGRect());
        s_ActivityIndicator->SetContentScaleFactor(GetDisplayScale());
    }
    if (s_ActivityIndicator != nullptr && parent != nullptr)
    {
        parent->AddSubview(s_ActivityIndicator);
        // Centring reads the parent's bounds, so it has to follow AddSubview; the indicator was
        // created with an empty frame.
        s_ActivityIndicator->LayoutSubviews();
        s_ActivityIndicator->StartAnimating();
    }
}

void HideActivityIndicator()
{
    if (s_ActivityIndicator == nullptr)
        return;
    s_ActivityIndicator->StopAnimating();
    s_ActivityIndicator->RemoveFromSuperview();
    delete s_ActivityIndicator;
    s_ActivityIndicator = nullptr;
}

ActivityIndicator* GetActivityIndicator()
{
    return s_ActivityIndicator;
}
