#pragma once
// The ad framework's delegates of the engine: the banner and interstitial delegates keep the last
// error and pause the player around ad actions that stay in the application; the banner's
// observer hides the banner during an interface rotation and places and sizes it again after.
// Nothing in the player creates banners or interstitials yet. Main thread only.
#include "Platform/iAd/ADBannerView.h"
#include "Platform/iAd/ADInterstitialAd.h"

#include <memory>
#include <string>

struct iPhoneADError
{
    int code = 0;
    std::string description;
    std::string reason;
};

// Content-size types: 1 portrait, 2 landscape. The identifiers are the framework's current ones,
// else its fixed 320 x 50 and 480 x 32 ones, else none (null); resolved on first use.
const char* ContentSizeIdentifierForType(int type);
// 1 portrait, 2 landscape, 0 anything else (also a null identifier).
int ContentSizeTypeForIdentifier(const char* identifier);
// The framework's size of the type's identifier; (0, 0) without the framework or for another type.
CGSize BannerSizeForType(int type);
// Forgets the resolved identifiers (tests that change the framework's level).
void ResetContentSizeIdentifiers();

class ADBannerViewObserver;

enum iPhoneADBannerLayout
{
    kADBannerLayoutNone = 0,
    kADBannerLayoutBottom = 2,   // any other value: the top of the screen
};

struct iPhoneADBannerView
{
    ADBannerView* view = nullptr;   // not owned
    ADBannerViewObserver* observer = nullptr;
    bool followOrientation = false;   // switch the content size with the orientation
    int layout = kADBannerLayoutNone;
};

// Owns the last error until the next load, resetError or its end.
class iPhoneADBannerViewDelegate : public ADBannerViewDelegate
{
public:
    const iPhoneADError* error() const { return m_Error.get(); }
    void resetError() { m_Error.reset(); }

    void BannerViewDidLoadAd(ADBannerView& banner) override;
    void BannerViewDidFailToReceiveAdWithError(ADBannerView& banner, const NSError& error) override;
    bool BannerViewActionShouldBegin(ADBannerView& banner, bool willLeaveApplication) override;
    void BannerViewActionDidFinish(ADBannerView& banner) override;

private:
    std::unique_ptr<iPhoneADError> m_Error;
};

class iPhoneADInterstitialAdDelegate : public ADInterstitialAdDelegate
{
public:
    const iPhoneADError* error() const { return m_Error.get(); }
    void resetError() { m_Error.reset(); }

    void InterstitialAdDidLoad(ADInterstitialAd& ad) override;
    void InterstitialAdDidFailWithError(ADInterstitialAd& ad, const NSError& error) override;
    bool InterstitialAdActionShouldBegin(ADInterstitialAd& ad, bool willLeaveApplication) override;
    void InterstitialAdActionDidFinish(ADInterstitialAd& ad) override;
    void InterstitialAdDidUnload(ADInterstitialAd& ad) override;

private:
    std::unique_ptr<iPhoneADError> m_Error;
};

class ADBannerViewObserver
{
public:
    // visible = the banner exists and is not hidden.
    explicit ADBannerViewObserver(iPhoneADBannerView* record);

    // Saves the visibility, then hides the banner.
    void orientationWillChange();
    // Switches the content size (follow-orientation), places the banner for its layout, and shows
    // it again when it was visible before.
    void orientationDidChange();
    bool IsSavedVisible() const { return m_Visible; }

private:
    iPhoneADBannerView* m_View;
    bool m_Visible;
};
