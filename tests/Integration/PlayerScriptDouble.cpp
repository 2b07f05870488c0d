// A test double for game scripts, linked into a second build of the player: the player's own
// main, shell, engine and managed runtime, plus this file, which drives the player from a script
// of per-frame commands read from the file named by MIREL_TEST_SCRIPT. It stands in for the
// script components (still to come) that would call the same engine functions from their
// Update methods; it runs at the same point of the frame, after the Update pass.
//
// One command per line: "<frame> <command> [argument]", frames counted from 1 (the frame's
// player-loop pass; frame 0 runs at process start, before the engine), blank lines and lines
// starting with '#' ignored.
//   quit / cancel-quit         ask the player to quit / take the request back
//   pause <state>              SetPlayerPause
//   run-in-background <0|1>    SetRunInBackground
//   target-frame-rate <fps>    SetTargetFrameRate
//   load-level <name|#index>   resolve the level and load it (single) in the background
//   keep <game object name>    DontDestroyOnLoad
//   reenter                    start a player-loop pass from inside the pass
//   print                      "[script] <frame> level=<index> name=<name> count=<levels>
//                              pause=<state> interval=<display-link interval>"
//   print-random               the five random generator states
//   find <game object name>    "[script] <frame> found <name>" or "... missing <name>"
//   clear <r> <g> <b>          from this frame on, clear the screen to the colour (0..1) every frame
//   watch-mouse                from this frame on, "[script] <frame> mouse down <x> <y>" and
//                              "... mouse up <x> <y>" when mouse button 0 changes (whole pixels)
//   background-for <seconds>   the user leaves the application and comes back after the seconds
//   accelerate <x> <y> <z>     a reading of the device's accelerometer (to its delegate, if any)
//   heading <degrees>          a magnetic and true heading of the device (raw vector 0, 0, 0)
//   print-sensors              "[script] <frame> acceleration <x> <y> <z> heading <magnetic>"
//                              (the last acceleration event, two decimals)
//   open-keyboard [text]       opens the on-screen keyboard (one line, default type) with the text
//   watch-keyboard             from this frame on, "[script] <frame> keyboard <text> done=<0|1>"
//                              when the keyboard's text or done flag changes
//   load-assembly <name>       loads the managed assembly of that name from the Managed folder
//                              (the tests' own module is compiled into this player):
//                              "[script] <frame> loaded <name>" or "... cannot load <name>"
//   start-assembly <file>      (frame 0) the script manager loads that assembly file with the
//                              player's own at start-up, so that the first level's scripts can be
//                              its classes ("MirelTestScripts.dll": the tests' module;
//                              "GameTestScripts.dll": the game's probe module)
//   watch-ui-keyboard          from this frame on, whenever the on-screen keyboard (whoever
//                              opened it: a script's text field, say) shows or hides or its text
//                              changes, takes a screenshot two frames later, when the GUI has
//                              drawn the change: "[script] <frame> ui-keyboard <shown|hidden>
//                              '<text>' shot <path>"
//   purchase <product>|<user>|<game>  the game's purchase entry point ("_purchaseItem") with the
//                              three texts (the user may hold spaces)
//   add-box-collider <name>    adds a BoxCollider (unit size: the Transform's scale sizes it) to
//                              the game object of that name ("[script] <frame> box collider
//                              <name>", or "... missing <name>"): levels cannot store colliders
//   add-rigidbody <name>       adds a Rigidbody to the game object of that name ("[script]
//                              <frame> rigidbody <name>", or "... missing <name>")
//   watch-height <name>        from this frame on, "[script] <frame> height <name> <y>" every
//                              frame: the world height of that game object (five decimals)
//   watch-velocity <name>      from this frame on, "[script] <frame> velocity <name> <x> <y> <z>"
//                              every frame: the kit's velocity of that object's rigidbody (six
//                              decimals), as the step left it
//   add-script <class> <name>  adds a script of the tests' module (MirelTests.<class>) to the game
//                              object of that name ("[script] <frame> script <class> <name>", or
//                              "... no script <class> <name>")
//   print-views                "[script] <frame> views <n> hidden <h> tagged <t>": the key
//                              window's subviews, how many are hidden and how many carry tag 1
//   gamekit <kind> <0|1> [worker]  the scripted game service's next answer of a kind
//                              (authenticate, friends, report-score), successful or not; "worker"
//                              gives it on a thread of the service. The player signs in as
//                              "Fixture"; friends are Bo and Cy.
//   play-movie <path>          plays a full-screen movie that a tap can end: "[script] <frame>
//                              movie pause <state>" whenever the movie pauses or resumes the
//                              player, "[script] <frame> movie finished" in the first pass after
//                              its end
//   nav-mesh, nav-agent, nav-watch   the navigation commands (PlayerNavigationTool.h)
//   animate, animate-layers, animate-human, watch-animator, watch-human: the animator commands (PlayerAnimatorTool.h)
//   particle-system, particle-watch  the particle commands (PlayerParticleTool.h)
//   interface-address <a.b.c.d>  the device's interfaces are the loopback and one with this
//                              IPv4 address (the host row's addresses)
//   network-server <port>      makes the network manager (it has no stored form), puts it in
//                              slot 15 and starts it as a server for 4 players on the port, with
//                              every network log line: "[script] <frame> network server <port>"
//                              or "... network server failed"
//   register-host <type>|<name>|<comment>  the master-server interface's RegisterHost
//   query-hosts <type>         the master-server interface's QueryHostList
//   watch-hosts                from this frame on, once the interface's host list is not empty:
//                              "[script] <frame> host '<name>' port <port> players <n> limit <n>
//                              ip <first address>" per host, then the player is asked to quit
#include "Classes/AppController.h"
#include "Classes/FrameDriver.h"
#include "Classes/FrameDriverTestHooks.h"
#include "Classes/Sensors.h"
#include "Platform/UIKit/UIAccelerometer.h"
#include "Platform/GameKit/GameKitService.h"
#include "PlatformDependent/iPhonePlayer/GamePlugins.h"
#include "PlatformDependent/iPhonePlayer/Movie/MoviePlayerContext.h"
#include "PlatformDependent/iPhonePlayer/PlayerControl/PlayerControl.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/Input/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorRecords.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Runtime/Misc/Player/CaptureScreenshot.h"
#include "tests/Integration/PlayerAnimatorTool.h"
#include "tests/Integration/PlayerNavigationTool.h"
#include "tests/Integration/PlayerParticleTool.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "tests/Game/GameTestNatives.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <mono/metadata/assembly.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The tests' managed module and the game's probe module, compiled ahead of time and linked into
// this player.
extern "C" {
extern void* mono_aot_module_MirelTestScripts_info;
extern void* mono_aot_module_GameTestScripts_info;
}

