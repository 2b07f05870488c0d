// The player in a real desktop window: an X server of the test's own (Xvfb) stands for the
// display. The scripted build of the player opens its window there, shows the first level's
// camera frame (its background colour and GUI textures), and reports mouse button 0 as the
// engine sees it; the test clicks into the window with the X server's test extension, reads the
// window's pixels back from the server and closes the window as a window manager does, which
// ends the application. Between its steps the test waits for what the player says (its output,
// read while it runs) or for what the server shows, never for a fixed time. Under CI an X server
// that does not start fails the tests instead of skipping them.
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
#include <vector>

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

// Moves the pointer to the window's pixel (x, y); the server has taken it when this returns.
void MovePointer(Display* display, Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    XSync(display, False);
}

void Button(Display* display, bool down)
{
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XSync(display, False);
}

void Key(Display* display, KeySym keysym, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, 0);
    XSync(display, False);
}

// Polls what the server shows until ready says yes or seconds pass.
template<class Ready>
bool WaitUntil(Ready ready, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ready())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// How long a step may take on a loaded machine before the test gives up on it.
constexpr double kStepSeconds = 20.0;
}

// A virtual display with the XTEST extension, the scripted player's bundle and a home folder.
class PlayerWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (!display.Start(reason))
        {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::strcmp(ci, "true") == 0)
                FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        XSetErrorHandler(&IgnoreXError);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display.Get(), &event, &error, &major, &minor)) << "Xvfb has no XTEST extension";
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, BuilderOptions()));
    }

    // The data builder's options for the bundle's Data folder (the player's levels without the
    // game unless a fixture chooses levels of its own).
    virtual std::string BuilderOptions() const { return kWithoutGame; }

    // Starts the scripted player in the window with the test double's script and options.
    bool StartPlayer(const std::string& script, const std::string& options = "-seconds 60")
    {
        const std::string path = home / "script.txt";
        std::ofstream(path) << script;
        return player.Start(options, bundle.Player(), "DISPLAY=" + display.Name() + " MIREL_TEST_SCRIPT=" + path + " XDG_DATA_HOME=" + home.Path());
    }

    // The player's window once it shows; 0 when none appeared in time.
    Window WaitForWindow() const
    {
        Window window = 0;
        WaitUntil([&]() { return (window = display.FindWindow("Mirel")) != 0; }, kStepSeconds);
        return window;
    }

    // Presses key (with the shift key held when asked) and releases it once the player's output
    // says seen after at; where that ends.
    size_t PressAndSee(KeySym key, bool shift, const std::string& seen, size_t at)
    {
        if (shift)
            Key(display.Get(), XK_Shift_L, true);
        Key(display.Get(), key, true);
        at = Expect(seen, at);
        Key(display.Get(), key, false);
        if (shift)
            Key(display.Get(), XK_Shift_L, false);
        return at;
    }

    // Types letters (upper case with the shift key) into the on-screen keyboard, whose text the
    // double's watch-ui-keyboard reports after typed (the text before); where the last report ends.
    size_t TypeLetters(const std::string& letters, std::string& typed, size_t at)
    {
        for (char c : letters)
        {
            const bool upper = c >= 'A' && c <= 'Z';
            typed += c;
            at = PressAndSee(upper ? XK_a + (c - 'A') : XK_a + (c - 'a'), upper, "ui-keyboard shown '" + typed + "'", at);
        }
        return at;
    }

    // The player's output holds text after from: where it ends, or npos (and a failure) when it
    // did not come in time.
    size_t Expect(const std::string& text, size_t from = 0)
    {
        const size_t at = player.WaitFor(text, kStepSeconds, from);
        EXPECT_NE(at, std::string::npos) << "the player did not say '" << text << "'\n" << player.Output();
        return at == std::string::npos ? from : at + text.size();
    }

    VirtualDisplay display;
    PlayerBundle bundle;
    TempFolder home;
    RunningPlayer player;
};

