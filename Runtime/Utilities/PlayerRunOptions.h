#pragma once
// The player's own command-line options: how long to run, which frames to write as PNG
// screenshots, where the Data folder is, and the per-frame trace.
//
//   -frames N            end after N frames
//   -seconds T           end after T seconds of running (counted from the first frame)
//   -screenshot-frame K  write frame K (the first frame is 1) as "frameK.png"
//   -screenshot-every N  write every Nth frame the same way
//   -data PATH           the Data folder to run (the folder holding "mainData"; named "Data")
//   -trace-frames        log every step of every player-loop pass
//   -input-script FILE   replay the timed touches, keys and text of FILE (Runtime/Input/InputScript.h)
//   -fixed-step SECONDS  the time manager's real time advances by exactly SECONDS per frame
//   -record-input FILE   write what the desktop window delivers as an input script to FILE
//   -log-file FILE       the engine's log goes to FILE instead of standard output
//   -audio-wav FILE      the audio mix goes to the WAV file FILE instead of the audio device
//   -server HOST:PORT    the game server the game connects to (its one configured server)
//   -purchase-server URL the purchase server that verifies in-app purchases: http:// or https://,
//                        a host and an optional port, nothing after them (no default: unset,
//                        no purchase can be verified)
//   -master-server HOST[:PORT]  the master server hosts register with and players query (port
//                        23466 when not given; no default host: unset, nothing is sent)
//
//   -help                print these options and end with status 0 (nothing else starts)
//
// Screenshots go to the documents folder. A run that ends after its limit (or by a script's
// quit) ends with status 0, or 1 when a screenshot it asked for could not be stored.
#include <string>

struct PlayerRunOptions
{
    int frames = 0;              // 0: no limit
    double seconds = 0.0;        // 0: no limit
    int screenshotFrame = 0;     // 0: none
    int screenshotEvery = 0;     // 0: none
    std::string dataFolder;      // "": the bundle's "Data"
    bool traceFrames = false;
    std::string inputScript;     // "": none
    double fixedStep = 0.0;      // seconds; 0: the time manager follows the engine clock
    std::string recordInput;     // "": nothing recorded
    std::string logFile;         // "": standard output
    std::string audioWav;        // "": the audio device (or nothing without one)
    std::string server;          // "HOST:PORT" as given (checked); "": the game's own setting
    std::string purchaseServer;  // "http[s]://HOST[:PORT]" as given (checked); "": the game's own setting
    std::string masterServer;    // "HOST[:PORT]" as given (checked); "": not set
};

// Reads the options above from the arguments and ignores every other argument. False, with the
// reason in error, when an option's value is missing or malformed; options is then unchanged.
bool ParsePlayerRunOptions(int argc, const char* const* argv, PlayerRunOptions& options, std::string& error);

// True when the arguments ask for the options' description (-help, --help or -h).
bool PlayerHelpRequested(int argc, const char* const* argv);

// The description of every option above and of the input-script lines, as `-help` prints it.
const char* PlayerRunOptionsHelp();

// The options the process runs with (set once by main).
const PlayerRunOptions& GetPlayerRunOptions();
void SetPlayerRunOptions(const PlayerRunOptions& options);
