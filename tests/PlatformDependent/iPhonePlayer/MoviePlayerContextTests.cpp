// Full-screen movies: the player paused while a movie plays, the start after the call returned,
// a tap ending the movie only after the first half second, a failed load still resuming, the
// playing flag, and the controller presented and let go.
#include "PlatformDependent/iPhonePlayer/Movie/MoviePlayerContext.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/MediaPlayer/MPMoviePlayerViewController.h"
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"
#include "tests/Support/ManualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs a MoviePlayerContext against a window and a root controller owned by the fixture, and
// follows it through the pause states the engine is sent. Play only schedules the movie; a run
// loop pass then presents it, and a finish notification, a tap or the end of the context brings
// the engine back. The file-level variables link the player control callbacks to the current
// fixture, so SetUp has to fill them before a context is used. Time comes from a manual clock,
// which lets the tap test place each touch exactly.
std::vector<int> s_MoviePauses;
void RecordMoviePause(int state) { s_MoviePauses.push_back(state); }
// The callbacks are free functions with no access to the fixture, so they reach its window and
// controller through these pointers. They own nothing and are set again by SetUp for each test.
UIWindow* s_MovieWindow = nullptr;
UIViewController* s_MovieRoot = nullptr;
UIWindow* MovieWindow() { return s_MovieWindow; }
UIViewController* MovieRoot() { return s_MovieRoot; }

class MoviePlayerContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_MoviePauses.clear();
        s_MovieWindow = &window;
        s_MovieRoot = &root;
        GetPlayerControl().setPlayerPause = &RecordMoviePause;
        GetPlayerControl().firstWindow = &MovieWindow;
        GetPlayerControl().rootViewController = &MovieRoot;
        MPMoviePlayerResetSettings();
        RunLoopPass();   // nothing left over from other tests
    }
    void TearDown() override
    {
        // The context goes first, while the window, the root controller and the recording
        // callbacks still exist; the pass then runs whatever is still queued before the settings
        // and callbacks are reset.
        context.reset();
        RunLoopPass();
        MPMoviePlayerResetSettings();
        ResetPlayerControl();
    }
    // What the main run loop has due now (one pass of the frame driver's loop).
    static void RunLoopPass() { RunLoop::GetMain().RunInMode(kRunLoopDefaultMode, 0.0, false); }
    void Play(bool cancelOnTouch)
    {
        // Only one stdout capture can be open at a time, so each Play needs an Output call before
        // the next Play, even where the text is not checked.
        testing::internal::CaptureStdout();
        // The 2 and 3 come back as the player's controlStyle and scalingMode, and the 0.2 as the
        // green of its background.
        context->InitAndPlay("Data/Raw/intro.mp4", ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 2, 3, cancelOnTouch);
    }
    std::string Output() { return testing::internal::GetCapturedStdout(); }
    static void Tap()
    {
        UITouch touch;
        touch.phase = UITouchPhaseEnded;
        UIKitDeliverTouches(UITouchPhaseEnded, {touch}, {touch});
    }

    // Members are destroyed in reverse order, so the clock outlives the views and the context. Its
    // start at 100.0 is the movie start time that the tap test expects.
    ManualClock clock{100.0};
    UIWindow window{CGRectMake(0, 0, 320, 480)};
    UIViewController root;
    std::unique_ptr<MoviePlayerContext> context = std::make_unique<MoviePlayerContext>();
};
}

TEST_F(MoviePlayerContextTest, PausesAtOnce_StartsOnTheRunLoop_AndTheEndResumes)
{
    Play(false);
    // A pause state of 2 is sent when the movie is requested and 0 when the engine resumes, so {2,
    // 0} is one complete movie.
    EXPECT_EQ(s_MoviePauses, (std::vector<int>{2}));
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(context->GetMovieController(), nullptr) << "the start waits for the run loop";
    EXPECT_EQ(root.GetModalViewController(), nullptr);

    // Holding keeps the movie open after the pass, so the presented controller and its player can
    // be examined.
    MPMoviePlayerSetHoldMovies(true);
    RunLoopPass();
    ASSERT_NE(context->GetMovieController(), nullptr);
    EXPECT_EQ(root.GetModalViewController(), context->GetMovieController()) << "over the root view controller";
    MPMoviePlayerController* player = context->GetMoviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->controlStyle, 2);
    EXPECT_EQ(player->scalingMode, 3);
    EXPECT_FLOAT_EQ(player->backgroundColor.g, 0.2f);
    EXPECT_TRUE(player->HasObserver(MPMoviePlayerPlaybackDidFinishNotification));
    EXPECT_TRUE(player->HasObserver(MPMoviePlayerDidExitFullscreenNotification));
    EXPECT_EQ(context->GetCancelView(), nullptr) << "no cancel view without cancel-on-touch";
    EXPECT_NE(Output().find("\"Data/Raw/intro.mp4\" is not played"), std::string::npos);

    // Posting only queues the notification: the movie still counts as playing here and ends in the
    // pass below.
    player->PostNotification(MPMoviePlayerDidExitFullscreenNotification, MPMovieFinishReasonUserExited);
    EXPECT_TRUE(MoviePlayerContext::IsPlaying());
    RunLoopPass();
    EXPECT_EQ(s_MoviePauses, (std::vector<int>{2, 0}));
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_EQ(context->GetMovieController(), nullptr);
    EXPECT_EQ(root.GetModalViewController(), nullptr) << "dismissed";
}

