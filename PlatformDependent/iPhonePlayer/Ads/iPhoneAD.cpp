/*
 * Maps banner size types to the platform's content size identifiers and handles the callbacks of
 * banners, interstitials and screen rotation. Types 1 and 2 are portrait and landscape; the
 * identifiers behind them are looked up on first use and shared by the lookups in both directions.
 * The delegates keep the last failure as an error record, cleared by the next successful load, and
 * switch the player's pause state. Around a rotation, orientationWillChange hides the banner and
 * orientationDidChange resizes, places and shows it again, so the two must run in that order.
 */
#include "PlatformDependent/iPhonePlayer/Ads/iPhoneAD.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <cmath>
#include <cstring>

namespace
{
struct ContentSizeIdentifiers
{
    bool resolved = false;
    const char* portrait = nullptr;
    const char* landscape = nullptr;
};
ContentSizeIdentifiers s_Identifiers;

const ContentSizeIdentifiers& Identifiers()
{
    if (!s_Identifiers.resolved)
    {
        // Set before the lookup, so the result is kept, even if null, until
        // ResetContentSizeIdentifiers.
        s_Identifiers.resolved = true;
        s_Identifiers.portrait = ADBannerContentSizeIdentifierPortrait();
        s_Identifiers.landscape = ADBannerContentSizeIdentifierLandscape();
        // If either name is missing both are replaced, so the pair never mixes the two naming
        // schemes.
        if (s_Identifiers.portrait == nullptr || s_Identifiers.landscape == nullptr)
        {
            s_Identifiers.portrait = ADBannerContentSizeIdentifier320x50();
            s_Identifiers.landscape = ADBannerContentSizeIdentifier480x32();
        }
    }
    return s_Identifiers;
}

std::unique_ptr<iPhoneADError> MakeError(const NSError& error)
{
    auto record = std::make_unique<iPhoneADError>();
    record->code = error.code;
    record->description = error.hasLocalizedDescription ? error.localizedDescription : std::string();
    record->reason = error.hasLocalizedFailureReason ? error.localizedFailureReason : std::string();
    return record;
}

int ScreenOrientation()
{
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager the result is 1, which IsLandscape treats as portrait.
    return screen != nullptr ? screen->GetScreenOrientation() : 1;
}

bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }
}

const char* ContentSizeIdentifierForType(int type)
{
    if (type == 1)
        return Identifiers().portrait;
    if (type == 2)
        return Identifiers().landscape;
    return nullptr;
}

// Returns 0 for a null or unmatched identifier. Type 0 maps back to a null identifier, and so to
// an empty size in BannerSizeForType.
int ContentSizeTypeForIdentifier(const char* identifier)
{
    if (identifier == nullptr)
        return 0;
    const ContentSizeIdentifiers& identifiers = Identifiers();
    if (identifiers.portrait != nullptr && std::strcmp(identifier, identifiers.portrait) == 0)
        return 1;
    if (identifiers.landscape != nullptr && std::strcmp(identifier, identifiers.landscape) == 0)
        return 2;
    return 0;
}

CGSize BannerSizeForType(int type)
{
    const char* identifier = ContentSizeIdentifierForType(type);
    if (!ADBannerViewClassExists() || identifier == nullptr)
        return CGSize();
    return ADBannerViewSizeFromContentSizeIdentifier(identifier);
}

void ResetContentSizeIdentifiers()
{
    s_Identifiers = ContentSizeIdentifiers();
}

// ---- banner delegate

void iPhoneADBannerViewDelegate::BannerViewDidLoadAd(ADBannerView& banner)
{
    resetError();
    // A banner that already has a parent stays where it is, so repeated loads do not add it again.
    if (banner.GetSuperview() == nullptr)
    {
        if (UIView* drawing = GetPlayerControl().drawingView())
            drawing->AddSubview(&banner);
    }
}

