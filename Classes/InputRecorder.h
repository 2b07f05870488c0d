#pragma once
// The player's input recording (-record-input): what the desktop window delivers (touches, and
// the text, backspace and return it types into the on-screen keyboard) as an input script
// (Runtime/Input/InputScript.h), each event at the frame it reaches, so that play recorded by
// hand replays headless with -input-script. The script ends with a quit at the last frame that
// ran; what arrived after it never reached the engine and is left out. Main thread only.
#include <string>

namespace InputRecorder
{
    // Records from now on into path; false with the reason when the file cannot be written there.
    bool Start(const std::string& path, std::string& error);
    // Writes what was recorded (atomically: the file holds a whole recording or what it held
    // before) after framesRun frames; false, with a message, when it cannot be written.
    bool Finish(int framesRun);
}
