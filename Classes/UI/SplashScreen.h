#pragma once
// The splash screen shown while the engine starts: the launch image ("Default%s%s", type "png")
// chosen by device kind, screen height, display scale and, on tablets, orientation, in a view
// owned by its controller, optionally with an activity indicator; both are removed when the
// engine's view takes over. And the movie player's controller, which shares the rotation rules of
// the engine's view controller. Main thread only.
#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"
#include "Platform/UIKit/UIView.h"

#include <string>
#include <vector>

// The launch image name (without type) for the device and orientation; supported: the bundle's
// "UISupportedInterfaceOrientations" entries.
std::string LaunchImageName(bool tablet, float screenHeightPoints, float displayScale, int orientation, const std::vector<std::string>& supported);

class SplashScreen : public UIImageView
{
public:
    explicit SplashScreen(const CGRect& frame) : UIImageView(frame) {}
    void UnloadImage() { SetImage(nullptr); }
    // Loads the launch image for the orientation (engine code) and remembers it.
    void UpdateOrientation(int orientation);
    int GetOrientation() const { return m_Orientation; }
    // The name of the image last asked for (also when the bundle has no such file).
    const std::string& GetImageName() const { return m_ImageName; }
    static SplashScreen* Instance();

private:
    int m_Orientation = 0;
    std::string m_ImageName;
};

class SplashScreenController : public UIViewController
{
public:
    void Create(UIWindow* window);
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    bool ShouldAutorotate() override;
    unsigned SupportedInterfaceOrientations() override;
    bool ShouldAutorotateToInterfaceOrientation(int orientation);
    static bool RespondsToLegacyAutorotate();
    static SplashScreenController* Instance();
};

class ActivityIndicator : public UIActivityIndicatorView
{
public:
    using UIActivityIndicatorView::UIActivityIndicatorView;
    void LayoutSubviews() override;
};

class MirelVideoViewController : public MPMoviePlayerViewController
{
public:
    using MPMoviePlayerViewController::MPMoviePlayerViewController;
    static void Initialize();
    static bool RespondsToLegacyAutorotate();
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
    bool ShouldAutorotate() override;
    unsigned SupportedInterfaceOrientations() override;
    bool ShouldAutorotateToInterfaceOrientation(int orientation);
};

void CreateSplashController(UIWindow* window);
void ShowSplashScreen();
void RemoveSplashScreen();
void ShowActivityIndicator(UIView* parent);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator();
