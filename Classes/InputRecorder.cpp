/*
 * Turns what the window backend reports (touches, text, keys) into script events and writes them
 * out as a replayable text. Start installs a recorder as the window's input observer, each
 * callback stamps an event with a frame number and appends it in arrival order, and Finish
 * detaches the recorder, writes the file and drops it. The one recorder lives in s_Recorder, and
 * the backend holds just a raw pointer to it, so it has to be detached before it is destroyed.
 */
#include "Classes/InputRecorder.h"

#include "Classes/ShellState.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputScript.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
    class Recorder final : public UIWindowInputObserver
    {
    public:
        explicit Recorder(const std::string& path) : m_Path(path) {}

        void WindowTouch(UITouchPhase phase, int finger, int x, int y) override
        {
            InputScriptEvent event = Next();
            // Phases other than began and moved become a touch up, so a cancelled touch replays as
            // a release.
            event.kind = phase == UITouchPhaseBegan ? InputScriptEvent::kTouchDown
                         : phase == UITouchPhaseMoved ? InputScriptEvent::kTouchMove
                                                      : InputScriptEvent::kTouchUp;
            event.finger = finger;
            event.x = x;
            event.y = y;
            Add(event);
        }

        void WindowText(const char* utf8) override
        {
            InputScriptEvent event = Next();
            event.kind = InputScriptEvent::kText;
            event.text = utf8;
            Add(event);
        }

        void WindowKey(const char* name, bool down) override
        {
            InputScriptEvent event = Next();
            event.kind = InputScriptEvent::kKey;
            event.keyCode = StringToKey(name);
            event.down = down;
            Add(event);
        }

        // What arrived after the last frame never reached the engine and is left out.
        bool Write(int framesRun)
        {
            std::string text = "# Input recorded from the player's window: frame, event; touches in window pixels.\n";
            for (const InputScriptEvent& event : m_Events)
                if (event.frame <= framesRun)
                    text += FormatInputScriptEvent(event) + "\n";
            // With no frame run there is no frame to quit at, so the text then carries no quit
            // event.
            if (framesRun > 0)
            {
                InputScriptEvent quit;
                quit.frame = framesRun;
                quit.kind = InputScriptEvent::kQuit;
                text += FormatInputScriptEvent(quit) + "\n";
            }
            return WriteBytesToFileAtomically(text.data(), text.size(), m_Path);
        }

        const std::string& GetPath() const { return m_Path; }

    private:
        // What the window delivers now reaches the engine in the next frame.
        static InputScriptEvent Next()
        {
            InputScriptEvent event;
            // If 41 passes are counted when a touch arrives, it is stamped 42; Write keeps it when
            // framesRun is at least 42 and drops it at 41.
            event.frame = GetShellState().framePassCount + 1;
            return event;
        }

        void Add(const InputScriptEvent& event) { m_Events.push_back(event); }

        std::string m_Path;
        std::vector<InputScriptEvent> m_Events;
    };

    std::unique_ptr<Recorder> s_Recorder;
}

bool InputRecorder::Start(const std::string& path, std::string& error)
{
    // The file is written at the end; a place that cannot take it is refused now.
    const std::string probe = path + ".tmp";
    // The probe opens a neighbouring name because mode "w" would empty a recording that already
    // exists at path.
    FILE* file = std::fopen(probe.c_str(), "w");
    if (file == nullptr)
    {
        error = "-record-input cannot write " + path;
        return false;
    }
    std::fclose(file);
    std::remove(probe.c_str());
    s_Recorder = std::make_unique<Recorder>(path);
    UIWindowBackendSetInputObserver(s_Recorder.get());
    return true;
}

bool InputRecorder::Finish(int framesRun)
{
    // Finishing without a started recording counts as success, so callers need not know whether
    // one was requested.
    if (s_Recorder == nullptr)
        return true;
    UIWindowBackendSetInputObserver(nullptr);
    const bool written = s_Recorder->Write(framesRun);
    if (written)
        LogPrintf("Input recorded: %s\n", s_Recorder->GetPath().c_str());
    else
        LogPrintf("The recorded input could not be written to %s\n", s_Recorder->GetPath().c_str());
    s_Recorder.reset();
    return written;
}
