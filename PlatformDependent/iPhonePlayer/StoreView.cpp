/*
 * Runs one purchase as a chain of store callbacks. PurchaseItem saves the request's values and
 * covers the window, the product answer starts the payment, and the transaction updates verify the
 * receipt, finish the transaction and call Back. The saved values have to stay unchanged until
 * then, because the later steps read them from the members. The purchase server is looked up only
 * at verification, so a change made during a purchase still counts.
 */
#include "PlatformDependent/iPhonePlayer/StoreView.h"

#include "PlatformDependent/iPhonePlayer/PurchaseVerification.h"
#include "PlatformDependent/iPhonePlayer/SMSView.h"
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UILabel.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/PlayerRunOptions.h"

#include <cstdlib>

namespace
{
std::string s_PurchaseServer;

void ShowAlert(const char* title, const char* message)
{
    UIAlertView alert(title, message, "Ok");
    alert.Show();
}
}

void SetPurchaseServer(const std::string& base)
{
    s_PurchaseServer = base;
}

const std::string& GetPurchaseServer()
{
    // The player's -purchase-server option overrides the game's setting.
    const std::string& option = GetPlayerRunOptions().purchaseServer;
    return option.empty() ? s_PurchaseServer : option;
}

StoreView::StoreView() : m_OwnView(new UIView(UIScreenGetMainBounds()))
{
    // ViewDidLoad adds the label to GetView(), so the view has to be set first.
    SetView(m_OwnView.get());
    ViewDidLoad();
}

// Defined here, where UILabel is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
StoreView::~StoreView() = default;

void StoreView::ViewDidLoad()
{
    const CGRect screen = UIScreenGetMainBounds();
    CGRect frame;
    // Centres the 200 x 50 label: on a 320 x 480 screen it starts at (60, 215).
    frame.x = screen.width / 2.0f - 100.0f;
    frame.y = screen.height / 2.0f - 25.0f;
    frame.width = 200.0f;
    frame.height = 50.0f;
    m_StatusLabel.reset(new UILabel(frame));
    m_StatusLabel->backgroundColor = UIColor::Black();
    m_StatusLabel->textColor = UIColor::White();
    m_StatusLabel->textAlignment = UITextAlignmentCenter;
    m_StatusLabel->text = "please wait!";
    // A quarter turn: the game runs in landscape.
    m_StatusLabel->SetTransform(CGAffineTransform::Rotation(1.57079632679f));
    GetView()->AddSubview(m_StatusLabel.get());
}

void StoreView::PurchaseItem(const std::string& product, const std::string& user, const std::string& gameID)
{
    m_IsSandbox = "0";
    m_ItemPurchase = product;
    m_Username = user;
    m_Gameid = gameID;

    UIApplicationSetStatusBarHidden(false, true);
    // Remembered so that Back restores the same window that was covered, even if another one has
    // become key by then.
    m_StoreWindow = UIWindow::GetKeyWindow();
    CoverWindowSubviews(m_StoreWindow, GetView());

    if (SKPaymentQueueCanMakePayments())
    {
        // The answer comes back through this object, as either ProductsRequestDidReceiveResponse
        // or RequestDidFailWithError.
        SKStartProductsRequest({m_ItemPurchase}, this);
        return;
    }
    // The window is already covered at this point, so this path needs Back as well.
    ShowAlert("Prohibited", "Parental Control is enabled, cannot make a purchase!");
    Back();
}

void StoreView::ProductsRequestDidReceiveResponse(const std::vector<std::string>& products)
{
    // Only whether the list is empty matters; the payment below uses the saved product, not an
    // entry of the list.
    if (products.empty())
    {
        ShowAlert("Not Available", "No products to purchase");
        Back();
        return;
    }
    // The observer is registered before the payment is queued, so that no update of it can come
    // without a listener.
    SKPaymentQueueAddTransactionObserver(this);
    SKPaymentQueueAddPayment(m_ItemPurchase);
}

void StoreView::RequestDidFailWithError(const std::string& description)
{
    LogString("Failed to connect with error: " + description);
    Back();
}

void StoreView::PaymentQueueUpdatedTransactions(const std::vector<SKPaymentTransaction>& transactions)
{
    for (const SKPaymentTransaction& transaction : transactions)
    {
        switch (transaction.state)
        {
        case SKPaymentTransactionStatePurchased:
            if (VerifyReceipt(transaction))
                ShowAlert("Complete purchase", "If you don't see item purchase, please log out and log in again to update your account info!");
            else
                ShowAlert("Verify error", "Your purchase is complete, but we can't Verify this, please contact support for help!");
            // Finished whether or not the receipt was verified: StoreKit keeps an unfinished
            // transaction in its queue and reports it again.
            SKPaymentQueueFinishTransaction(transaction);
            Back();
            break;
        case SKPaymentTransactionStateFailed:
            if (transaction.errorCode != SKErrorPaymentCancelled)
                LogString("Error payment cancelled");
            SKPaymentQueueFinishTransaction(transaction);
            ShowAlert("Purchase Error", "please try again later!");
            Back();
            break;
        case SKPaymentTransactionStateRestored:
            SKPaymentQueueFinishTransaction(transaction);
            Back();
            break;
        // Other states, such as a payment still in progress, leave the waiting view up for a later
        // update to end.
        default:
            break;
        }
    }
}

bool StoreView::VerifyReceipt(const SKPaymentTransaction& transaction)
{
    return VerifyPurchaseReceipt(GetPurchaseServer(), transaction.transactionReceipt, m_IsSandbox, m_Username, m_Gameid);
}

void StoreView::Back()
{
    UIApplicationSetStatusBarHidden(true, true);
    GetView()->RemoveFromSuperview();
    ShowTaggedSubviews(m_StoreWindow);
    // The window is the application's: no pointer to it is kept past the restore.
    m_StoreWindow = nullptr;
}

StoreView& GetStoreView()
{
    // Made on first use rather than before main (the screen's settings it reads must exist
    // first). A StoreKit script named by MIREL_STOREKIT_SCRIPT answers the store's requests.
    static StoreView* view = [] {
        const char* script = std::getenv("MIREL_STOREKIT_SCRIPT");
        std::string error;
        // A script that does not load is only logged; the view is created all the same.
        if (script != nullptr && script[0] != '\0' && !SKLoadScriptFile(script, error))
            ErrorString(std::string("The StoreKit script ") + script + " was not loaded: " + error);
        // Never deleted, so the pointers to it that the store holds as delegate and observer stay
        // valid.
        return new StoreView();
    }();
    return *view;
}