namespace
{
    struct Command
    {
        int frame;
        std::string name;
        std::string argument;
    };

    std::vector<Command>& Commands()
    {
        static std::vector<Command> commands;
        return commands;
    }

    int s_Frame = 0;
    bool s_Clear = false;
    float s_ClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool s_WatchMouse = false;
    std::string s_WatchHeight;
    std::string s_WatchVelocity;
    bool s_MouseWasDown = false;
    std::unique_ptr<TouchScreenKeyboard> s_Keyboard;
    bool s_WatchKeyboard = false;
    std::string s_KeyboardSeen;
    bool s_WatchUIKeyboard = false;
    std::string s_UIKeyboardSeen;
    // What the keyboard showed when it last changed, and the frames until its screenshot (-1:
    // none due).
    std::string s_UIKeyboardPending;
    int s_UIKeyboardShotIn = -1;
    int s_UIKeyboardShots = 0;
    bool s_WatchHosts = false;

    // The interface list of interface-address: the loopback and one more.
    struct FedInterfaces
    {
        ifaddrs entries[2] = {};
        sockaddr_in addresses[2] = {};
    };
    FedInterfaces s_Interfaces;
    int ListFedInterfaces(ifaddrs** list)
    {
        *list = &s_Interfaces.entries[0];
        return 0;
    }
    void ReleaseFedInterfaces(ifaddrs*) {}
    void FeedInterfaces(const std::string& address)
    {
        const char* names[2] = {"lo", "eth0"};
        const std::string texts[2] = {"127.0.0.1", address};
        for (int i = 0; i < 2; ++i)
        {
            s_Interfaces.addresses[i].sin_family = AF_INET;
            inet_pton(AF_INET, texts[i].c_str(), &s_Interfaces.addresses[i].sin_addr);
            s_Interfaces.entries[i].ifa_name = const_cast<char*>(names[i]);
            s_Interfaces.entries[i].ifa_flags = IFF_UP;
            s_Interfaces.entries[i].ifa_addr = reinterpret_cast<sockaddr*>(&s_Interfaces.addresses[i]);
            s_Interfaces.entries[i].ifa_next = i == 0 ? &s_Interfaces.entries[1] : nullptr;
        }
        SetInterfaceListFunctions(&ListFedInterfaces, &ReleaseFedInterfaces);
    }

