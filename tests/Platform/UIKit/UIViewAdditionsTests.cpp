// The view layer's additions for the plug-ins: hidden views get no touches, modal controllers,
// the status bar, URLs handed to the desktop's opener (a fake one the test puts first on PATH),
// the device orientation, and the one-button alert's console line.
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// A fake opener first on PATH that appends its argument count and arguments, NUL-ended, to a log.
class FakeOpener
{
public:
    FakeOpener()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/mirel-opener-XXXXXX";
        m_Folder = mkdtemp(pattern);
        m_Log = m_Folder + "/argv";
        const std::string program = m_Folder + "/xdg-open";
        // Opening one URL logs "1", NUL, the URL, NUL. An argument cannot contain a NUL, so
        // spaces, quotes and line breaks in it stay unambiguous. The temporary stream closes at
        // the end of the statement, so the script is complete before anything runs it.
        std::ofstream(program) << "#!/bin/sh\n{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } >> \"" << m_Log << "\"\n";
        // A PATH search needs the execute bit to accept the script.
        chmod(program.c_str(), 0700);
        const char* path = std::getenv("PATH");
        m_OldPath = path != nullptr ? path : "";
        // The folder goes in front, so the fake is found before an installed opener, while other
        // programs can still be found behind it.
        setenv("PATH", (m_Folder + ":" + m_OldPath).c_str(), 1);
    }
    ~FakeOpener()
    {
        // An opener still running could write the log again after its removal, and rmdir only
        // takes an empty folder.
        UIApplicationWaitForURLOpeners();
        setenv("PATH", m_OldPath.c_str(), 1);
        std::remove(m_Log.c_str());
        std::remove((m_Folder + "/xdg-open").c_str());
        rmdir(m_Folder.c_str());
    }
    // The argument lists of every run so far (each without its count).
    std::vector<std::vector<std::string>> Runs()
    {
        // Waiting first means that the log holds every run started so far. If nothing ran there is
        // no log, and the result is an empty list.
        UIApplicationWaitForURLOpeners();
        std::ifstream in(m_Log, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> fields;
        for (size_t start = 0; start < bytes.size();)
        {
            const size_t end = bytes.find('\0', start);
            fields.push_back(bytes.substr(start, end - start));
            // A last field without its NUL is taken up to the end of the log and ends the loop.
            start = end == std::string::npos ? bytes.size() : end + 1;
        }
        std::vector<std::vector<std::string>> runs;
        for (size_t i = 0; i < fields.size();)
        {
            const size_t count = std::stoul(fields[i]);
            runs.emplace_back(fields.begin() + long(i) + 1, fields.begin() + long(std::min(fields.size(), i + 1 + count)));
            i += 1 + count;
        }
        return runs;
    }

private:
    std::string m_Folder, m_Log, m_OldPath;
};
} // namespace

TEST(UIViewAdditionsTest, TheTouchTargetIsTheFrontViewShown)
{
    unsetenv("DISPLAY");
    UIWindow window(CGRect{0.0f, 0.0f, 10.0f, 10.0f});
    UIView back(CGRect{0.0f, 0.0f, 10.0f, 10.0f});
    UIView front(CGRect{0.0f, 0.0f, 10.0f, 10.0f});
    EXPECT_EQ(window.GetTouchTarget(), &window);
    window.AddSubview(&back);
    window.AddSubview(&front);
    // The view added last is in front.
    EXPECT_EQ(window.GetTouchTarget(), &front);
    front.hidden = true;
    EXPECT_EQ(window.GetTouchTarget(), &back);
    back.hidden = true;
    EXPECT_EQ(window.GetTouchTarget(), &window);
}

TEST(UIViewAdditionsTest, AModalControllerIsShownUntilDismissed)
{
    UIViewController presenter, modal;
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
    presenter.PresentModalViewController(&modal, true);
    EXPECT_EQ(presenter.GetModalViewController(), &modal);
    presenter.DismissModalViewController(false);
    EXPECT_EQ(presenter.GetModalViewController(), nullptr);
}

