// The player in a real desktop window: an X server of the test's own (Xvfb) stands for the
// display. The scripted build of the player opens its window there, shows the first level's
// camera frame (its background colour and GUI textures), and reports mouse button 0 as the
// engine sees it; the test clicks into the window with
// the X server's test extension, reads the window's pixels back from the server and closes the
// window as a window manager does, which ends the application.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Runtime/Misc/PNGReadBack.h"
#include "tools/databuilder/ScriptLevelDataBuilder.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using namespace player_process;

// An Xvfb server on a free display, stopped with the test.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        if (m_Display != nullptr)
            XCloseDisplay(m_Display);
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
    }

    // Starts the server; false (with the reason) when it cannot be started.
    bool Start(std::string& reason)
    {
        int fds[2];
        if (pipe(fds) != 0)
        {
            reason = "no pipe for Xvfb";
            return false;
        }
        m_Pid = fork();
        if (m_Pid == 0)
        {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            // The server must not hold the test's output open (ctest waits for it to close).
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (m_Pid < 0)
        {
            close(fds[0]);
            reason = "cannot fork Xvfb";
            return false;
        }
        std::string number;
        pollfd wait = {fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
        {
            reason = "Xvfb did not start (is the xvfb package installed?)";
            return false;
        }
        m_Name = ":" + number;
        m_Display = XOpenDisplay(m_Name.c_str());
        if (m_Display == nullptr)
        {
            reason = "cannot connect to Xvfb on " + m_Name;
            return false;
        }
        return true;
    }

    const std::string& Name() const { return m_Name; }
    Display* Get() const { return m_Display; }

    // The top-level window titled title; 0 while there is none.
    Window FindWindow(const char* title) const
    {
        Window root = DefaultRootWindow(m_Display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_Display, root, &root, &parent, &children, &count) == 0)
            return 0;
        for (unsigned i = 0; i < count && found == 0; ++i)
        {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(m_Display, children[i], &name) && name != nullptr && std::strcmp(name, title) == 0
                && XGetWindowAttributes(m_Display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            if (name != nullptr)
                XFree(name);
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
    Display* m_Display = nullptr;
};

struct Pixel
{
    int r, g, b;
};

// X errors (a window that changes while it is read) make the reads fail instead of ending the test.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// What the screen shows at the window's pixel (x, y), read from the root window.
Pixel ReadPixel(Display* display, Window window, int x, int y)
{
    Pixel pixel = {-1, -1, -1};
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XImage* image = XGetImage(display, DefaultRootWindow(display), rootX, rootY, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixel;
    const unsigned long value = XGetPixel(image, 0, 0);
    pixel.r = static_cast<int>((value & image->red_mask) >> 16);
    pixel.g = static_cast<int>((value & image->green_mask) >> 8);
    pixel.b = static_cast<int>(value & image->blue_mask);
    XDestroyImage(image);
    return pixel;
}

// What a window manager sends when the user closes the window.
void RequestClose(Display* display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void Click(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
}
}

// A virtual display with the XTEST extension, the scripted player's bundle and a home folder.
class PlayerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!display.Start(reason))
            GTEST_SKIP() << reason;
        XSetErrorHandler(&IgnoreXError);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display.Get(), &event, &error, &major, &minor)) << "Xvfb has no XTEST extension";
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, BuilderOptions()));
    }

    // The data builder's options for the bundle's Data folder ("": the player's own).
    virtual std::string BuilderOptions() const { return ""; }

    // The player's window once it shows; 0 when none appeared within five seconds.
    Window WaitForWindow() const
    {
        Window window = 0;
        for (int i = 0; i < 100 && window == 0; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            window = display.FindWindow("Mirel");
        }
        return window;
    }

    VirtualDisplay display;
    PlayerBundle bundle;
    TempFolder home;
};

