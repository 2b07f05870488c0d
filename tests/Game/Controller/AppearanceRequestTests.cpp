// The appearance screen's confirm and the server's answer on the host level's controller (probe
// AppearanceRequestProbe). The request goes through the shared builder over the shared
// transport to the game-server peer (tools/gamepeer, in this process) and is compared byte for
// byte with what the peer decoded, case by case (a separator frame ends each case).
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tests/Game/Controller/PeerCaseFrames.h"
#include "tools/gamepeer/GamePeer.h"

// Named, not anonymous: the area's tests are compiled as one unit.
namespace AppearanceRequestCases
{
using AppearanceRequestTest = HostLevelTest;

const int8_t kAppearanceSeparator = 127;

struct AppearanceCase
{
    const char* name;
    const char* probeCase;
    std::vector<int> arguments;
    std::vector<std::string> frames;  // "command: hex body"
    std::string outcome;
};

MonoArray* AppearanceArguments(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

void RunAppearanceCases(const std::vector<AppearanceCase>& cases)
{
    MonoClass* probe = ProbeClass("AppearanceRequestProbe");
    std::vector<std::string> outcomes;
    const auto runCases = [&] {
        for (const AppearanceCase& c : cases)
        {
            std::string raised;
            MonoObject* result = CallStatic(probe, "Run", {NewString(c.probeCase), AppearanceArguments(c.arguments)}, &raised);
            outcomes.push_back(result != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)) : "<null>");
            EXPECT_EQ(raised, "") << c.name;
        }
    };
    std::vector<std::vector<std::string>> caseFrames;
    if (!RunPeerCases(probe, kAppearanceSeparator, cases.size(), runCases, caseFrames))
        return;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const std::vector<std::string>& got = caseFrames[i];
        EXPECT_EQ(got, cases[i].frames);
        EXPECT_EQ(outcomes[i], cases[i].outcome);
    }
}
}  // namespace AppearanceRequestCases

using namespace AppearanceRequestCases;

// The confirm waits and sends -35: the calmness, the item count and the ids of the new look
// (kind 10, kind 20, the fixed 4, kind 50, the fixed 0, sorted by layer); the server's answer
// closes the wait box and either shows the refusal on the screen or leaves it for the world map.
TEST_F(AppearanceRequestTest, TheConfirmSendsTheLookAndTheServersAnswerRefusesOrGoesOn)
{
    const std::string waiting = "box 'Your look: saving...' mode 1 on AppearanceScreen";
    RunAppearanceCases({
        {"confirm", "Confirm", {}, {"-35: 06 05 00 03 00 02 00 04 00 01 00 00"}, waiting},
        {"variant 2, choice 1", "Second", {}, {"-35: 06 05 00 03 00 02 00 04 00 05 00 00"}, waiting},
        {"refused", "Answer", {0}, {}, "box 'Your look could not be saved. Please choose again.' mode 0 on AppearanceScreen"},
        // The world map that opens asks for the icon of a place it has not cached (-80).
        {"accepted: the overview again, now the world map", "Answer", {1}, {"-80: 03 47"}, "no box on WorldMapScreen"},
    });
}