TEST(UIViewAdditionsTest, StatusBarUrlsAndOrientationAreKept)
{
    EXPECT_TRUE(UIApplicationIsStatusBarHidden()) << "hidden at start";
    UIApplicationSetStatusBarHidden(false, true);
    EXPECT_FALSE(UIApplicationIsStatusBarHidden());
    // The flag outlives this test, so it is put back to the hidden state expected at the start.
    UIApplicationSetStatusBarHidden(true, false);

    // The list is kept outside the test and may hold URLs from earlier ones.
    UIApplicationClearOpenedURLs();
    EXPECT_EQ(UIApplicationOpenURL("sms:123"), UIApplicationOpenResult::kRefused);
    EXPECT_EQ(UIApplicationGetOpenedURLs(), (std::vector<std::string>{"sms:123"})) << "every text is kept";
    UIApplicationClearOpenedURLs();

    EXPECT_EQ(UIDeviceGetOrientation(), 1) << "portrait unless set";
    UIDeviceSetOrientation(4);
    EXPECT_EQ(UIDeviceGetOrientation(), 4);
    UIDeviceResetSettings();
    EXPECT_EQ(UIDeviceGetOrientation(), 1);
}

TEST(UIViewAdditionsTest, AnAlertPrintsOneConsoleLineAndIsRecorded)
{
    UIAlertViewClearShown();
    // Text still buffered from before would otherwise be flushed into the file and spoil the exact
    // comparison.
    std::fflush(stdout);
    char path[] = "/tmp/mirel-alert-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    UIAlertView("Title", "The message", "Ok").Show();
    // The line must leave the buffer while the descriptor still points at the file; after the next
    // dup2 it would go to the real output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    char buffer[256] = {};
    // Writing through the duplicated descriptor moved the shared file offset to the end, so the
    // read names offset 0 itself.
    const ssize_t read = pread(file, buffer, sizeof(buffer) - 1, 0);
    close(file);
    unlink(path);
    EXPECT_EQ(std::string(buffer, read > 0 ? static_cast<size_t>(read) : 0), "Alert: Title | The message | [Ok]\n");
    ASSERT_EQ(UIAlertViewGetShown().size(), 1u);
    EXPECT_EQ(UIAlertViewGetShown()[0].message, "The message");
    EXPECT_EQ(UIAlertViewGetShown()[0].button, "Ok");
}

// Only absolute http and https URLs reach the opener, each as its one argument exactly as given
// (no shell sees it); everything else is refused and opens nothing.
TEST(UIViewAdditionsTest, OnlyHttpAndHttpsUrlsReachTheOpenerAsTheirOneArgument)
{
    struct Case
    {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.invalid/", true},
        {"HTTPS://example.invalid/a b?q=\"x\";$(touch /tmp/pwned)&y='1'#f", true},
        {"https://user@example.invalid:8080", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mygame://open", false},
        {"sms:123", false},
        {"", false},
        {"example.invalid/page", false},
        {"http:/example.invalid", false},
        {"http://", false},
        {"http://user@/path", false},
        {"http://example.invalid/\nsecond", false},
        {"1http://example.invalid", false},
    };
    FakeOpener opener;
    // Grows only with the opened cases, so comparing it after each case also proves that a refused
    // URL started no run.
    std::vector<std::vector<std::string>> expected;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UIApplicationIsOpenableURL(c.url), c.opened);
        EXPECT_EQ(UIApplicationOpenURL(c.url), c.opened ? UIApplicationOpenResult::kOpened : UIApplicationOpenResult::kRefused);
        if (c.opened)
            expected.push_back({c.url});
        // One run at a time keeps the log's order.
        EXPECT_EQ(opener.Runs(), expected);
    }
    UIApplicationClearOpenedURLs();
}

TEST(UIViewAdditionsTest, AnOpenerThatCannotStartIsReported)
{
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string oldPath = path != nullptr ? path : "";
    setenv("PATH", "/nonexistent-mirel-folder", 1);
    // The URL itself is acceptable, so only the failed search for the opener can decide the
    // result. As an EXPECT it lets the test go on to restore PATH even when it fails.
    EXPECT_EQ(UIApplicationOpenURL("https://example.invalid/"), UIApplicationOpenResult::kNoOpener);
    setenv("PATH", oldPath.c_str(), 1);
    UIApplicationClearOpenedURLs();
}
