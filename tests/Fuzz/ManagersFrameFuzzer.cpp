// Fuzz target: the settings managers a player loads (time, input, quality, physics) as their
// stored forms hold them, driving a few frames of the player loop. The player's engine starts
// once over the data builder's Data folder with its first level (no managed runtime, a graphics
// device that draws nothing); for every input the four managers in the table read their streams
// from the input and are checked and wake as a load does it, then the player loop runs its frames, and the
// managers read back the forms they had at start-up.
//
// Input: the frame count (a byte, 1 to 4), then for each manager in that order a 2-byte length
// (low byte first) and that many bytes of its stream (what the input lacks leaves a stream short).
//
// Properties: the sanitizers' (no read or write out of bounds, no undefined arithmetic, no leak)
// and every frame counted once.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <cstdlib>
#include <string>

namespace
{
    const int kSlots[] = {kTimeManagerSlot, kInputManagerSlot, kQualitySettingsSlot, kPhysicsManagerSlot};
    constexpr int kManagerCount = sizeof(kSlots) / sizeof(kSlots[0]);
    // The forms the managers had after start-up, read back after every input.
    dynamic_array<uint8_t>* g_StartForms[kManagerCount];
    bool g_Started = false;

    // As a load reads a manager: the stream, the consistency checks, the wake-up.
    void ReadInto(GameManager& manager, const dynamic_array<uint8_t>& stream)
    {
        ReadObjectFromVector(manager, stream, 0);
        manager.CheckConsistency();
        manager.AfterLoad(kAfterLoadFromDisk);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string data = FuzzFolder() + "/Data";
    CreateDirectoryRecursive(data);
    const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + data + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
    {
        std::fprintf(stderr, "fuzz_managers_frames: the data builder did not write %s\n", data.c_str());
        return 0;
    }
    new FakeScriptingBridge();
    SetScriptComponentServices(new NullScriptComponentServices());
    static GfxDeviceNull device;
    if (!PlayerInitEngineNoGraphics(data, FuzzFolder()))
        return 0;
    SetGfxDevice(&device);
    if (!PlayerInitEngineGraphics())
        return 0;
    PlayerLoadFirstLevel();
    std::atexit([] { DestroyPreloadManager(); });
    for (int i = 0; i < kManagerCount; ++i)
    {
        GameManager* manager = FindGameManager(kSlots[i]);
        if (manager == nullptr)
        {
            std::fprintf(stderr, "fuzz_managers_frames: no manager in slot %d\n", kSlots[i]);
            return 0;
        }
        g_StartForms[i] = new dynamic_array<uint8_t>(kMemDynamicArray);
        WriteObjectToVector(*manager, *g_StartForms[i], 0);
    }
    g_Started = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MIREL_FUZZ_CHECK(g_Started, "the player's engine did not start");
    if (size < 1)
        return 0;
    const int frames = data[0] % 4 + 1;
    size_t at = 1;
    for (int i = 0; i < kManagerCount; ++i)
    {
        size_t length = at + 2 <= size ? static_cast<size_t>(data[at] | (data[at + 1] << 8)) : 0;
        at = std::min(size, at + 2);
        length = std::min(length, size - at);
        dynamic_array<uint8_t> stream(kMemDynamicArray);
        stream.assign(data + at, data + at + length);
        at += length;
        ReadInto(*FindGameManager(kSlots[i]), stream);
    }

    const int before = GetPlayerFrameCount();
    for (int frame = 0; frame < frames; ++frame)
        PlayerLoop(true);
    MIREL_FUZZ_CHECK(GetPlayerFrameCount() == before + frames, "%d frames counted for %d", GetPlayerFrameCount() - before, frames);

    for (int i = 0; i < kManagerCount; ++i)
        ReadInto(*FindGameManager(kSlots[i]), *g_StartForms[i]);
    return 0;
}
