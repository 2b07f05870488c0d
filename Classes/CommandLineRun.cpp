/*
 * Turns the player's run options into set-up, per-pass decisions and a process status.
 * StartCommandLineRun applies the options once and stops at the first one that fails. After that
 * the frame driver asks before each counted pass whether to queue a screenshot, and after it
 * whether the run is over. The queued screenshots collect in one shared list, which
 * FinishCommandLineRun checks against the disk at the end.
 */
#include "Classes/CommandLineRun.h"

#include "Classes/ShellState.h"
#include "Classes/InputRecorder.h"
#include "Classes/ScriptedInput.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Input/InputScript.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PlayerRunOptions.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    struct RequestedScreenshot
    {
        int frame;
        std::string path;
    };
    // Grows by one entry for each queued screenshot, in pass order, and is read only when the run
    // finishes.
    std::vector<RequestedScreenshot> s_Screenshots;
}

void ReportCommandLineRunLimit()
{
    // A fixed-step run is reproducible: it reports what its audio decoded to (the clips in
    // memory, in instance-ID order, with the shape of their kit sounds).
    if (GetPlayerRunOptions().fixedStep > 0.0)
    {
        dynamic_array<Object*> clips;
        Object::FindAllDerivedObjects(ClassID(AudioClip), &clips, true);
        for (Object* object : clips)
        {
            // The cast is unchecked: it relies on the search above returning AudioClip objects
            // only.
            const AudioClip& clip = *static_cast<AudioClip*>(object);
            std::printf("Audio clip %s: %d Hz, %d channel(s), %d samples, %.3f s\n", clip.GetName(), clip.GetFrequency(), clip.GetChannels(),
                        clip.GetSampleCount(), clip.GetLengthSeconds());
        }
        std::fflush(stdout);
    }
}

bool StartCommandLineRun(const PlayerRunOptions& options, std::string& error)
{
    // The log file comes first, so that the input script's warnings below are logged after the
    // switch.
    if (!options.logFile.empty() && !SendLogToFile(options.logFile.c_str()))
    {
        error = "-log-file cannot write " + options.logFile;
        return false;
    }
    if (!options.inputScript.empty())
    {
        InputScript script;
        std::vector<std::string> warnings;
        if (!LoadInputScript(options.inputScript, script, error, warnings))
            return false;
        for (const std::string& warning : warnings)
            WarningString(warning);
        ScriptedInput::Start(std::move(script));
    }
    if (!options.recordInput.empty() && !InputRecorder::Start(options.recordInput, error))
        return false;
    SetFixedRealTimeStep(options.fixedStep);
    // A fixed-step run mixes its audio by the frames' time, so a WAV file holds frames × step.
    AudioManager::SetOutputOptions(options.audioWav.empty() ? nullptr : options.audioWav.c_str(), options.fixedStep > 0.0);
    return true;
}

void QueueScreenshotsForPass(int pass)
{
    const PlayerRunOptions& options = GetPlayerRunOptions();
    // The test for a positive interval also keeps the remainder from dividing by zero. With an
    // interval of 30, passes 30 and 60 match but pass 1 does not. A pass that meets several
    // conditions still gets one screenshot.
    const bool asked = pass == options.screenshotFrame || (options.screenshotEvery > 0 && pass % options.screenshotEvery == 0) ||
                       ScriptedInput::WantsScreenshot(pass);
    if (!asked)
        return;
    QueueScreenshot(FormatString("frame%d.png", pass), 0);
    // The path is read right after queuing, while the pending screenshot is this one.
    s_Screenshots.push_back(RequestedScreenshot{ pass, GetPendingScreenshotPath() });
}

bool IsRunLimitReached(int passes, double seconds)
{
    const PlayerRunOptions& options = GetPlayerRunOptions();
    // A limit of zero or less is off, and whichever active limit is met first ends the run. With
    // frames at 3, the check after the third pass is the first to succeed.
    return (options.frames > 0 && passes >= options.frames) || (options.seconds > 0.0 && seconds >= options.seconds);
}

int FinishCommandLineRun()
{
    // A failed recording sets status 1 but does not return, so the screenshots are still reported.
    // Nothing later sets the status back to 0.
    int status = InputRecorder::Finish(GetShellState().framePassCount) ? 0 : 1;
    // Without this wait, a screenshot still being written could be reported as not stored.
    WaitForScreenshotWriter();
    for (const RequestedScreenshot& screenshot : s_Screenshots)
    {
        // Existence alone is not enough, as a file of the same name may remain from an earlier
        // run.
        if (!DidScreenshotFail(screenshot.path) && FileExists(screenshot.path))
        {
            std::printf("Screenshot of frame %d: %s\n", screenshot.frame, screenshot.path.c_str());
        }
        else
        {
            std::printf("Screenshot of frame %d was not stored (%s)\n", screenshot.frame, screenshot.path.c_str());
            status = 1;
        }
    }
    std::fflush(stdout);
    return status;
}
