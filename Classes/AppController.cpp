#include "Classes/AppController.h"

#include "Classes/CommandLineRun.h"
#include "Classes/FrameDriver.h"
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Classes/RegisterMonoModules.h"
#include "Classes/Sensors.h"
#include "Classes/ShellState.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/FMOD/AudioKit.h"
#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIAccelerometer.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/Animation/Scripting/AnimationEventFiring.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Misc/DeviceSetup/GfxDeviceSetup.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/ManagedModuleIdentity.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/PlayerRunOptions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// The script manager. Until the engine initialisation reads it from the global managers file,
// the shell makes it with the build's assembly list: the engine module, the editor module (never
// loaded by the player) and the game's scripts.
std::unique_ptr<MonoManager> g_ScriptManager;
// Further assemblies of the host, loaded after the game's scripts.
std::vector<std::string> g_StartupAssemblies;

// Calls a static method of a loaded module; a raised exception is logged.
void InvokeStatic(MonoImage* image, const char* nameSpace, const char* className, const char* methodName, void** arguments, int argumentCount)
{
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, nameSpace, className) : nullptr;
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, argumentCount) : nullptr;
    if (method == nullptr)
    {
        ErrorString(std::string("Unable to find method ") + methodName + " in " + nameSpace + "." + className);
        return;
    }
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
}

// The managed side's end, after the engine's: the script manager, then the runtime.
void ShutdownScripting()
{
    g_ScriptManager.reset();
    CleanupScriptingRuntime();
}

// Until the script manager is read with the global managers, the shell makes it here, after the
// engine has started: it loads the script assemblies and builds its tables, and the engine module
// proves that its compiled code runs by logging through the engine (the game's module shows it
// by its behaviour's start in the first level). Without the engine module
// the runtime stays up with empty tables and nothing managed runs; a module that failed to load
// is not called. The managed runtime opens the assemblies relative to the process's working
// folder, so that becomes the data folder too.
bool LoadScriptAssemblies(const std::string& dataFolder)
{
    std::error_code error;
    std::filesystem::current_path(dataFolder, error);
    if (error)
    {
        ErrorString("Unable to make the data folder the working folder: " + dataFolder);
        return false;
    }
    std::vector<std::string> assemblies = {"MirelEngine.dll", "MirelEditor.dll", "GameScripts.dll"};
    assemblies.insert(assemblies.end(), g_StartupAssemblies.begin(), g_StartupAssemblies.end());
    g_ScriptManager.reset(new MonoManager(assemblies));
    if (g_ScriptManager->AfterLoad() == kReloadAssemblyEngineMissing)
        return true;

    void* engineArguments[] = {ScriptingStringNew("MirelEngine loaded")};
    InvokeStatic(g_ScriptManager->GetEngineImage(), "MirelEngine", "Debug", "Log", engineArguments, 1);
    return true;
}

// Start-up work that needs neither the engine's set-up nor the graphics device runs on a helper
// thread while the engine starts, and is joined before the engine's graphics set-up:
//   - the class library's console, which sets itself up the first time it is used (its
//     encodings, the standard streams, the terminal's description): some milliseconds that the
//     engine module's start-up hook would pay at the script reload. The helper attaches to the
//     runtime for it; a failure is left for the hook to meet and log;
//   - the job scheduler and its worker threads, which the graphics set-up would make.
std::thread g_StartupHelper;

