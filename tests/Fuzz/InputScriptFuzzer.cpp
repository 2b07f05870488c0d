// Fuzz target: the player's input script (-input-script). The input is the script's text. A
// refusal names its line and changes nothing; an accepted script has frames from 1 that never
// decrease, lines that increase, keys with names, UTF-8 text, and every event written back as a
// line (what the input recording writes) reads back as the same event.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputScript.h"
#include "Runtime/Utilities/UTF8.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    script.path = "unchanged";
    std::string error;
    std::vector<std::string> warnings;
    if (!ParseInputScript(text, "fuzz.txt", script, error, warnings))
    {
        MIREL_FUZZ_CHECK(error.compare(0, 14, "fuzz.txt line ") == 0 && script.path == "unchanged" && script.events.empty(),
                         "a refusal without its line, or a changed script: %s", error.c_str());
        return 0;
    }
    MIREL_FUZZ_CHECK(error.empty() && script.path == "fuzz.txt", "an accepted script with an error or another path");

    std::string written;
    int frame = 1, line = 0;
    for (const InputScriptEvent& event : script.events)
    {
        MIREL_FUZZ_CHECK(event.frame >= frame && event.line > line, "event of line %d at frame %d after line %d at frame %d", event.line,
                         event.frame, line, frame);
        frame = event.frame;
        line = event.line;
        if (event.kind == InputScriptEvent::kKey)
            MIREL_FUZZ_CHECK(!KeyToString(event.keyCode).empty(), "key code %d has no name", event.keyCode);
        if (event.kind == InputScriptEvent::kText)
            MIREL_FUZZ_CHECK(IsValidUTF8(event.text.data(), event.text.size()), "text that is not UTF-8");
        written += FormatInputScriptEvent(event) + "\n";
    }

    InputScript again;
    std::vector<std::string> moreWarnings;
    MIREL_FUZZ_CHECK(ParseInputScript(written, "written", again, error, moreWarnings), "a written script is refused: %s", error.c_str());
    MIREL_FUZZ_CHECK(moreWarnings.empty() && again.events.size() == script.events.size(), "%zu events written, %zu read back",
                     script.events.size(), again.events.size());
    for (size_t i = 0; i < again.events.size(); ++i)
    {
        const InputScriptEvent& a = script.events[i];
        const InputScriptEvent& b = again.events[i];
        const bool same = a.frame == b.frame && a.kind == b.kind && a.finger == b.finger && a.x == b.x && a.y == b.y &&
                          a.keyCode == b.keyCode && a.down == b.down && a.text == b.text;
        MIREL_FUZZ_CHECK(same, "event %zu reads back otherwise: %s", i, FormatInputScriptEvent(a).c_str());
    }
    return 0;
}