// Not held: the stand-in ends the movie at once, as played to its end, or with an error when it
// cannot load; either way the engine runs again once the run loop has performed the start and
// the finish notification it posts.
TEST_F(MoviePlayerContextTest, AMovieThatEndsAtOnceOrFailsToLoad_StillFinishesAndResumes)
{
    for (bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "fails to load" : "plays to its end");
        s_MoviePauses.clear();
        MPMoviePlayerSetLoadFails(fails);
        Play(true);
        // Returning after one handled source performs the start alone and leaves the finish
        // notification queued, which makes the state between the two visible.
        EXPECT_EQ(RunLoop::GetMain().RunInMode(kRunLoopDefaultMode, 0.0, true), kRunLoopRunHandledSource);
        Output();
        EXPECT_TRUE(MoviePlayerContext::IsPlaying()) << "the finish notification comes on the run loop";
        EXPECT_EQ(s_MoviePauses, (std::vector<int>{2}));
        RunLoopPass();
        EXPECT_EQ(s_MoviePauses, (std::vector<int>{2, 0}));
        EXPECT_FALSE(MoviePlayerContext::IsPlaying());
        EXPECT_EQ(context->GetCancelView(), nullptr);
        EXPECT_TRUE(window.GetSubviews().empty()) << "the cancel view is gone";
    }
}

TEST_F(MoviePlayerContextTest, ATap_EndsTheMovieOnlyAfterTheFirstHalfSecond)
{
    MPMoviePlayerSetHoldMovies(true);
    window.MakeKeyAndVisible();
    Play(true);
    RunLoopPass();
    Output();
    CancelMovieView* cancel = context->GetCancelView();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->GetSuperview(), &window);
    EXPECT_FALSE(cancel->opaque) << "clear";
    EXPECT_EQ(cancel->GetFrame().height, 480.0f) << "the first window's frame";
    EXPECT_FLOAT_EQ(cancel->GetMovieStartTime(), 100.0f);

    // The advances add up: the taps come 0.0, 0.49 and 0.51 seconds after the start at 100.0. The
    // first two leave the state at 2; the third ends the movie within the tap itself, with no run
    // loop pass.
    const struct
    {
        double advance;
        bool ends;
    } taps[] = {{0.0, false}, {0.49, false}, {0.02, true}};
    for (const auto& tap : taps)
    {
        SCOPED_TRACE(tap.advance);
        clock.Advance(tap.advance);
        Tap();
        EXPECT_EQ(MoviePlayerContext::IsPlaying(), !tap.ends);
        EXPECT_EQ(s_MoviePauses.back(), tap.ends ? 0 : 2);
    }
    EXPECT_EQ(context->GetCancelView(), nullptr);
    EXPECT_TRUE(window.GetSubviews().empty());
    // A second finish left in the queue would show up here as another 0 in the list.
    RunLoopPass();
    EXPECT_EQ(s_MoviePauses, (std::vector<int>{2, 0})) << "resumed once";
}

TEST_F(MoviePlayerContextTest, AContextGoneBeforeItsStart_OrWhilePlaying_LeavesTheEngineRunning)
{
    Play(true);
    Output();
    // Destroyed between the call and its scheduled start, so the next pass meets a start whose
    // context no longer exists.
    context.reset();
    RunLoopPass();
    EXPECT_EQ(s_MoviePauses, (std::vector<int>{2})) << "the scheduled start of a gone context is skipped";
    EXPECT_EQ(root.GetModalViewController(), nullptr);

    s_MoviePauses.clear();
    MPMoviePlayerSetHoldMovies(true);
    context = std::make_unique<MoviePlayerContext>();
    Play(true);
    RunLoopPass();
    Output();
    // No run loop pass follows, so the 0 must be sent while the context is being destroyed.
    context.reset();
    EXPECT_EQ(s_MoviePauses, (std::vector<int>{2, 0})) << "a held movie is finished with its context";
    EXPECT_FALSE(MoviePlayerContext::IsPlaying());
    EXPECT_TRUE(window.GetSubviews().empty());
}
