#pragma once
// Stand-in for the ad framework's full-screen interstitial ad; its events come from whoever
// drives the stand-in (tests), see ADBannerView.h. Main thread only.
#include "Platform/Foundation/NSDictionary.h"

class ADInterstitialAd;
class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() {}
    virtual void InterstitialAdDidLoad(ADInterstitialAd&) {}
    virtual void InterstitialAdDidFailWithError(ADInterstitialAd&, const NSError&) {}
    virtual bool InterstitialAdActionShouldBegin(ADInterstitialAd&, bool /*willLeaveApplication*/) { return true; }
    virtual void InterstitialAdActionDidFinish(ADInterstitialAd&) {}
    virtual void InterstitialAdDidUnload(ADInterstitialAd&) {}
};

class ADInterstitialAd
{
public:
    // Not owned.
    void SetDelegate(ADInterstitialAdDelegate* delegate) { m_Delegate = delegate; }
    ADInterstitialAdDelegate* GetDelegate() const { return m_Delegate; }

    void DeliverLoad();
    void DeliverFailure(const NSError& error);
    bool DeliverActionBegin(bool willLeaveApplication);
    void DeliverActionFinish();
    void DeliverUnload();

private:
    ADInterstitialAdDelegate* m_Delegate = nullptr;
};