TEST_F(PlayerWindowTest, OpensItsWindowTakesClicksAsTouchesAndShowsItsFrames)
{
    // The first level's camera clears to its background; its GUI textures cover the middle.
    const float* background = DataBuilder::kPlayerScreenBackground;
    const Pixel expected = {static_cast<int>(std::lround(background[0] * 255)), static_cast<int>(std::lround(background[1] * 255)),
                            static_cast<int>(std::lround(background[2] * 255))};
    const auto near = [&](const Pixel& p) {
        return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 && std::abs(p.b - expected.b) <= 2;
    };

    // The time limit is far away: closing the window is what ends the run.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ASSERT_TRUE(StartPlayer("1 watch-mouse\n"));
    const Window window = WaitForWindow();
    Pixel top = {-1, -1, -1};
    int width = 0, height = 0;
    if (window != 0)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display.Get(), window, &attributes);
        width = attributes.width;
        height = attributes.height;
        // A pixel of the background, near the top of the window (X rows count downwards).
        WaitUntil([&]() { return near(top = ReadPixel(display.Get(), window, width / 2, height / 8)); }, kStepSeconds);
        // Window pixel (100, 200) is view point (50, 100), screen pixel (100, 960 - 200) with the
        // engine's origin at the bottom left.
        MovePointer(display.Get(), window, 100, 200);
        Button(display.Get(), true);
        const size_t down = Expect("mouse down 100 760");
        Button(display.Get(), false);
        Expect("mouse up 100 760", down);
        RequestClose(display.Get(), window);
    }
    const RunResult run = player.Finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_NE(window, 0u) << "no window titled Mirel appeared\n" << run.output;
    // The default device's screen: 320 x 480 points at scale 2.
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 960);
    EXPECT_TRUE(near(top)) << top.r << ", " << top.g << ", " << top.b << "\n" << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("-> applicationWillTerminate()"), std::string::npos) << run.output;
    EXPECT_LT(seconds, 40.0) << "the closed window did not end the application";
}

// The desktop keyboard types into the on-screen keyboard while it shows: letters, backspace, and
// return, which finishes the one-line text.
TEST_F(PlayerWindowTest, TheDesktopKeyboardTypesIntoTheOnScreenKeyboard)
{
    ASSERT_TRUE(StartPlayer("1 open-keyboard ab\n1 watch-keyboard\n"));
    const Window window = WaitForWindow();
    if (window != 0)
    {
        // The X server without a window manager gives the keyboard to the window under the pointer;
        // the focus is also set on the window, as a window manager would, so that the window has
        // been told it holds the keyboard before the first key comes (its focus-in event).
        MovePointer(display.Get(), window, 50, 50);
        XSetInputFocus(display.Get(), window, RevertToPointerRoot, CurrentTime);
        XSync(display.Get(), False);
        size_t at = Expect("keyboard ab done=0");
        // Each key's press is seen before it is released.
        const struct
        {
            KeySym key;
            const char* seen;
        } steps[] = {{XK_c, "keyboard abc done=0"}, {XK_BackSpace, "keyboard ab done=0"}, {XK_d, "keyboard abd done=0"}, {XK_Return, "keyboard abd done=1"}};
        for (const auto& step : steps)
        {
            Key(display.Get(), step.key, true);
            at = Expect(step.seen, at);
            Key(display.Get(), step.key, false);
        }
        // A key after return reaches no keyboard; the server hands it on before the close.
        Key(display.Get(), XK_e, true);
        Key(display.Get(), XK_e, false);
        RequestClose(display.Get(), window);
    }
    const RunResult run = player.Finish();

    ASSERT_NE(window, 0u) << "no window titled Mirel appeared\n" << run.output;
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

    // Once the window shows the level's background and the field, a click on the field: the
    // on-screen keyboard opens.
    size_t ClickTheField(Window window, size_t at)
    {
        const float* b = DataBuilder::kScriptLevelBackground;
        const Pixel background = {static_cast<int>(std::lround(b[0] * 255)), static_cast<int>(std::lround(b[1] * 255)),
                                  static_cast<int>(std::lround(b[2] * 255))};
        const auto isBackground = [&](const Pixel& p) {
            return std::abs(p.r - background.r) <= 2 && std::abs(p.g - background.g) <= 2 && std::abs(p.b - background.b) <= 2;
        };
        WaitUntil([&]() { return isBackground(ReadPixel(display.Get(), window, 400, 600)); }, kStepSeconds);
        WaitUntil([&]() { return !isBackground(ReadPixel(display.Get(), window, 100, 40)); }, kStepSeconds);
        MovePointer(display.Get(), window, 100, 40);
        XSetInputFocus(display.Get(), window, RevertToPointerRoot, CurrentTime);
        Button(display.Get(), true);
        at = Expect("mouse down", at);
        Button(display.Get(), false);
        return Expect("ui-keyboard shown ''", at);
    }
};