TEST_F(PlayerWindowTest, OpensItsWindowTakesClicksAsTouchesAndShowsItsFrames)
{
    const std::string script = home / "script.txt";
    std::ofstream(script) << "1 watch-mouse\n";
    // The first level's camera clears to its background; its GUI textures cover the middle.
    const float* background = DataBuilder::kPlayerScreenBackground;
    const Pixel expected = {static_cast<int>(std::lround(background[0] * 255)), static_cast<int>(std::lround(background[1] * 255)),
                            static_cast<int>(std::lround(background[2] * 255))};
    const auto near = [&](const Pixel& p) {
        return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 && std::abs(p.b - expected.b) <= 2;
    };

    // The time limit is far away: closing the window is what ends the run.
    RunResult run;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::thread player([&]() {
        run = RunPlayer("-seconds 60", bundle.Player(), "DISPLAY=" + display.Name() + " MIREL_TEST_SCRIPT=" + script + " XDG_DATA_HOME=" + home.Path());
    });

    const Window window = WaitForWindow();
    Pixel top = {-1, -1, -1};
    int width = 0, height = 0;
    if (window != 0)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display.Get(), window, &attributes);
        width = attributes.width;
        height = attributes.height;
        // A pixel of the background, near the top of the window (X rows count downwards); a
        // loaded machine may take a few seconds to the first frame.
        for (int i = 0; i < 200 && !near(top); ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            top = ReadPixel(display.Get(), window, width / 2, height / 8);
        }
        Click(display.Get(), window, 100, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        RequestClose(display.Get(), window);
    }
    player.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_NE(window, 0u) << "no window titled Mirel appeared\n" << run.output;
    // The default device's screen: 320 x 480 points at scale 2.
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 960);
    EXPECT_TRUE(near(top)) << top.r << ", " << top.g << ", " << top.b << "\n" << run.output;
    // Window pixel (100, 200) is view point (50, 100), screen pixel (100, 960 - 200) with the
    // engine's origin at the bottom left.
    const size_t down = run.output.find("mouse down 100 760");
    const size_t up = run.output.find("mouse up 100 760");
    EXPECT_NE(down, std::string::npos) << run.output;
    EXPECT_NE(up, std::string::npos) << run.output;
    EXPECT_LT(down, up);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("-> applicationWillTerminate()"), std::string::npos) << run.output;
    EXPECT_LT(seconds, 40.0) << "the closed window did not end the application";
}

