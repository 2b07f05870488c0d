#pragma once
// The game's screens code in the player's engine: a level of the tests' own holds one of the
// probes' behaviours, which paints on every repaint; the engine draws on an OpenGL ES 2.0
// pbuffer (Mesa) of 320 x 240 and its screenshot of the frame is read back.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/GameLevelTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cmath>
#include <filesystem>
#include <string>

class ScreensFrameTest : public GameLevelTest
{
protected:
    void SetUp() override { SetUpLevel("gamescreens", "FontLinesBehaviour", "FontLines"); }

    // The screenshot of the last frame; kept as <name>.png in the working folder (its path in
    // keptPath) for a person to look at when the test fails.
    PNGReadBack KeptScreenshot(const char* name, std::string& keptPath)
    {
        QueueScreenshot(name, 0);
        const std::string path = GetPendingScreenshotPath();
        CaptureScreenshotToFile();
        WaitForScreenshotWriter();
        const PNGReadBack shot = ReadPNGFile(path);
        keptPath = std::filesystem::absolute(std::string(name) + ".png").string();
        std::error_code error;
        std::filesystem::copy_file(path, keptPath, std::filesystem::copy_options::overwrite_existing, error);
        return shot;
    }
};

// Read back from a static of a probe class.
inline MonoObject* ProbeStatic(const char* probe, const char* name)
{
    MonoClass* klass = ProbeClass(probe);
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    EXPECT_NE(field, nullptr) << probe << "." << name;
    MonoObject* value = nullptr;
    if (field != nullptr)
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &value);
    return value;
}

inline std::string MonoText(MonoObject* value)
{
    return value != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(value)) : "<null>";
}