// A click on the field opens the on-screen keyboard; keys typed on the desktop keyboard through
// the X server reach it, and the field's next frames draw the text: the player's screenshots
// change inside the field and nowhere else. Return finishes the text, which the field keeps.
TEST_F(PlayerWindowTextFieldTest, TypingOnTheDesktopKeyboardChangesTheFieldsTextOnTheScreen)
{
    ASSERT_TRUE(StartPlayer("1 load-assembly MirelTestScripts\n1 load-level #1\n1 watch-mouse\n1 watch-ui-keyboard\n"));
    const float* b = DataBuilder::kScriptLevelBackground;
    const Pixel background = {static_cast<int>(std::lround(b[0] * 255)), static_cast<int>(std::lround(b[1] * 255)),
                              static_cast<int>(std::lround(b[2] * 255))};
    const auto isBackground = [&](const Pixel& p) {
        return std::abs(p.r - background.r) <= 2 && std::abs(p.g - background.g) <= 2 && std::abs(p.b - background.b) <= 2;
    };

    const Window window = WaitForWindow();
    if (window != 0)
    {
        // The second level's field shows once its load has finished.
        std::string typed;
        const size_t at = TypeLetters("WWWW", typed, ClickTheField(window, 0));
        PressAndSee(XK_Return, false, "ui-keyboard hidden 'WWWW'", at);
        RequestClose(display.Get(), window);
    }
    const RunResult run = player.Finish();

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
    // The on-screen keyboard covers the bottom 216 points (432 pixels) of the portrait window
    // while it shows; the level shows above it.
    const int keyboardTop = height - 432;
    const uint8_t* clear = before.PixelFromBottom(400, height - 1 - 400);
    EXPECT_TRUE(isBackground(Pixel{clear[0], clear[1], clear[2]})) << "the screenshot shows the level";
    EXPECT_GT(CountChangedPixels(before, after, 22, 22, 196, 36), 60) << "the typed text is drawn in the field";
    EXPECT_EQ(CountChangedPixels(before, after, 0, 62, width, height - 62), 0) << "below the field";
    EXPECT_EQ(CountChangedPixels(before, after, 222, 0, width - 222, 62), 0) << "right of the field";
    EXPECT_EQ(CountChangedPixels(before, after, 0, 0, 18, 62), 0) << "left of the field";
    EXPECT_EQ(CountChangedPixels(before, after, 18, 0, 204, 18), 0) << "above the field";
    // Finished, the field keeps the text and draws it the same (the keyboard's area goes back
    // to the level).
    EXPECT_EQ(CountChangedPixels(after, finished, 0, 0, width, keyboardTop), 0);
}

// The same text field in the first level, which the player runs from its first frame (the tests'
// module loaded with the player's own at start-up), so that a recording replays it exactly.
class PlayerWindowRecordingTest : public PlayerWindowTextFieldTest
{
protected:
    std::string BuilderOptions() const override
    {
        return "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' MirelTests TextFieldBehaviour";
    }
};