void iPhoneADBannerViewDelegate::BannerViewDidFailToReceiveAdWithError(ADBannerView&, const NSError& error)
{
    m_Error = MakeError(error);
}

bool iPhoneADBannerViewDelegate::BannerViewActionShouldBegin(ADBannerView&, bool willLeaveApplication)
{
    // An action that leaves the application does not set the pause here; the finish callback
    // clears it in both cases.
    if (!willLeaveApplication)
        GetPlayerControl().setApplicationPaused(true);
    return true;
}

void iPhoneADBannerViewDelegate::BannerViewActionDidFinish(ADBannerView&)
{
    GetPlayerControl().setApplicationPaused(false);
}

// ---- interstitial delegate

void iPhoneADInterstitialAdDelegate::InterstitialAdDidLoad(ADInterstitialAd&)
{
    resetError();
}

void iPhoneADInterstitialAdDelegate::InterstitialAdDidFailWithError(ADInterstitialAd&, const NSError& error)
{
    m_Error = MakeError(error);
}

bool iPhoneADInterstitialAdDelegate::InterstitialAdActionShouldBegin(ADInterstitialAd&, bool)
{
    return true;
}

void iPhoneADInterstitialAdDelegate::InterstitialAdActionDidFinish(ADInterstitialAd&) {}

void iPhoneADInterstitialAdDelegate::InterstitialAdDidUnload(ADInterstitialAd&)
{
    // The interstitial's pause state is cleared on unload; its action callbacks leave it alone.
    GetPlayerControl().setApplicationPaused(false);
}

// ---- rotation observer

ADBannerViewObserver::ADBannerViewObserver(iPhoneADBannerView* record)
    : m_View(record), m_Visible(record != nullptr && record->view != nullptr && !record->view->hidden)
{
}

void ADBannerViewObserver::orientationWillChange()
{
    // Visibility is read before hiding; read afterwards it would be false and the banner would
    // stay hidden after the rotation.
    m_Visible = m_View != nullptr && m_View->view != nullptr && !m_View->view->hidden;
    if (m_View != nullptr && m_View->view != nullptr)
        m_View->view->hidden = true;
}

void ADBannerViewObserver::orientationDidChange()
{
    if (m_View == nullptr || m_View->view == nullptr)
        return;
    ADBannerView& banner = *m_View->view;
    const int orientation = ScreenOrientation();
    // The new identifier is set before placement, because the bottom layout reads it back to find
    // the banner's height.
    if (m_View->followOrientation)
    {
        if (const char* identifier = ContentSizeIdentifierForType(IsLandscape(orientation) ? 2 : 1))
            banner.SetCurrentContentSizeIdentifier(identifier);
    }
    if (m_View->layout != kADBannerLayoutNone)
    {
        float y = 0.0f;
        if (m_View->layout == kADBannerLayoutBottom)
        {
            const ScreenManager* screen = GetScreenManager();
            const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
            const float scale = UIScreenGetMainScale() > 0.0f ? UIScreenGetMainScale() : 1.0f;
            const int type = ContentSizeTypeForIdentifier(banner.GetCurrentContentSizeIdentifier().c_str());
            // Pixels are converted to points first: a height of 960 at scale 2 gives 480, so a
            // banner 50 points high starts at y = 430.
            y = std::floor(height / scale) - BannerSizeForType(type).height;
        }
        else
        {
            const CGRect statusBar = UIApplicationGetStatusBarFrame();
            // In landscape the status bar's thickness is taken from the frame's width, not its
            // height.
            y = IsLandscape(orientation) ? statusBar.width : statusBar.height;
        }
        CGRect frame = banner.GetPlacedFrame();
        frame.x = 0.0f;
        frame.y = y;
        banner.SetPlacedFrame(frame);
    }
    // Shown last, so the banner does not appear at its old size or place; one hidden before the
    // rotation stays hidden.
    if (m_Visible)
        banner.hidden = false;
}