namespace
{
// Presses and releases the key of the keysym with the pointer over the window (the X server
// without a window manager gives the keyboard to the window under the pointer).
void TypeKey(Display* display, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    XTestFakeKeyEvent(display, code, False, 0);
    XSync(display, False);
    // Room for a few frames, so that the script sees every step.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}
}

// The desktop keyboard types into the on-screen keyboard while it shows: letters, backspace, and
// return, which finishes the one-line text.
TEST_F(PlayerWindowTest, TheDesktopKeyboardTypesIntoTheOnScreenKeyboard)
{
    const std::string script = home / "script.txt";
    std::ofstream(script) << "1 open-keyboard ab\n1 watch-keyboard\n";

    RunResult run;
    std::thread player([&]() {
        run = RunPlayer("-seconds 60", bundle.Player(), "DISPLAY=" + display.Name() + " MIREL_TEST_SCRIPT=" + script + " XDG_DATA_HOME=" + home.Path());
    });
    const Window window = WaitForWindow();
    if (window != 0)
    {
        // Frames run once the window shows its first one; the keyboard opens in the first.
        const Pixel none = {-1, -1, -1};
        Pixel seen = none;
        for (int i = 0; i < 200 && seen.r == none.r; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const Pixel p = ReadPixel(display.Get(), window, 10, 10);
            if (p.r > 0 || p.g > 0 || p.b > 0)
                seen = p;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display.Get(), window, DefaultRootWindow(display.Get()), 50, 50, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display.Get(), -1, rootX, rootY, 0);
        XSync(display.Get(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (KeySym key : {XK_c, XK_BackSpace, XK_d, XK_Return, XK_e})
            TypeKey(display.Get(), key);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        RequestClose(display.Get(), window);
    }
    player.join();

    ASSERT_NE(window, 0u) << "no window titled Mirel appeared\n" << run.output;
    const size_t opened = run.output.find("keyboard ab done=0");
    const size_t typed = run.output.find("keyboard abc done=0");
    const size_t finished = run.output.find("keyboard abd done=1");
    EXPECT_NE(opened, std::string::npos) << run.output;
    EXPECT_NE(typed, std::string::npos) << run.output;
    EXPECT_NE(finished, std::string::npos) << run.output;
    EXPECT_LT(opened, typed);
    EXPECT_LT(typed, finished);
    EXPECT_EQ(run.output.find("abde"), std::string::npos) << "typing after return reaches no hidden keyboard\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

namespace
{
// The path after "<what> shot " in the output, "" when the line is missing.
std::string ShotPath(const std::string& output, const std::string& what)
{
    const std::string marker = what + " shot ";
    const size_t at = output.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t start = at + marker.size();
    return output.substr(start, output.find('\n', start) - start);
}
}

// The Data folder's second level runs the tests' OnGUI script with one text field in the
// default skin (MirelTests.TextFieldBehaviour, its field at (20, 20, 200, 40) in screen pixels
// from the top left); the scripted player loads the tests' module, then that level.
class PlayerWindowTextFieldTest : public PlayerWindowTest
{
protected:
    std::string BuilderOptions() const override
    {
        return "--script-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' MirelTests TextFieldBehaviour";
    }
};

// A click on the field opens the on-screen keyboard; keys typed on the desktop keyboard through
// the X server reach it, and the field's next frames draw the text: the player's screenshots
// change inside the field and nowhere else. Return finishes the text, which the field keeps.
TEST_F(PlayerWindowTextFieldTest, TypingOnTheDesktopKeyboardChangesTheFieldsTextOnTheScreen)
{
    const std::string script = home / "script.txt";
    std::ofstream(script) << "1 load-assembly MirelTestScripts\n1 load-level #1\n1 watch-ui-keyboard\n";

    const float* b = DataBuilder::kScriptLevelBackground;
    const Pixel background = {static_cast<int>(std::lround(b[0] * 255)), static_cast<int>(std::lround(b[1] * 255)),
                              static_cast<int>(std::lround(b[2] * 255))};
    const auto isBackground = [&](const Pixel& p) {
        return std::abs(p.r - background.r) <= 2 && std::abs(p.g - background.g) <= 2 && std::abs(p.b - background.b) <= 2;
    };

    RunResult run;
    std::thread player([&]() {
        run = RunPlayer("-seconds 60", bundle.Player(), "DISPLAY=" + display.Name() + " MIREL_TEST_SCRIPT=" + script + " XDG_DATA_HOME=" + home.Path());
    });
    const Window window = WaitForWindow();
    if (window != 0)
    {
        // Frames run once the window shows the levels' background; the second level's field
        // shows once its load has finished (a loaded machine may take seconds for both).
        for (int i = 0; i < 200 && !isBackground(ReadPixel(display.Get(), window, 400, 600)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (int i = 0; i < 200 && isBackground(ReadPixel(display.Get(), window, 100, 40)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The press and release on the field (window pixels are screen pixels here), then the
        // keys with the pointer still over the window.
        Click(display.Get(), window, 100, 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (KeySym key : {XK_W, XK_W, XK_W, XK_W, XK_Return})
        {
            if (key == XK_W)
            {
                // An upper-case W: the shift key held around the letter.
                const KeyCode shift = XKeysymToKeycode(display.Get(), XK_Shift_L);
                XTestFakeKeyEvent(display.Get(), shift, True, 0);
                XSync(display.Get(), False);
                TypeKey(display.Get(), XK_w);
                XTestFakeKeyEvent(display.Get(), shift, False, 0);
                XSync(display.Get(), False);
            }
            else
                TypeKey(display.Get(), key);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        RequestClose(display.Get(), window);
    }
    player.join();

    ASSERT_NE(window, 0u) << "no window titled Mirel appeared\n" << run.output;
    ASSERT_NE(run.output.find("[script] 1 loaded MirelTestScripts"), std::string::npos) << run.output;
    // The keyboard's states, in this order, each with its screenshot.
    const std::string opened = ShotPath(run.output, "ui-keyboard shown ''");
    const std::string typed = ShotPath(run.output, "ui-keyboard shown 'WWWW'");
    const std::string done = ShotPath(run.output, "ui-keyboard hidden 'WWWW'");
    ASSERT_FALSE(opened.empty()) << "the click opened no keyboard\n" << run.output;
    ASSERT_FALSE(typed.empty()) << "the keys did not reach the keyboard\n" << run.output;
    ASSERT_FALSE(done.empty()) << "return did not finish the text\n" << run.output;
    EXPECT_LT(run.output.find(opened), run.output.find(typed));
    EXPECT_LT(run.output.find(typed), run.output.find(done));
    EXPECT_EQ(run.exitCode, 0) << run.output;

    const PNGReadBack before = ReadPNGFile(opened), after = ReadPNGFile(typed), finished = ReadPNGFile(done);
    ASSERT_TRUE(before.ok && after.ok && finished.ok) << opened << "\n" << typed << "\n" << done;
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(before.height, 960);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(finished.width, before.width);
    // The text goes inside the field, left-aligned after the padding; nothing outside the
    // field changes.
    const int width = before.width, height = before.height;
    const uint8_t* clear = before.PixelFromBottom(400, height - 1 - 600);
    EXPECT_TRUE(isBackground(Pixel{clear[0], clear[1], clear[2]})) << "the screenshot shows the level";
    EXPECT_GT(CountChangedPixels(before, after, 22, 22, 196, 36), 60) << "the typed text is drawn in the field";
    EXPECT_EQ(CountChangedPixels(before, after, 0, 62, width, height - 62), 0) << "below the field";
    EXPECT_EQ(CountChangedPixels(before, after, 222, 0, width - 222, 62), 0) << "right of the field";
    EXPECT_EQ(CountChangedPixels(before, after, 0, 0, 18, 62), 0) << "left of the field";
    EXPECT_EQ(CountChangedPixels(before, after, 18, 0, 204, 18), 0) << "above the field";
    // Finished, the field keeps the text and draws it the same.
    EXPECT_EQ(CountChangedPixels(after, finished, 0, 0, width, height), 0);
}
