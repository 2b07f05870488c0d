// One frame of the engine. The order of the steps is the engine's contract with every area: time
// first, then input, the fixed steps, the script passes, animation, audio and particles,
// rendering and presentation, and the end-of-frame bookkeeping.
#include "Runtime/Misc/Player/Player.h"

#include "Platform/GameKit/GameCenterCallbackQueue.h"
#include "Platform/Linux/MachTimebase.h"
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/Player/GfxResources.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CursorManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cmath>
#include <cstring>

namespace
{
    // True from the start of a pass to its end; it is how PlayerLoop detects a call made from one
    // of its own steps.
    bool s_InLoop = false;
    int s_FrameCount = 0;
    // Kept apart from s_FrameCount because the counter goes up before the last steps of a pass: in
    // the first pass those steps are still traced as frame 0.
    int s_PassFrame = 0;   // the frame counter when the pass began, for the trace
    FrameTimingStats s_FrameTimingStats;
    bool s_Trace = false;

    // The trace line of a step; one well-predicted branch when the trace is off.
    inline void Step(const char* name)
    {
        if (s_Trace)
            LogPrintf("PlayerLoop %d %s\n", s_PassFrame, name);
    }

    // Adds the Mach time spent since start to a sum of the frame statistics.
    class TimedStep
    {
    public:
        // Holds a reference to the sum, so the sum has to outlive the object; the ones used here
        // are fields of the static statistics.
        explicit TimedStep(uint64_t& sum) : m_Sum(sum), m_Start(GetMachAbsoluteTime()) {}
        // Adds rather than assigns, so steps that run several times between two clears, such as
        // the fixed steps, add up in one field.
        ~TimedStep() { m_Sum += GetMachAbsoluteTime() - m_Start; }

    private:
        uint64_t& m_Sum;
        uint64_t m_Start;
    };

    // Runs the delayed calls whose mode matches the mask and books their time. The modes are kept
    // apart so that each kind runs at its own point of the pass.
    void UpdateDelayedCalls(int mask, const char* name)
    {
        Step(name);
        TimedStep timed(s_FrameTimingStats.delayedCalls);
        GetDelayedCallManager().Update(mask);
    }

    // PlayerRender is told not to present, which leaves room for the end-of-frame calls: they run
    // when everything is drawn but before the device frame is closed and shown.
    void PlayerRenderAndPresent()
    {
        GfxDevice& device = GetGfxDevice();
        TimedStep timed(s_FrameTimingStats.render);
        Step("PlayerRender");
        PlayerRender(false);
        UpdateDelayedCalls(kEndOfFrame, "DelayedCallManager::Update(EndOfFrame)");
        Step("GfxDevice::EndFrame");
        device.EndFrame();
        Step("PlayerPresentFrame");
        PlayerPresentFrame();
    }
}

void SetPlayerLoopTrace(bool enabled)
{
    // Takes effect at the next step, so switching it inside a pass traces only the rest of that
    // pass.
    s_Trace = enabled;
}

FrameTimingStats* GetFrameTimingStats()
{
    return &s_FrameTimingStats;
}

int GetPlayerFrameCount()
{
    return s_FrameCount;
}