    GameObject* FindByName(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    void Say(const std::string& text)
    {
        std::printf("[script] %d %s\n", s_Frame, text.c_str());
        std::fflush(stdout);
    }

    std::unique_ptr<MoviePlayerContext> s_Movie;
    bool s_MovieWatched = false;
    void MoviePause(int state)
    {
        Say("movie pause " + std::to_string(state));
        SetPlayerPause(state);
    }

    void QueueGameKitAnswer(const std::string& argument)
    {
        std::istringstream fields(argument);
        std::string kind, mode;
        int success = 0;
        fields >> kind >> success >> mode;
        GKAnswer answer;
        answer.success = success != 0;
        answer.fromWorkerThread = mode == "worker";
        GKRequestKind request;
        if (kind == "authenticate")
        {
            request = GKRequestKind::Authenticate;
            answer.localPlayer.alias = "Fixture";
            answer.localPlayer.playerID = "G:fixture";
        }
        else if (kind == "friends")
        {
            request = GKRequestKind::LoadFriends;
            answer.players = {{"Bo", "G:2", 1}, {"Cy", "G:3", 1}};
        }
        else if (kind == "report-score")
            request = GKRequestKind::ReportScore;
        else
        {
            Say("unknown game service answer " + kind);
            return;
        }
        GameKitService::Get().QueueAnswer(request, answer);
    }

    void Run(const Command& command)
    {
        InputManager& input = GetInputManager();
        const std::string& argument = command.argument;
        if (command.name == "quit")
            input.QuitApplication();
        else if (command.name == "cancel-quit")
            input.CancelQuitApplication();
        else if (command.name == "pause")
            SetPlayerPause(std::atoi(argument.c_str()));
        else if (command.name == "run-in-background")
            SetRunInBackground(argument == "1");
        else if (command.name == "target-frame-rate")
            SetTargetFrameRate(std::atoi(argument.c_str()));
        else if (command.name == "keep")
            DontDestroyOnLoad(FindByName(argument));
        else if (command.name == "reenter")
            PlayerLoop();
        else if (command.name == "load-level")
        {
            const bool byIndex = !argument.empty() && argument[0] == '#';
            std::string level, shared;
            int index = -1;
            if (ResolveLevelFiles(byIndex ? std::string() : argument, byIndex ? std::atoi(argument.c_str() + 1) : -1, level, shared, index))
                PreloadLevelOperation::LoadLevel(level, shared, index, kLevelLoadSingle, false)->Release();
        }
        else if (command.name == "print")
        {
            char text[512];
            std::snprintf(text, sizeof(text), "level=%d name=%s count=%d pause=%d interval=%d", GetLoadedLevelIndex(),
                          GetLoadedLevelName().c_str(), GetLevelCount(), GetPlayerPause(), GetDisplayLinkFrameInterval());
            Say(text);
        }
        else if (command.name == "print-random")
        {
            const RandomGeneratorState* states[] = { &PhysicsRandomState, &ParticleRandomStates[0], &ParticleRandomStates[1],
                                                     &ParticleRandomStates[2], &ParticleRandomStates[3] };
            std::string text = "random";
            for (const RandomGeneratorState* state : states)
                text += " " + std::to_string(state->x) + "," + std::to_string(state->y) + "," + std::to_string(state->z) + "," + std::to_string(state->w);
            Say(text);
        }
        else if (command.name == "clear")
        {
            std::istringstream colour(argument);
            s_Clear = static_cast<bool>(colour >> s_ClearColor[0] >> s_ClearColor[1] >> s_ClearColor[2]);
        }
        else if (command.name == "watch-mouse")
            s_WatchMouse = true;
        else if (command.name == "background-for")
        {
            UIApplicationEnterBackground();
            RunLoop::GetMain().Perform(&UIApplicationEnterForeground, kRunLoopDefaultMode, std::atof(argument.c_str()));
        }
        else if (command.name == "accelerate")
        {
            UIAcceleration reading;
            std::istringstream values(argument);
            values >> reading.x >> reading.y >> reading.z;
            UIAccelerometerDeliver(reading);
        }
        else if (command.name == "heading")
        {
            const double degrees = std::atof(argument.c_str());
            LocationDidUpdateHeading(degrees, degrees, 0.0, 0.0, 0.0, 0.0);
        }
        else if (command.name == "print-sensors")
        {
            const std::vector<AccelerationEvent>& events = iPhoneInput::GetAccelerationEvents();
            const AccelerationEvent last = events.empty() ? AccelerationEvent() : events.back();
            char text[160];
            std::snprintf(text, sizeof(text), "acceleration %.2f %.2f %.2f heading %.2f", last.acceleration.x, last.acceleration.y,
                          last.acceleration.z, GetLocationState().magneticHeading);
            Say(text);
        }
        else if (command.name == "open-keyboard")
            s_Keyboard = std::make_unique<TouchScreenKeyboard>(argument.c_str(), 0u, false, false, false, false, "");
        else if (command.name == "watch-keyboard")
            s_WatchKeyboard = true;
        else if (command.name == "watch-ui-keyboard")
            s_WatchUIKeyboard = true;
        else if (command.name == "load-assembly")
        {
            MonoAssemblyName* name = mono_assembly_name_new(argument.c_str());
            MonoImageOpenStatus status = MONO_IMAGE_OK;
            MonoAssembly* assembly = name != nullptr ? mono_assembly_load(name, nullptr, &status) : nullptr;
            if (name != nullptr)
                mono_assembly_name_free(name);
            Say((assembly != nullptr ? "loaded " : "cannot load ") + argument);
        }
        else if (command.name == "start-assembly")
            AddStartupScriptAssembly(argument);
        else if (command.name == "find")
            Say((FindByName(argument) != nullptr ? "found " : "missing ") + argument);
        else if (command.name == "purchase")
        {
            const size_t first = argument.find('|');
            const size_t second = first == std::string::npos ? std::string::npos : argument.find('|', first + 1);
            if (second == std::string::npos)
                Say("purchase needs <product>|<user>|<game>");
            else
                _purchaseItem(argument.substr(0, first).c_str(), argument.substr(first + 1, second - first - 1).c_str(),
                              argument.substr(second + 1).c_str());
        }
        else if (command.name == "add-box-collider")
        {
            GameObject* gameObject = FindByName(argument);
            if (gameObject == nullptr)
            {
                Say("missing " + argument);
                return;
            }
            BoxCollider* box = new (MIREL_MALLOC(kMemBaseObject, sizeof(BoxCollider))) BoxCollider(kMemBaseObject, kCreateObjectDefault);
            Object::AssignNewInstanceID(box);
            gameObject->AddComponentInternal(box);
            Say("box collider " + argument);
        }
        else if (command.name == "add-rigidbody")
        {
            GameObject* gameObject = FindByName(argument);
            std::string error;
            if (gameObject == nullptr || AddComponentChecked(*gameObject, ClassID(Rigidbody), nullptr, &error) == nullptr)
            {
                Say("missing " + argument + (error.empty() ? "" : " (" + error + ")"));
                return;
            }
            Say("rigidbody " + argument);
        }
        else if (command.name == "watch-height")
            s_WatchHeight = argument;
        else if (command.name == "watch-velocity")
            s_WatchVelocity = argument;
        else if (command.name == "add-script")
        {
            const size_t space = argument.find(' ');
            const std::string className = argument.substr(0, space);
            const std::string objectName = space == std::string::npos ? std::string() : argument.substr(space + 1);
            GameObject* gameObject = FindByName(objectName);
            MonoManager* manager = GetMonoManagerPtr();
            MonoClass* klass = manager != nullptr ? manager->FindClassInAnyImage("MirelTests", className.c_str()) : nullptr;
            std::string error;
            MonoScript* script = klass != nullptr ? MonoScript::CreateForClass(klass) : nullptr;
            if (gameObject == nullptr || script == nullptr || AddComponentChecked(*gameObject, ClassID(MonoBehaviour), script, &error) == nullptr)
            {
                Say("no script " + argument + " " + error);
                return;
            }
            Say("script " + argument);
        }
        else if (command.name == "print-views")
        {
            const UIWindow* window = UIWindow::GetKeyWindow();
            int hidden = 0;
            int tagged = 0;
            const size_t count = window != nullptr ? window->GetSubviews().size() : 0;
            for (size_t i = 0; i < count; ++i)
            {
                hidden += window->GetSubviews()[i]->hidden ? 1 : 0;
                tagged += window->GetSubviews()[i]->tag == 1 ? 1 : 0;
            }
            Say("views " + std::to_string(count) + " hidden " + std::to_string(hidden) + " tagged " + std::to_string(tagged));
        }
        else if (command.name == "interface-address")
            FeedInterfaces(argument);
        else if (command.name == "network-server")
        {
            NetworkManager* network = GetNetworkManagerPtr();
            if (network == nullptr)
            {
                network = static_cast<NetworkManager*>(ProduceObject<NetworkManager>(kMemNetwork, kCreateObjectDefault));
                SetGameManager(kNetworkManagerSlot, network);
            }
            network->SetDebugLevel(2);
            if (network->InitializeServer(4, std::atoi(argument.c_str())))
                Say("network server " + std::to_string(network->GetPort()));
            else
                Say("network server failed");
        }
        else if (command.name == "register-host" || command.name == "query-hosts")
        {
            MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
            const size_t first = argument.find('|');
            const size_t second = first == std::string::npos ? std::string::npos : argument.find('|', first + 1);
            if (masterServer == nullptr)
                Say("no master-server interface");
            else if (command.name == "query-hosts")
                masterServer->QueryHostList(argument);
            else if (second == std::string::npos)
                Say("register-host needs <type>|<name>|<comment>");
            else
                masterServer->RegisterHost(argument.substr(0, first), argument.substr(first + 1, second - first - 1), argument.substr(second + 1));
        }
        else if (command.name == "watch-hosts")
            s_WatchHosts = true;
        else if (command.name == "gamekit")
            QueueGameKitAnswer(argument);
        else if (command.name == "play-movie")
        {
            GetPlayerControl().setPlayerPause = &MoviePause;
            s_Movie = std::make_unique<MoviePlayerContext>();
            s_Movie->InitAndPlay(argument, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 0, 0, true);
            s_MovieWatched = true;
        }
        else
        {
            std::string reply;
            if (!RunNavigationCommand(command.name, argument, reply) && !RunAnimatorCommand(command.name, argument, reply) &&
                !RunParticleCommand(command.name, argument, reply))
                Say("unknown command " + command.name);
            else if (!reply.empty())
                Say(reply);
        }
    }

    void RunFrame()
    {
        ++s_Frame;
        if (s_MovieWatched && !MoviePlayerContext::IsPlaying())
        {
            s_MovieWatched = false;
            Say("movie finished");
        }
        for (const Command& command : Commands())
            if (command.frame == s_Frame)
                Run(command);
        for (const std::string& line : NavigationFrameLines())
            Say(line);
        for (const std::string& line : AnimatorFrameLines())
            Say(line);
        for (const std::string& line : ParticleFrameLines())
            Say(line);
        if (s_Clear && IsGfxDevicePresent())
            GetGfxDevice().Clear(kGfxClearColor, s_ClearColor, 1.0f, 0);
        const InputManager& input = GetInputManager();
        const bool down = input.GetKey(kMouseButtonKeyCode);
        if (s_WatchMouse && down != s_MouseWasDown)
        {
            char text[128];
            std::snprintf(text, sizeof(text), "mouse %s %d %d", down ? "down" : "up", static_cast<int>(input.GetMousePosition()[0] + 0.5f),
                          static_cast<int>(input.GetMousePosition()[1] + 0.5f));
            Say(text);
        }
        s_MouseWasDown = down;
        if (!s_WatchHeight.empty())
        {
            GameObject* gameObject = FindByName(s_WatchHeight);
            Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
            char text[160];
            if (transform != nullptr)
                std::snprintf(text, sizeof(text), "height %s %.5f", s_WatchHeight.c_str(), transform->GetPosition().y);
            else
                std::snprintf(text, sizeof(text), "height %s missing", s_WatchHeight.c_str());
            Say(text);
        }
        if (!s_WatchVelocity.empty())
        {
            GameObject* gameObject = FindByName(s_WatchVelocity);
            Rigidbody* body = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody>() : nullptr;
            char text[200];
            if (body != nullptr)
            {
                const Vector3f velocity = body->GetVelocity();
                std::snprintf(text, sizeof(text), "velocity %s %.6f %.6f %.6f", s_WatchVelocity.c_str(), velocity.x, velocity.y, velocity.z);
            }
            else
                std::snprintf(text, sizeof(text), "velocity %s missing", s_WatchVelocity.c_str());
            Say(text);
        }
        if (s_WatchKeyboard && s_Keyboard != nullptr)
        {
            const std::string seen = "keyboard " + s_Keyboard->GetText() + " done=" + (TouchScreenKeyboard::IsDone() ? "1" : "0");
            if (seen != s_KeyboardSeen)
                Say(seen);
            s_KeyboardSeen = seen;
        }
        MasterServerInterface* masterServer = s_WatchHosts ? GetMasterServerInterfacePtr() : nullptr;
        if (masterServer != nullptr && !masterServer->GetHostList().empty())
        {
            for (const HostData& host : masterServer->GetHostList())
                Say("host '" + host.gameName + "' port " + std::to_string(host.port) + " players " + std::to_string(host.connectedPlayers) +
                    " limit " + std::to_string(host.playerLimit) + " ip " + (host.IP.empty() ? std::string("none") : host.IP[0]));
            s_WatchHosts = false;
            GetInputManager().QuitApplication();
        }
        if (s_WatchUIKeyboard)
        {
            const std::string seen = std::string(UIKeyboardIsVisible() ? "shown" : "hidden") + " '" + UIKeyboardGetText() + "'";
            if (seen != s_UIKeyboardSeen)
            {
                // A change within the two frames moves the screenshot on; each shot shows a
                // state the keyboard kept for its frames.
                s_UIKeyboardPending = seen;
                s_UIKeyboardShotIn = 2;
            }
            s_UIKeyboardSeen = seen;
            if (s_UIKeyboardShotIn >= 0 && s_UIKeyboardShotIn-- == 0)
            {
                QueueScreenshot("keyboard" + std::to_string(s_UIKeyboardShots++) + ".png", 0);
                Say("ui-keyboard " + s_UIKeyboardPending + " shot " + GetPendingScreenshotPath());
            }
        }
    }

    bool Install()
    {
        MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_MirelTestScripts_info);
        MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_GameTestScripts_info);
        RegisterGameTestNatives();
        const char* path = std::getenv("MIREL_TEST_SCRIPT");
        if (path == nullptr)
            return false;
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            Command command;
            if (!(fields >> command.frame >> command.name))
                continue;
            std::getline(fields >> std::ws, command.argument);
            Commands().push_back(command);
        }
        SetPlayerFrameHook(&RunFrame);
        for (const Command& command : Commands())
            if (command.frame == 0)
                Run(command);
        return true;
    }

    const bool s_Installed = Install();
}