// Play recorded in the window (a click on the field, typing with a backspace, return) replays
// headless to the same final frame: the recording's last frame as the headless player writes it
// is what the window showed at the end, pixel for pixel.
TEST_F(PlayerWindowRecordingTest, PlayRecordedInTheWindowReplaysHeadlessToTheSameFrame)
{
    const std::string recording = home / "recorded.txt";
    ASSERT_TRUE(StartPlayer("0 start-assembly MirelTestScripts.dll\n1 watch-mouse\n1 watch-ui-keyboard\n", "-seconds 60 -record-input " + recording));
    std::vector<uint8_t> shown;   // RGB rows of the window at the end, top row first
    int width = 0, height = 0;
    const Window window = WaitForWindow();
    if (window != 0)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(display.Get(), window, &attributes);
        width = attributes.width;
        height = attributes.height;
        std::string typed;
        size_t at = TypeLetters("ab", typed, ClickTheField(window, 0));
        // "ab", a backspace, "ac", return.
        at = PressAndSee(XK_BackSpace, false, "ui-keyboard shown 'a'", at);
        typed = "a";
        at = TypeLetters("c", typed, at);
        PressAndSee(XK_Return, false, "ui-keyboard hidden 'ac'", at);
        // The field's frame after the change has been shown (the report comes two frames later).
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display.Get(), window, DefaultRootWindow(display.Get()), 0, 0, &rootX, &rootY, &child);
        if (XImage* image = XGetImage(display.Get(), DefaultRootWindow(display.Get()), rootX, rootY, width, height, AllPlanes, ZPixmap))
        {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const unsigned long value = XGetPixel(image, x, y);
                    shown.push_back(static_cast<uint8_t>((value & image->red_mask) >> 16));
                    shown.push_back(static_cast<uint8_t>((value & image->green_mask) >> 8));
                    shown.push_back(static_cast<uint8_t>(value & image->blue_mask));
                }
            XDestroyImage(image);
        }
        RequestClose(display.Get(), window);
    }
    const RunResult run = player.Finish();
    ASSERT_NE(window, 0u) << "no window titled Mirel appeared\n" << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(shown.size(), static_cast<size_t>(width) * height * 3);

    // The recording: the click as a touch of finger 1 at the window's pixel, the typing, and the
    // end at the last frame that ran (the release of return may come after it, and is then left
    // out: it never reached the engine).
    const std::string recorded = ReadAll(recording);
    for (const char* line : {" down 1 100 40\n", " up 1 100 40\n", " text \"a\"\n", " text \"b\"\n", " key backspace down\n", " key backspace up\n",
                             " text \"c\"\n", " key return down\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << line << "\n" << recorded;
    const size_t quit = recorded.rfind(" quit\n");
    ASSERT_NE(quit, std::string::npos) << recorded;
    const int lastFrame = std::atoi(recorded.c_str() + recorded.rfind('\n', quit) + 1);
    ASSERT_GT(lastFrame, 1) << recorded;
    EXPECT_FALSE(fs::exists(recording + ".tmp"));

    // Headless, the recording replays to its last frame, which is written (the double only loads
    // the tests' module: its own screenshots would take the frame's place).
    std::ofstream(home / "replay.txt") << "0 start-assembly MirelTestScripts.dll\n";
    const RunResult replay = RunPlayer("-frames " + std::to_string(lastFrame + 100) + " -screenshot-frame " + std::to_string(lastFrame) +
                                           " -input-script " + recording,
                                       bundle.Player(), "MIREL_TEST_SCRIPT=" + (home / "replay.txt") + " XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(replay.output.find("the event is ignored"), std::string::npos) << recorded << replay.output;
    const PNGReadBack replayed = ReadPNGFile(home / ("mirel/Documents/frame" + std::to_string(lastFrame) + ".png"));
    ASSERT_TRUE(replayed.ok) << replay.output;
    ASSERT_EQ(replayed.width, width);
    ASSERT_EQ(replayed.height, height);
    int different = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* a = &replayed.rgba[(static_cast<size_t>(y) * width + x) * 4];
            const uint8_t* b = &shown[(static_cast<size_t>(y) * width + x) * 3];
            if (std::abs(a[0] - b[0]) > 2 || std::abs(a[1] - b[1]) > 2 || std::abs(a[2] - b[2]) > 2)
                if (different++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(y);
        }
    EXPECT_EQ(different, 0) << "first at " << first;
}
