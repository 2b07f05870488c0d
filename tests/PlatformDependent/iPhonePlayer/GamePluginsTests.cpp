// The SMS plug-in through its entry points: the modes of "_SMSsend", the compose sheet and its
// results, "_back", the orientation codes and the two bundle values.
#include "PlatformDependent/iPhonePlayer/GamePlugins.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/MessageUI/MFMessageComposeViewController.h"
#include "PlatformDependent/iPhonePlayer/SMSView.h"
#include "tests/PlatformDependent/iPhonePlayer/PluginViewFixture.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
    // The SMS view is shared by the whole process, so each test must hand it on closed. Tests
    // start without SMS capability, and those that need a compose sheet switch it on themselves.
    class SMSPluginTest : public PluginViewFixture
    {
    protected:
        void SetUp() override
        {
            PluginViewFixture::SetUp();
            MFSetCanSendText(false);
            SetApplicationFolder(kApplicationContentsFolder, m_Bundle.Path());
        }
        void TearDown() override
        {
            // A test may end with the game views hidden or a sheet still open, so both are undone
            // before the base class tears down its window. The contents folder is cleared while
            // the temporary folder it names still exists.
            _back();
            GetSMSView().DismissModalViewController(false);
            SetApplicationFolder(kApplicationContentsFolder, "");
            MFSetCanSendText(false);
            PluginViewFixture::TearDown();
        }
        TempFolder m_Bundle;
    };
}

TEST_F(SMSPluginTest, ModeTwoOnlyShowsTheStatusBarAndResetsN)
{
    // n is 1 after a finished sheet; mode 2 sets it back to 0.
    MFSetCanSendText(true);
    // A full round through the sheet is the way to bring n to 1; otherwise the 0 expected after
    // mode 2 would prove nothing.
    _SMSsend("123", "hello", 0);
    _Send();
    ASSERT_TRUE(MFMessageComposeFinish(&GetSMSView(), 1));
    ASSERT_EQ(_unpause(), 1);
    _back();
    // The bar is hidden on purpose, so that finding it visible below is the work of mode 2.
    UIApplicationSetStatusBarHidden(true, false);

    _SMSsend("123", "hello", 2);
    EXPECT_FALSE(UIApplicationIsStatusBarHidden());
    EXPECT_EQ(_unpause(), 0);
    EXPECT_TRUE(UIApplicationGetOpenedURLs().empty());
    // In these tests the argument is true where _back has restored the game views, and false where
    // they were never hidden.
    ExpectGameViewsBack(true);
}

TEST_F(SMSPluginTest, ModeOneOpensTheSmsUrl)
{
    _SMSsend("5551234", "text", 1);
    EXPECT_EQ(UIApplicationGetOpenedURLs(), std::vector<std::string>{"sms:5551234"});
    EXPECT_FALSE(UIApplicationIsStatusBarHidden());
    ExpectGameViewsBack(false);
}

TEST_F(SMSPluginTest, ModeZeroHidesTheGameViewsUntilBack)
{
    _SMSsend("5551234", "text", 0);
    // The two game views stay in the window and the SMS view is added as the third; being last, it
    // lies on top.
    ASSERT_EQ(m_Window->GetSubviews().size(), 3u);
    EXPECT_EQ(m_Window->GetSubviews().back(), GetSMSView().GetView()) << "the SMS view covers the window";
    EXPECT_EQ(m_Window->GetTouchTarget(), GetSMSView().GetView());
    for (UIView* view : {m_First.get(), m_Second.get()})
    {
        // Hiding a game view also clears its touch settings, so _back has more to restore than
        // visibility.
        EXPECT_TRUE(view->hidden);
        EXPECT_EQ(view->tag, 1);
        EXPECT_FALSE(view->exclusiveTouch);
        EXPECT_FALSE(view->multipleTouchEnabled);
    }
    _back();
    EXPECT_TRUE(UIApplicationIsStatusBarHidden());
    ExpectGameViewsBack(true);
}

TEST_F(SMSPluginTest, BackWithoutAStartLeavesTheWindowAlone)
{
    _back();
    ExpectGameViewsBack(false);
}