void BeginStartupHelper()
{
    MonoDomain* domain = mono_get_root_domain();
    MonoClass* console = mono_class_from_name(mono_get_corlib(), "System", "Console");
    MonoMethod* getOut = console != nullptr ? mono_class_get_method_from_name(console, "get_Out", 0) : nullptr;
    try
    {
        g_StartupHelper = std::thread([domain, getOut] {
            if (domain != nullptr && getOut != nullptr)
            {
                MonoThread* thread = mono_thread_attach(domain);
                MonoObject* exception = nullptr;
                mono_runtime_invoke(getOut, nullptr, nullptr, &exception);
                mono_thread_detach(thread);
            }
            CreateJobScheduler();
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the hook sets the console up, the graphics set-up makes the
        // scheduler.
    }
}

void FinishStartupHelper()
{
    if (g_StartupHelper.joinable())
        g_StartupHelper.join();
}

class AppController : public UIApplicationDelegate, public UIAccelerometerDelegate
{
public:
    ~AppController() override
    {
        // The GL surface's buffers go with the context made current, then the context, then the
        // view controller, the view and the window (after the activity indicator and splash).
        DestroyGLES();
        DestroyWindowAndViews();
        if (GetShellState().accelerometerDelegate == this)
            GetShellState().accelerometerDelegate = nullptr;
    }

    bool ApplicationDidFinishLaunchingWithOptions(UIApplication& application, const UIApplicationLaunchOptions& options) override
    {
        std::puts("-> applicationDidFinishLaunching()");
        GetShellState().accelerometerDelegate = this;
        if (options.hasLocalNotification)
            QueueLocalNotification(options.localNotification);
        if (options.hasRemoteNotification)
            QueueRemoteNotification(options.remoteNotification);
        if (!UIDeviceIsGeneratingOrientationNotifications())
            UIDeviceBeginGeneratingOrientationNotifications();
        StartMirel(application);
        return false;
    }

    void ApplicationDidEnterBackground(UIApplication&) override { std::puts("-> applicationDidEnterBackground()"); }
    void ApplicationWillEnterForeground(UIApplication&) override { std::puts("-> applicationWillEnterForeground()"); }

    void ApplicationWillResignActive(UIApplication&) override
    {
        std::puts("-> applicationWillResignActive()");
        SetApplicationPaused(true);
        GetShellState().paused = true;
    }

    void ApplicationDidBecomeActive(UIApplication&) override
    {
        std::puts("-> applicationDidBecomeActive()");
        if (GetShellState().paused)
            SetApplicationPaused(false);
        GetShellState().paused = false;
    }

    void ApplicationDidReceiveMemoryWarning(UIApplication&) override { std::puts("WARNING -> applicationDidReceiveMemoryWarning()"); }
    void ApplicationDidReceiveLocalNotification(UIApplication&, const UINotification& notification) override { QueueLocalNotification(notification); }
    void ApplicationDidReceiveRemoteNotification(UIApplication&, const UINotification& notification) override { QueueRemoteNotification(notification); }
    void ApplicationDidRegisterForRemoteNotifications(UIApplication&, const std::string& token) override { SetRemoteNotificationDeviceToken(token); }
    void ApplicationDidFailToRegisterForRemoteNotifications(UIApplication&, const std::string& error) override { SetRemoteNotificationError(error); }
    // Every interface orientation; the view controller narrows the choice.
    unsigned ApplicationSupportedInterfaceOrientationsForWindow(UIApplication&, UIWindow*) override { return 30; }

    void ApplicationWillTerminate(UIApplication&) override
    {
        std::puts("-> applicationWillTerminate()");
        StopFrameDriver();
        PlayerShutdownOnTerminate();
    }

    void AccelerometerDidAccelerate(const UIAcceleration& acceleration) override
    {
        DidAccelerate(acceleration.x, acceleration.y, acceleration.z, acceleration.timestamp);
    }

private:
    // The ad and movie services pause the player through the shell and show their views over
    // the shell's own.
    static void InstallPlayerControl()
    {
        PlayerControl& control = GetPlayerControl();
        control.setApplicationPaused = &SetApplicationPaused;
        control.drawingView = []() -> UIView* { return GetEAGLView(); };
        control.rootViewController = []() -> UIViewController* { return GetMirelViewController(); };
        control.firstWindow = []() -> UIWindow* { return GetWindow(); };
        control.createVideoViewController = [](const std::string& url) -> MPMoviePlayerViewController* {
            MirelVideoViewController::Initialize();
            return new MirelVideoViewController(url);
        };
    }

    void StartMirel(UIApplication&)
    {
        InstallPlayerControl();
        ShellState& shell = GetShellState();
        shell.versionAtLeast30 = UIDeviceSystemVersionAtLeast("3.0");
        shell.versionAtLeast31 = UIDeviceSystemVersionAtLeast("3.1");
        shell.versionAtLeast43 = UIDeviceSystemVersionAtLeast("4.3");
        shell.versionAtLeast50 = UIDeviceSystemVersionAtLeast("5.0");
        shell.versionAtLeast60 = UIDeviceSystemVersionAtLeast("6.0");
        // A Data folder given on the command line makes its folder the bundle.
        const std::string& dataFolder = GetPlayerRunOptions().dataFolder;
        const std::string bundle = dataFolder.empty() ? GetApplicationContentsPath() : GetParentPath(MakeAbsolutePath(dataFolder));
        InitializePlayerApplication(bundle.c_str());
        ShowSplashScreen();
        // The frame driver starts once the launch has returned to the run loop.
        RunLoop::GetMain().Perform(&PrepareRunLoop);
    }
};

UIApplicationDelegate* CreateAppController()
{
    return new AppController();
}

UIKitDelegateRegistration s_AppControllerClass("AppController", &CreateAppController);
}

void AddStartupScriptAssembly(const std::string& fileName)
{
    g_StartupAssemblies.push_back(fileName);
}

namespace
{
// Ends the process after a start-up step failed. The GL driver may still be starting on its own
// thread: it must be done first, as its libraries register exit handlers while they load.
[[noreturn]] void ExitAfterFailedStart()
{
    FinishStartupHelper();
    EAGLContext::FinishOpeningHeadlessDisplay();
    std::exit(1);
}
}

void InitializePlayerApplication(const char* bundlePath)
{
    const std::string applicationPath = bundlePath;
    const std::string dataFolder = JoinPath(applicationPath, "Data");
    const std::string managedFolder = JoinPath(dataFolder, "Managed");
    // Without a desktop window the context is drawn off-screen: the GL driver starts on another
    // thread meanwhile (its start-up needs nothing of what follows until the device is made).
    // Such a run mixes its audio into nothing or a WAV file: no audio device is looked for, so
    // SDL's audio is never started (nor its SIGINT and SIGTERM handlers, whose quit event only a
    // window would read).
    const bool driverLoadingAhead = !UIWindowBackendDisplayPresent();
    if (driverLoadingAhead)
    {
        EAGLContext::BeginOpeningHeadlessDisplay();
        FMOD::SetDeviceOutputAvailable(false);
    }

    // The runtime ends the process on a module file its compiled code was not made from (empty,
    // damaged, of another build): such a folder is refused before the runtime starts. While the
    // GL driver's libraries load, the dynamic loader's lock is held for most of their 30-45 ms and
    // a thread being created waits for it: the check then digests on this thread alone, which
    // ends about when the load does (the runtime's start, which creates threads, would wait for
    // the lock anyway).
    if (!CheckManagedModuleFiles(managedFolder, driverLoadingAhead ? 1 : kManagedModuleCheckThreads))
    {
        LogPrintf("   mono intialization failed\n");
        ExitAfterFailedStart();
    }
    if (!InitializeScriptingRuntime({managedFolder}, managedFolder))
    {
        LogPrintf("   mono intialization failed\n");
        ExitAfterFailedStart();
    }
    BeginStartupHelper();
    // Animation events call the animated objects' scripts.
    InstallAnimationEventFiring();
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationPath))
    {
        LogPrintf("   engine intialization failed\n");
        ExitAfterFailedStart();
    }
    ApplyOrientationSettings();
    InstallShellSurface();
    CreateWindowAndViews();
    ScreenManagerIPhone::SetSurfaceHandler(&ResizeDrawingSurface);
    if (!InitializeGfxDevice())
    {
        LogPrintf("   gfx device intialization failed\n");
        ExitAfterFailedStart();
    }
    FinishStartupHelper();
    if (!PlayerInitEngineGraphics())
    {
        LogPrintf("   gfx intialization failed\n");
        ExitAfterFailedStart();
    }
    if (!LoadScriptAssemblies(dataFolder))
    {
        LogPrintf("   engine intialization failed\n");
        ExitAfterFailedStart();
    }
    SetScriptingRuntimeShutdown(&ShutdownScripting);
    if (MotionSensorsRequested)
        StartMotionManager();
    iPhoneInput::Init();
}

void ApplyOrientationSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    ScreenManager* screen = GetScreenManager();
    if (settings == nullptr || screen == nullptr)
        return;
    // Portrait, upside down, landscape right, landscape left: bits 1, 2, 8, 4.
    screen->SetAllowedOrientation(1, settings->GetAllowedOrientation(PlayerSettings::kAllowPortrait));
    screen->SetAllowedOrientation(2, settings->GetAllowedOrientation(PlayerSettings::kAllowPortraitUpsideDown));
    screen->SetAllowedOrientation(8, settings->GetAllowedOrientation(PlayerSettings::kAllowLandscapeRight));
    screen->SetAllowedOrientation(4, settings->GetAllowedOrientation(PlayerSettings::kAllowLandscapeLeft));
    screen->SetRequestedOrientation(RequestedOrientationForSetting(settings->GetDefaultScreenOrientation()));
    ScreenManager::SetOrientationListener(&RequestRotationCheck);
}

int RequestedOrientationForSetting(int defaultScreenOrientation)
{
    static const int kRequested[] = {1, 2, 4, 3, 5};
    return defaultScreenOrientation >= 0 && defaultScreenOrientation <= 4 ? kRequested[defaultScreenOrientation] : 0;
}

void SetApplicationPaused(bool paused)
{
    SetPlayerPause(paused ? kPlayerPausedInBackground : kPlayerRunning);
    PlayerPrefs::Sync();
}

void PlayerShutdownOnTerminate()
{
    PlayerShutdown(true, true);
}
