#include "Classes/AppController.h"

#include "Classes/FrameDriver.h"
#include "Classes/CommandLineRun.h"
#include "Runtime/Utilities/PlayerRunOptions.h"
#include "Classes/StandIn/ShellServices.h"
#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIApplication.h"
#include "PlatformDependent/iPhonePlayer/StandIn/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/StandIn/AppShell.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

bool ApplicationPaused = false;

namespace
{
// The script manager. Until the engine initialisation reads it from the global managers file,
// the shell makes it with the build's assembly list: the engine module, the editor module (never
// loaded by the player) and the game's scripts.
std::unique_ptr<MonoManager> g_ScriptManager;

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

// The GL surface's step before each present: a screenshot asked for is captured from the frame.
void CaptureScreenshotBeforePresent()
{
    if (IsScreenshotPending())
        CaptureScreenshotToFile();
}

// Until the script manager is read with the global managers, the shell makes it here, after the
// engine has started: it loads the script assemblies and builds its tables, and each loaded module
// proves that its compiled code runs by logging through the engine. Without the engine module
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
    g_ScriptManager.reset(new MonoManager({"MirelEngine.dll", "MirelEditor.dll", "GameScripts.dll"}));
    if (g_ScriptManager->AfterLoad() == kReloadAssemblyEngineMissing)
        return true;

    void* engineArguments[] = {ScriptingStringNew("MirelEngine loaded")};
    InvokeStatic(g_ScriptManager->GetEngineImage(), "MirelEngine", "Debug", "Log", engineArguments, 1);
    if (MonoImage* gameScripts = g_ScriptManager->GetAssemblyImage(2))
        InvokeStatic(gameScripts, "Game.Foundation", "ModuleInfo", "LogLoaded", nullptr, 0);
    return true;
}

class AppController : public UIApplicationDelegate
{
public:
    bool ApplicationDidFinishLaunchingWithOptions(UIApplication& application, const UIApplicationLaunchOptions& options) override
    {
        std::puts("-> applicationDidFinishLaunching()");
        StartMirel(application);
        return false;
    }

    void ApplicationWillTerminate(UIApplication& application) override
    {
        std::puts("-> applicationWillTerminate()");
        StopFrameDriver();
        PlayerShutdownOnTerminate();
    }

private:
    void StartMirel(UIApplication& application)
    {
        // A Data folder given on the command line makes its folder the bundle.
        const std::string& dataFolder = GetPlayerRunOptions().dataFolder;
        const std::string bundle = dataFolder.empty() ? GetApplicationContentsPath() : GetParentPath(MakeAbsolutePath(dataFolder));
        InitializePlayerApplication(bundle.c_str());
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

void InitializePlayerApplication(const char* bundlePath)
{
    const std::string applicationPath = bundlePath;
    const std::string dataFolder = JoinPath(applicationPath, "Data");
    const std::string managedFolder = JoinPath(dataFolder, "Managed");

    if (!InitializeScriptingRuntime({managedFolder}, managedFolder))
    {
        LogPrintf("   mono intialization failed\n");
        std::exit(1);
    }
    if (!PlayerInitEngineNoGraphics(dataFolder, applicationPath))
    {
        LogPrintf("   engine intialization failed\n");
        std::exit(1);
    }
    if (!InitializeGfxDevice())
    {
        LogPrintf("   gfx device intialization failed\n");
        std::exit(1);
    }
    ApplyDrawingSurfaceSize();
    SetBeforePresentSurface(&CaptureScreenshotBeforePresent);
    if (!PlayerInitEngineGraphics())
    {
        LogPrintf("   gfx intialization failed\n");
        std::exit(1);
    }
    if (!LoadScriptAssemblies(dataFolder))
    {
        LogPrintf("   engine intialization failed\n");
        std::exit(1);
    }
    SetScriptingRuntimeShutdown(&ShutdownScripting);
    iPhoneInput::Init();
}

void PlayerShutdownOnTerminate()
{
    PlayerShutdown(true, true);
}