TEST_F(SMSPluginTest, TheComposeSheetCarriesNumberAndTextAndEachResultIsLogged)
{
    struct Case
    {
        int result;
        const char* line;
    };
    // Any result other than 0, 1 or 2 is logged as "not sent", on either side of that range.
    const Case cases[] = {{0, "Result: canceled"}, {1, "Result: sent"}, {2, "Result: failed"}, {3, "Result: not sent"}, {-1, "Result: not sent"}};
    MFSetCanSendText(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        _SMSsend("5551234", "the text", 0);
        _Send();
        MFMessageComposeViewController* sheet = dynamic_cast<MFMessageComposeViewController*>(GetSMSView().GetModalViewController());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->body, "the text");
        EXPECT_EQ(sheet->recipients, std::vector<std::string>{"5551234"});
        // From the second round on, n was left at 1 by the round before, so this also checks that
        // starting again resets it.
        EXPECT_EQ(_unpause(), 0);
        // The capture starts once the sheet is open, so the single entry counted below comes from
        // finishing it.
        LogCapture log;
        ASSERT_TRUE(MFMessageComposeFinish(&GetSMSView(), c.result));
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Entries()[0].message, c.line);
        EXPECT_EQ(_unpause(), 1);
        EXPECT_EQ(GetSMSView().GetModalViewController(), nullptr) << "the sheet is dismissed";
        _back();
    }
}

TEST_F(SMSPluginTest, WithoutSmsCapabilitySendShowsNothing)
{
    _SMSsend("5551234", "text", 0);
    _Send();
    EXPECT_EQ(GetSMSView().GetModalViewController(), nullptr);
    // With no sheet open, finishing is refused and n stays 0.
    EXPECT_FALSE(MFMessageComposeFinish(&GetSMSView(), 1));
    EXPECT_EQ(_unpause(), 0);
}

TEST_F(SMSPluginTest, ANullArgumentArrivesAsNil)
{
    // Null turns into the text "nil", not into an empty string, both in the address opened here
    // and in the sheet's body below.
    _SMSsend(nullptr, "text", 1);
    EXPECT_EQ(UIApplicationGetOpenedURLs(), std::vector<std::string>{"sms:nil"});
    MFSetCanSendText(true);
    _SMSsend("1", nullptr, 0);
    _Send();
    MFMessageComposeViewController* sheet = dynamic_cast<MFMessageComposeViewController*>(GetSMSView().GetModalViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->body, "nil");
}

TEST_F(SMSPluginTest, OrientationCodes)
{
    // In UIKit's numbering 1 and 2 are the portrait orientations, giving -1, while 3 and 4 are
    // landscape, giving 1 and 2. Unknown, face up, face down and the undefined 7 give 0.
    const int expected[] = {0, -1, -1, 1, 2, 0, 0, 0};   // orientations 0 to 7
    for (int orientation = 0; orientation < 8; ++orientation)
    {
        SCOPED_TRACE(orientation);
        UIDeviceSetOrientation(orientation);
        EXPECT_EQ(_checkRotation(), expected[orientation]);
    }
}

TEST_F(SMSPluginTest, TheProviderIsTheLeadingIntegerOfItsFile)
{
    struct Case
    {
        const char* name;
        const char* text;   // null: no file
        int provider;
    };
    // Leading white space and a sign are accepted, reading stops at the first other character, and
    // a number too large is held at the int maximum. A missing file, an empty one and one without
    // digits all give 0, so a caller cannot tell them apart.
    const Case cases[] = {
        {"missing", nullptr, 0}, {"digits then letters", "12ab", 12}, {"no digits", "abc", 0},
        {"empty", "", 0},        {"white space and sign", " \n-7\n", -7}, {"too large", "99999999999", 2147483647},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps the text of an earlier case from being read when a case
        // has none.
        std::remove((m_Bundle / "provider.txt").c_str());
        // The unnamed stream closes at the end of its statement, so the text is in the file before
        // it is read.
        if (c.text != nullptr)
            std::ofstream(m_Bundle / "provider.txt") << c.text;
        EXPECT_EQ(_getProvider(), c.provider);
    }
}

TEST_F(SMSPluginTest, TheAgentIsAFreshCopyOfItsFileOrZero)
{
    // Null must come first, because no file is removed between rounds. The cast gives both list
    // elements the same type, which the loop needs.
    for (const char* text : {static_cast<const char*>(nullptr), "agent-7"})
    {
        SCOPED_TRACE(text != nullptr ? text : "missing");
        if (text != nullptr)
            std::ofstream(m_Bundle / "agent.txt") << text;
        char* first = _getAgent();
        char* second = _getAgent();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::string(first), text != nullptr ? text : "0");
        EXPECT_EQ(std::string(second), std::string(first));
        EXPECT_NE(first, second) << "each call hands out its own copy";
        // Both copies belong to the caller and are released with free, also when they hold the
        // fallback "0".
        std::free(first);
        std::free(second);
    }
}
