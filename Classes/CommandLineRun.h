#pragma once
// The command line's run (Runtime/Utilities/PlayerRunOptions.h): the screenshots it asks for,
// its limit, and the process status at its end. Main thread only.

#include <string>

struct PlayerRunOptions;

// Before the application starts: the log file, the input script (its warnings logged), the fixed
// real-time step and the input recording the options ask for. False with the reason when one
// cannot be set up; the player then does not start.
bool StartCommandLineRun(const PlayerRunOptions& options, std::string& error);
// Before player-loop pass number pass (1 for the first): queues that frame's screenshot when the
// options ask for it.
void QueueScreenshotsForPass(int pass);
// After passes passes, seconds after the start: whether the run has reached its limit.
bool IsRunLimitReached(int passes, double seconds);
// When the limit is reached, before the shutdown: a fixed-step run prints each audio clip in
// memory ("Audio clip <name>: <frequency> Hz, <channels> channel(s), <samples> samples,
// <length> s").
void ReportCommandLineRunLimit();
// At the end of the run: writes the input recording, waits for the screenshot writer, prints
// where each screenshot asked for was stored (or that it was not) and returns the process
// status: 0, or 1 when one was not or the recording could not be written.
int FinishCommandLineRun();
