#pragma once
// The player's input script: timed touches, keys and text, screenshots and the end of the run,
// one event a line, that the player replays (-input-script) and writes from play in its window
// (-record-input). The text is outside data: every line is checked, and a line that does not
// parse refuses the whole script with its file, line and what was expected.
//
//   <frame> down|move|up <finger> <x> <y>   a finger touches, moves, lifts (window pixels, origin
//                                           top left; finger a whole number 0 to 9999)
//   <frame> key <name> down|up              a key by its input-manager name ("return", "up",
//                                           "left shift", "a")
//   <frame> text "<utf-8 text>"             typed text; \" \\ \n and \t inside the quotes
//   <frame> screenshot                      that frame written as "frame<frame>.png"
//   <frame> quit                            the run ends after that frame
//
// Frames count from 1, as the player's passes do. '#' starts a comment (outside the quotes);
// blank lines are skipped.
#include <string>
#include <vector>

struct InputScriptEvent
{
    enum Kind
    {
        kTouchDown,
        kTouchMove,
        kTouchUp,
        kKey,
        kText,
        kScreenshot,
        kQuit,
    };

    int frame = 0;
    Kind kind = kQuit;
    int line = 0;          // of the script, from 1 (0: made in code)
    int finger = 0;        // touches
    int x = 0, y = 0;      // touches: window pixels, origin top left
    int keyCode = 0;       // keys: the input manager's code
    bool down = false;     // keys
    std::string text;      // text: UTF-8
};

struct InputScript
{
    std::string path;                      // as given; names the script in messages
    std::vector<InputScriptEvent> events;  // in the order of the lines, frames never decreasing
};

// Reads the script's text. False with error "<path> line <n>: expected <what>, not '<text>'" at
// the first line that does not parse; script is then unchanged. A line whose frame is before a
// frame already reached by an earlier line can never be replayed: it is left out, with a message
// naming its line in warnings.
bool ParseInputScript(const std::string& text, const std::string& path, InputScript& script, std::string& error,
                      std::vector<std::string>& warnings);
// Reads the file at path and parses it; a file that cannot be read is refused with its path.
bool LoadInputScript(const std::string& path, InputScript& script, std::string& error, std::vector<std::string>& warnings);

// One event as a line of the script (no line break), which ParseInputScript reads back as the
// same event.
std::string FormatInputScriptEvent(const InputScriptEvent& event);