void UpdateCursorInsideWindow()
{
    ScreenManager* screen = GetScreenManager();
    InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    const float* mouse = input->GetMousePosition();
    // Both edges count as inside: with a width of 480, positions 0 and 480 are in and 481 is out.
    const bool inside = mouse[0] >= 0.0f && mouse[0] <= static_cast<float>(screen->GetWidth())
        && mouse[1] >= 0.0f && mouse[1] <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void PlayerRender(bool presentNow)
{
    GfxDevice& device = GetGfxDevice();
    // A frame that is already open is continued, so a caller may begin it earlier without it being
    // begun twice.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Tested after BeginFrame and before any drawing. With an invalid device the cameras, GUI and
    // cursor are skipped, and presentNow has no effect.
    if (!device.IsValidState())
    {
        LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        device.HandleInvalidState();
        return;
    }

    // The order decides what covers what: the GUI is painted over the cameras' picture and the
    // cursor over the GUI.
    RenderManager& renderManager = GetRenderManager();
    Step("RenderManager::RenderOffscreenCameras");
    renderManager.RenderOffscreenCameras();
    Step("RenderManager::RenderCameras");
    renderManager.RenderCameras();
    Step("GUIEventManager::Repaint");
    if (GUIEventManager* gui = GetGUIEventManagerPtr())
        gui->Repaint();
    Step("CursorManager::DrawSoftwareCursor");
    CursorManager::DrawSoftwareCursor();

    if (presentNow)
    {
        device.EndFrame();
        PlayerPresentFrame();
    }
}

void PlayerPresentFrame()
{
    GetGfxDevice().PresentFrame();
    // The sums start again from zero here and nowhere else, so whoever wants a frame's figures has
    // to read them before the present.
    std::memset(&s_FrameTimingStats, 0, sizeof(s_FrameTimingStats));
}

bool PlayerLoop(bool enableRendering, void (*perFrameHook)())
{
    // A nested call returns before it touches any state, so the outer pass goes on with its own
    // flag and frame number.
    if (s_InLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    s_InLoop = true;
    s_PassFrame = s_FrameCount;

    Step("UpdateCursorInsideWindow");
    UpdateCursorInsideWindow();
    GfxDevice& device = GetGfxDevice();
    // Read once for the whole pass: a script that pauses or resumes the player changes which steps
    // run from the next pass on, not halfway through this one.
    const bool worldRunning = IsWorldRunning();
    PhysicsManager* physics = GetPhysicsManagerPtr();
    AudioManager* audio = GetAudioManagerPtr();
    AnimationManager* animation = GetAnimationManagerPtr();
    TimeManager& time = GetTimeManager();
    InputManager& input = GetInputManager();

    Step("TimeManager::Update");
    // Comes before every step that depends on time, so the scripts, the fixed steps and the audio
    // mix work with this frame's values.
    time.Update();
    Step("UpdateAllWebStreams");
    UpdateAllWebStreams();
    Step("PreloadManager::Update");
    GetPreloadManager().Update();
    Step("MirelScene::BeginFrame");
    GetScene().BeginFrame();
    Step("RenderBufferManager::GarbageCollect");
    if (RenderBufferManager* renderBuffers = GetRenderBufferManager())
        renderBuffers->GarbageCollect();
    Step("TextMeshGenerator2::GarbageCollect");
    TextMeshGenerator2::GarbageCollect();
    if (worldRunning)
    {
        Step("InputManager::ProcessInput");
        input.ProcessInput();
    }
    UpdateDelayedCalls(kRunStartupFrame, "DelayedCallManager::Update(StartupFrame)");

    // A time scale within a millionth of zero, of either sign, counts as stopped; physics then
    // gets this separate zero step, whether or not the world is running.
    if (std::fabs(time.GetTimeScale()) < 0.000001f && physics != nullptr)
    {
        Step("PhysicsManager::SimulateZeroStep");
        physics->SimulateZeroStep();
    }

    int fixedSteps = 0;
    // Runs as many times as the time manager grants, possibly not at all in a short frame. While
    // the world is stopped, the steps are still taken and counted but run nothing.
    while (time.StepFixedTime())
    {
        ++fixedSteps;
        if (!worldRunning)
            continue;
        // Done once, in the first step, before that step's scripts and simulation; it pairs with
        // InterpolateRigidbodies after the loop. A frame without fixed steps skips it.
        if (fixedSteps == 1 && physics != nullptr)
        {
            Step("PhysicsManager::ResetInterpolations");
            physics->ResetInterpolations();
        }
        if (audio != nullptr)
        {
            Step("AudioManager::FixedUpdate");
            audio->FixedUpdate();
        }
        {
            Step("FixedBehaviourManager");
            TimedStep timed(s_FrameTimingStats.fixedBehaviourManager);
            // Fixed scripts run ahead of animation and physics, so what they set is in place for
            // the simulation of the same step.
            GetFixedBehaviourManager().Update();
        }
        if (AnimatorManager::Exists())
        {
            Step("AnimatorManager::FixedUpdateFirstPass");
            GetAnimatorManager()->FixedUpdateFirstPass();
        }
        if (animation != nullptr)
        {
            Step("AnimationManager::Update");
            TimedStep timed(s_FrameTimingStats.animation);
            animation->Update();
        }
        if (physics != nullptr)
        {
            Step("PhysicsManager::FixedUpdate");
            TimedStep timed(s_FrameTimingStats.physics);
            physics->FixedUpdate();
        }
        // The second animator pass follows the simulation, and the delayed calls close the step,
        // so both come after the physics of their own step.
        if (AnimatorManager::Exists())
        {
            Step("AnimatorManager::FixedUpdateSecondPass");
            GetAnimatorManager()->FixedUpdateSecondPass();
        }
        UpdateDelayedCalls(kRunFixedFrameRate, "DelayedCallManager::Update(FixedFrameRate)");
    }
    // Assigned, not added: it holds the count of the latest pass, even when several passes go by
    // without a present.
    s_FrameTimingStats.fixedStepCount = fixedSteps;

    // Runs once per frame and not per fixed step, also when no step was due, and before the Update
    // scripts.
    if (worldRunning && physics != nullptr)
    {
        Step("PhysicsManager::InterpolateRigidbodies");
        physics->InterpolateRigidbodies();
    }

    // Remembered before the GUI events and scripts run, so that the end of the pass can tell
    // whether a text field took the input during this frame.
    const bool textFieldInputBefore = input.GetTextFieldInput();
    GUIEventManager* gui = GetGUIEventManagerPtr();
    Step("GUIEventManager::ProcessQueuedEvents");
    if (gui != nullptr)
        gui->ProcessQueuedEvents();

    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (worldRunning && buildSettings != nullptr && buildSettings->GetUsesOnMouseEvents())
    {
        Step("SendMouseEvents.DoSendMouseEvents");
        // The first argument is 1 when the GUI has used the mouse and 0 otherwise. The GUI events
        // are processed above so that this answer is current.
        GetScriptingBridge().SendMouseEvents(gui != nullptr && gui->GetMouseUsed() ? 1 : 0, 1);
    }
    if (INavMeshManager* navigation = GetNavMeshManager())
    {
        Step("NavMeshManager::Update");
        navigation->Update();
    }

    {
        Step("BehaviourManager");
        TimedStep timed(s_FrameTimingStats.behaviourManagers);
        // Not tied to the world running, unlike the fixed scripts: the Update pass and the
        // LateUpdate pass below are called in a stopped world too.
        GetBehaviourManager().Update();
    }
    // Placed so that calls the hook makes take effect before this frame's delayed calls, animation
    // and LateUpdate.
    if (perFrameHook != nullptr)
    {
        Step("PerFrameHook");
        perFrameHook();
    }
    UpdateDelayedCalls(kRunDynamicFrameRate, "DelayedCallManager::Update(DynamicFrameRate)");

    if (worldRunning)
    {
        {
            // Adds to the same sum as the animation of the fixed steps. The block ends before the
            // second animator pass, so that pass is not included.
            TimedStep timed(s_FrameTimingStats.animation);
            if (AnimatorManager::Exists())
            {
                Step("AnimatorManager::UpdateFirstPass");
                GetAnimatorManager()->UpdateFirstPass();
            }
            if (animation != nullptr)
            {
                Step("AnimationManager::Update");
                animation->Update();
            }
        }
        if (AnimatorManager::Exists())
        {
            Step("AnimatorManager::UpdateSecondPass");
            GetAnimatorManager()->UpdateSecondPass();
        }
        if (NetworkManager* network = GetNetworkManagerPtr())
        {
            Step("NetworkManager::NetworkUpdate");
            network->NetworkUpdate();
        }
        if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
        {
            Step("MasterServerInterface::NetworkUpdate");
            masterServer->NetworkUpdate();
        }
    }

    Step("ParticleSystem::BeginUpdateAll");
    // Opens the particle update that EndUpdateAll closes further down. LateUpdate scripts, audio,
    // emitters and cloth run in between, so the two calls have to stay in this order around them.
    ParticleSystem::BeginUpdateAll();
    {
        Step("LateBehaviourManager");
        TimedStep timed(s_FrameTimingStats.behaviourManagers);
        GetLateBehaviourManager().Update();
    }
    // The second run of this mode in the pass, after LateUpdate; the first follows the Update
    // scripts.
    UpdateDelayedCalls(kRunDynamicFrameRate, "DelayedCallManager::Update(DynamicFrameRate)");
    if (audio != nullptr)
    {
        Step("AudioManager::Update");
        audio->Update();
        // A mix on the manual clock (fixed-step runs) advances by the frame's time.
        audio->AdvanceMix(time.GetDeltaTime());
    }
    Step("UpdateAllParticleEmitters");
    UpdateAllParticleEmitters();
    // Cloth needs a usable device besides a running world, and so is left out while the device is
    // lost.
    if (worldRunning && physics != nullptr && device.IsValidState())
    {
        Step("PhysicsManager::SimulateClothScenes");
        physics->SimulateClothScenes();
    }
    Step("ParticleSystem::EndUpdateAll");
    ParticleSystem::EndUpdateAll();
    Step("UpdateQueuedRenderersAndParticleJobs");
    UpdateQueuedRenderersAndParticleJobs();
    // Asked again rather than remembered, since the device state may change during a pass.
    if (device.IsValidState())
    {
        Step("SkinnedMeshRenderer::UpdateAllSkinnedMeshes");
        TimedStep timed(s_FrameTimingStats.skinning);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    }
    Step("ProcessSendMessageQueue");
    // Messages queued by the steps above are delivered here, before the frame is drawn.
    ProcessSendMessageQueue(GetSendMessageQueue());
    Step("UpdateManager");
    GetUpdateManager().Update();
    if (device.IsValidState())
    {
        Step("UpdateGfxResourcesPerFrame");
        UpdateGfxResourcesPerFrame();
    }

    // Without rendering there is no present either, so the timing sums are not cleared and keep
    // growing from pass to pass.
    if (enableRendering)
        PlayerRenderAndPresent();
    // Glyphs stamped with this count are the ones the frame just drawn used.
    ++Font::s_FrameCounter;

    Step("MirelScene::EndFrame");
    GetScene().EndFrame();
    Step("ScreenManager::Update");
    if (ScreenManager* screen = GetScreenManager())
        screen->ApplyPendingChanges();
    Step("InputManager::EndFrame");
    input.EndFrame();
    // Raised near the end, so code that calls GetPlayerFrameCount during the first pass gets 0.
    ++s_FrameCount;
    // Only the change from off to on resets the input, so keys already held when a text field
    // takes over do not stay pressed; a field that remains active is left alone.
    if (input.GetTextFieldInput() && !textFieldInputBefore)
    {
        Step("InputManager::ResetInputState");
        input.ResetInputState();
    }
    Step("MemoryManager::GetTempAllocatedSize");
    GetMemoryManager().GetTempAllocatedSize();
    Step("GameCenter::ExecuteQueuedCallback");
    GameCenter::ExecuteQueuedCallback();
    Step("GfxDevice::ResetFrameStats");
    device.ResetFrameStats();

    // The one place the flag is cleared. An early return added above would have to clear it too,
    // or each later call would be refused as recursive.
    s_InLoop = false;
    return true;
}
