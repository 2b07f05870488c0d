#include "Classes/CommandLineRun.h"

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PlayerRunOptions.h"
#include "Runtime/Utilities/StringFunctions.h"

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
    std::vector<RequestedScreenshot> s_Screenshots;
}

void QueueScreenshotsForPass(int pass)
{
    const PlayerRunOptions& options = GetPlayerRunOptions();
    const bool asked = pass == options.screenshotFrame || (options.screenshotEvery > 0 && pass % options.screenshotEvery == 0);
    if (!asked)
        return;
    QueueScreenshot(FormatString("frame%d.png", pass), 0);
    s_Screenshots.push_back(RequestedScreenshot{ pass, GetPendingScreenshotPath() });
}

bool IsRunLimitReached(int passes, double seconds)
{
    const PlayerRunOptions& options = GetPlayerRunOptions();
    return (options.frames > 0 && passes >= options.frames) || (options.seconds > 0.0 && seconds >= options.seconds);
}

int FinishCommandLineRun()
{
    WaitForScreenshotWriter();
    int status = 0;
    for (const RequestedScreenshot& screenshot : s_Screenshots)
    {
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
