/*
 * Answers what the ad framework offers at the level held in s_Level, and passes the events of
 * banners and interstitials on to their delegates. The identifier and size queries read the level
 * at the time of the call, so a change of level shows at once. The Deliver methods call the
 * delegate directly and keep no state; without a delegate, events are dropped and an action may
 * begin.
 */
#include "Platform/iAd/ADBannerView.h"

#include "Platform/iAd/ADInterstitialAd.h"

namespace
{
ADFrameworkLevel s_Level = ADFrameworkLevel::kCurrent;

const char* const kPortrait = "ADBannerContentSizeIdentifierPortrait";
const char* const kLandscape = "ADBannerContentSizeIdentifierLandscape";
const char* const k320x50 = "ADBannerContentSizeIdentifier320x50";
const char* const k480x32 = "ADBannerContentSizeIdentifier480x32";
}

void ADSetFrameworkLevel(ADFrameworkLevel level) { s_Level = level; }
ADFrameworkLevel ADGetFrameworkLevel() { return s_Level; }
bool ADBannerViewClassExists() { return s_Level != ADFrameworkLevel::kNone; }

// Points to a static string at kCurrent and is null at the two lower levels, so test it before
// making a std::string of it.
const char* ADBannerContentSizeIdentifierPortrait() { return s_Level == ADFrameworkLevel::kCurrent ? kPortrait : nullptr; }
const char* ADBannerContentSizeIdentifierLandscape() { return s_Level == ADFrameworkLevel::kCurrent ? kLandscape : nullptr; }
// The fixed-size names exist from kFixedSizes up, so kCurrent has all four identifiers.
const char* ADBannerContentSizeIdentifier320x50() { return s_Level != ADFrameworkLevel::kNone ? k320x50 : nullptr; }
const char* ADBannerContentSizeIdentifier480x32() { return s_Level != ADFrameworkLevel::kNone ? k480x32 : nullptr; }

CGSize ADBannerViewSizeFromContentSizeIdentifier(const std::string& identifier)
{
    CGSize size;
    if (s_Level == ADFrameworkLevel::kNone)
        return size;
    const bool current = s_Level == ADFrameworkLevel::kCurrent;
    // Under kFixedSizes the portrait name falls through to the default size, while the 320x50 name
    // still gives 320 by 50.
    if (identifier == k320x50 || (current && identifier == kPortrait))
    {
        size.width = 320.0f;
        size.height = 50.0f;
    }
    else if (identifier == k480x32 || (current && identifier == kLandscape))
    {
        size.width = 480.0f;
        size.height = 32.0f;
    }
    return size;
}

void ADBannerView::DeliverLoad()
{
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidLoadAd(*this);
}

void ADBannerView::DeliverFailure(const NSError& error)
{
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewDidFailToReceiveAdWithError(*this, error);
}

bool ADBannerView::DeliverActionBegin(bool willLeaveApplication)
{
    // The delegate is asked only when there is one; its answer is returned and not stored.
    return m_Delegate == nullptr || m_Delegate->BannerViewActionShouldBegin(*this, willLeaveApplication);
}

void ADBannerView::DeliverActionFinish()
{
    if (m_Delegate != nullptr)
        m_Delegate->BannerViewActionDidFinish(*this);
}

void ADInterstitialAd::DeliverLoad()
{
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidLoad(*this);
}

void ADInterstitialAd::DeliverFailure(const NSError& error)
{
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidFailWithError(*this, error);
}

bool ADInterstitialAd::DeliverActionBegin(bool willLeaveApplication)
{
    return m_Delegate == nullptr || m_Delegate->InterstitialAdActionShouldBegin(*this, willLeaveApplication);
}

void ADInterstitialAd::DeliverActionFinish()
{
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdActionDidFinish(*this);
}

void ADInterstitialAd::DeliverUnload()
{
    if (m_Delegate != nullptr)
        m_Delegate->InterstitialAdDidUnload(*this);
}
