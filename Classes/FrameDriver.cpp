#include "Classes/FrameDriver.h"
#include "Classes/FrameDriverTestHooks.h"

#include "Classes/CommandLineRun.h"
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Classes/ScriptedInput.h"
#include "Classes/Sensors.h"
#include "Classes/ShellState.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Linux/Clock.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PlayerRunOptions.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
    std::unique_ptr<CADisplayLink> s_DisplayLink;
    std::thread s_FallbackThread;
    std::atomic<bool> s_StopFallbackThread{false};

    int s_AccelerometerReregisterCountdown = 0;
    void (*s_FrameHook)() = nullptr;

    // The command line's run: when the frame driver started, whether the run has reached its
    // limit (the application is then ending).
    double s_StartTime = 0.0;
    bool s_RunLimitReached = false;

    // Ends the process after a quit: everything is shut down first.
    [[noreturn]] void EndProcessAfterQuit()
    {
        StopFrameDriver();
        PlayerShutdown(true, true);
        std::exit(FinishCommandLineRun());
    }

    void StartRenderingThread()
    {
        // Asks the main thread for each repaint and waits for it, then sleeps the rest of the frame.
        while (!s_StopFallbackThread.load())
        {
            const int rate = GetClampedTargetFrameRate();
            const double start = GetTimeSinceStartup();
            if (!RunLoop::GetMain().PerformAndWait(&Repaint))
                return;
            const double rest = FallbackThreadSleepSeconds(rate, GetTimeSinceStartup() - start);
            if (rest > 0.0)
                Thread::Sleep(rest);
        }
    }
}

void ResizeDrawingSurface(int width, int height)
{
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    GetShellState().surfaceNeedsRecreate = true;
}

void RecreateSurface(bool insideRepaint)
{
    if (GetMainContext() == nullptr)
        return;
    EAGLSurface& surface = GetMainSurface();
    DestroySurface(surface);
    int width = 0, height = 0;
    GetScreenSize(width, height);
    surface.targetWidth = static_cast<unsigned>(width > 0 ? width : 0);
    surface.targetHeight = static_cast<unsigned>(height > 0 ? height : 0);
    CreateSurface(GetEAGLView(), surface);
    if (!GetShellState().engineReadyForRendering)
        return;
    GetShellState().insideSurfaceRecreate = true;
    RunPlayerLoopOnce();
    if (insideRepaint)
    {
        GfxDeviceFinish();
        GetShellState().insideSurfaceRecreate = false;
        return;
    }
    RunPlayerLoopOnce();
    GfxDeviceFinish();
    GetShellState().insideSurfaceRecreate = false;
    PresentSurface(surface);
}

int GetClampedTargetFrameRate()
{
    return ClampTargetFrameRate(GetTargetFrameRate());
}

void SetDisplayLinkFrameRate(int framesPerSecond)
{
    if (s_DisplayLink != nullptr)
        s_DisplayLink->SetFrameInterval(DisplayLinkFrameIntervalForRate(framesPerSecond));
}

int GetDisplayLinkFrameInterval()
{
    return s_DisplayLink != nullptr ? s_DisplayLink->GetFrameInterval() : 0;
}

void SetPlayerFrameHook(void (*hook)())
{
    s_FrameHook = hook;
}

void FinishEngineStartup()
{
    PlayerLoadFirstLevel();
    GetGfxDevice().BeginFrameStats();
    GetShellState().engineStarted = true;
}

void PrepareRunLoop()
{
    FinishEngineStartup();
    DetectGLExtensions();
    GetShellState().engineReadyForRendering = true;
    ShowEngineView();
    // A device launches the application in the orientation its bundle names (the build takes it
    // from the player settings' default orientation); this bundle names none, so a fixed
    // requested orientation is applied here, before the first frame's scripts read the screen.
    UpdateInterfaceOrientation();

    SetTargetFrameRateListener(&SetDisplayLinkFrameRate);
    if (UIDeviceSystemVersionAtLeast("3.1") && PlatformClassExists("CADisplayLink"))
    {
        s_DisplayLink = std::make_unique<CADisplayLink>(&RepaintDisplayLink);
        s_DisplayLink->SetFrameInterval(StartupFrameIntervalForRate(GetTargetFrameRate()));
        s_DisplayLink->AddToRunLoop(RunLoop::GetMain(), kRunLoopCommonModes);
    }

    RegisterAccelerometer(GetShellState().accelerometerDelegate);
    TouchScreenKeyboard::CreateDelegate();
    if (s_DisplayLink == nullptr)
        s_FallbackThread = std::thread(&StartRenderingThread);

    s_StartTime = GetTimeSinceStartup();
    Repaint();
    Repaint();
}

void RepaintDisplayLink()
{
    s_DisplayLink->SetPaused(true);
    ScriptedInput::PostTouches(GetShellState().framePassCount + 1);
    while (RunLoop::GetMain().RunInMode(kRunLoopTrackingMode, 0.001, true) == kRunLoopRunHandledSource)
    {
    }
    s_DisplayLink->SetPaused(false);
    Repaint();
}

void Repaint()
{
    if (GetShellState().paused || s_RunLimitReached)
        return;
    if (GetMainSurface().systemColorRenderbuffer == 0 || GetShellState().surfaceNeedsRecreate)
    {
        RecreateSurface(true);
        GetShellState().surfaceNeedsRecreate = false;
    }

    // The input script's events of this frame, the sensors, then the input frame closes (the
    // touches of this frame are reported, the emulated mouse follows them), unless paused.
    if (GetPlayerPause() == kPlayerRunning)
    {
        ScriptedInput::DeliverInput(GetShellState().framePassCount + 1);
        UpdateMotionSensors();
        iPhoneInput::NewInputFrame();
    }
    RunPlayerLoopOnce();
    // The command line's limit: frames run, or seconds since the start (also while paused), or
    // the input script's end.
    if (IsRunLimitReached(GetShellState().framePassCount, GetTimeSinceStartup() - s_StartTime) || ScriptedInput::EndsAfter(GetShellState().framePassCount))
    {
        s_RunLimitReached = true;
        ReportCommandLineRunLimit();
        UIApplicationTerminate();
    }
    UpdateInterfaceOrientation();

    // Registers the accelerometer again while no event arrives (or its delegate was taken).
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->GetAccelerometerFrequency() <= 0)
        return;
    if (AccelerometerEventArrived() && AccelerometerHasDelegate())
        return;
    if (s_AccelerometerReregisterCountdown <= 0)
    {
        std::puts("-> force accelerometer registration");
        RegisterAccelerometer(GetShellState().accelerometerDelegate);
        s_AccelerometerReregisterCountdown = 90;
    }
    --s_AccelerometerReregisterCountdown;
}

void RunPlayerLoopOnce()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;

    // The command line's screenshots and run limit count the passes of the frames themselves,
    // not the extra passes of a surface re-creation.
    const bool countedPass = !GetShellState().insideSurfaceRecreate;
    if (countedPass)
        QueueScreenshotsForPass(GetShellState().framePassCount + 1);
    PlayerLoop(true, s_FrameHook);

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->ShouldQuit())
        EndProcessAfterQuit();
    if (countedPass)
        ++GetShellState().framePassCount;
}

void StopFrameDriver()
{
    if (s_DisplayLink != nullptr)
        s_DisplayLink->Invalidate();
    if (s_FallbackThread.joinable())
    {
        s_StopFallbackThread.store(true);
        // The thread may be waiting for a repaint the stopped loop never runs.
        RunLoop::GetMain().Stop();
        s_FallbackThread.join();
    }
    SetTargetFrameRateListener(nullptr);
}
