#pragma once
// Stand-in for the ad framework (iAd): whether it exists, its banner content-size identifiers,
// the banner view and the full-screen interstitial ad. No ads are fetched or shown here: the
// framework's events (an ad loaded, failed, an action began or ended, an interstitial unloaded)
// are delivered by whoever drives the stand-in (tests) through the Deliver* calls, which call the
// delegate as the framework would. Main thread only.
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/UIKit/UIView.h"

#include <string>

// What the installed framework offers: nothing (no ad framework), only the fixed-size content
// identifiers of its first version, or the current portrait and landscape identifiers as well
// (the default).
enum class ADFrameworkLevel
{
    kNone,
    kFixedSizes,
    kCurrent,
};
void ADSetFrameworkLevel(ADFrameworkLevel level);
ADFrameworkLevel ADGetFrameworkLevel();

// NSClassFromString("ADBannerView") != nil.
bool ADBannerViewClassExists();

// The framework's content-size identifiers; null when the framework lacks them.
const char* ADBannerContentSizeIdentifierPortrait();
const char* ADBannerContentSizeIdentifierLandscape();
const char* ADBannerContentSizeIdentifier320x50();
const char* ADBannerContentSizeIdentifier480x32();
// sizeFromBannerContentSizeIdentifier: 320 x 50 (portrait) or 480 x 32 points (landscape);
// (0, 0) for an identifier the framework does not know.
CGSize ADBannerViewSizeFromContentSizeIdentifier(const std::string& identifier);

class ADBannerView;
class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() {}
    virtual void BannerViewDidLoadAd(ADBannerView&) {}
    virtual void BannerViewDidFailToReceiveAdWithError(ADBannerView&, const NSError&) {}
    // Answers whether the action may run.
    virtual bool BannerViewActionShouldBegin(ADBannerView&, bool /*willLeaveApplication*/) { return true; }
    virtual void BannerViewActionDidFinish(ADBannerView&) {}
};

class ADBannerView : public UIView
{
public:
    explicit ADBannerView(const CGRect& frame) : UIView(frame), m_Frame(frame) {}

    // Not owned.
    void SetDelegate(ADBannerViewDelegate* delegate) { m_Delegate = delegate; }
    ADBannerViewDelegate* GetDelegate() const { return m_Delegate; }
    const std::string& GetCurrentContentSizeIdentifier() const { return m_CurrentIdentifier; }
    void SetCurrentContentSizeIdentifier(const std::string& identifier) { m_CurrentIdentifier = identifier; }
    // The frame as the banner was last placed (setFrame:).
    const CGRect& GetPlacedFrame() const { return m_Frame; }
    void SetPlacedFrame(const CGRect& frame) { m_Frame = frame; }

    void DeliverLoad();
    void DeliverFailure(const NSError& error);
    // The user tapped the ad: asks the delegate; true when the action ran (then it is in
    // progress until DeliverActionFinish).
    bool DeliverActionBegin(bool willLeaveApplication);
    void DeliverActionFinish();

private:
    ADBannerViewDelegate* m_Delegate = nullptr;
    std::string m_CurrentIdentifier;
    CGRect m_Frame;
};
