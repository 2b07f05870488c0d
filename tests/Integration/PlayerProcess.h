#pragma once
// Running a player executable as a person would, and a player bundle of a test's own: the
// executable (its folder is the bundle), a Data folder written by the data builder tool and the
// managed modules of the build.
#include "tests/Support/TempFolder.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace player_process
{
    namespace fs = std::filesystem;

    struct RunResult
    {
        std::string output;   // standard output and standard error, interleaved
        int exitCode = -1;    // -1 when the process did not exit normally
    };

    // The shell command popen runs. Headless unless the environment names a display: a desktop
    // session's display would otherwise open windows. The program replaces popen's shell
    // (through env), so it is popen's own child: its process id stays its own, even after it
    // ended, until pclose collects its status. A test that stops a process by the id it printed
    // (a peer, a host player) can therefore never signal another process that took the id over.
    inline std::string Command(const std::string& arguments, const std::string& player, const std::string& environment)
    {
        return "exec env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " '" + player + "' " + arguments + " 2>&1";
    }

    // Every run keeps its data (preferences, stored login, documents) apart from every other
    // run's: an environment that names no data folder gets XDG_DATA_HOME of a fresh folder,
    // which `home` holds for as long as the run needs it.
    inline std::string WithOwnData(const std::string& environment, std::unique_ptr<TempFolder>& home)
    {
        if (environment.find("XDG_DATA_HOME=") != std::string::npos)
            return environment;
        home = std::make_unique<TempFolder>();
        return "XDG_DATA_HOME=" + home->Path() + (environment.empty() ? "" : " " + environment);
    }

    // environment: "NAME=value ..." put before the command (values without spaces or quotes).
    // The player runs without a display unless the environment gives one (DISPLAY=...).
    inline RunResult RunPlayer(const std::string& arguments, const std::string& player, const std::string& environment = "")
    {
        RunResult result;
        std::unique_ptr<TempFolder> data;
        FILE* pipe = popen(Command(arguments, player, WithOwnData(environment, data)).c_str(), "r");
        if (pipe == nullptr)
            return result;
        std::array<char, 4096> buffer;
        size_t read = 0;
        while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            result.output.append(buffer.data(), read);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // A player started in the background, its output read while it runs, so that a test can wait
    // for what the player says instead of sleeping. Start it, wait for lines, then Finish.
    class RunningPlayer
    {
    public:
        ~RunningPlayer() { Finish(); }

        // As RunPlayer takes them; false when the process cannot be started.
        bool Start(const std::string& arguments, const std::string& player, const std::string& environment = "")
        {
            m_Pipe = popen(Command(arguments, player, WithOwnData(environment, m_Data)).c_str(), "r");
            if (m_Pipe == nullptr)
                return false;
            m_Reader = std::thread([this]() {
                // read, not fread: what the player has written so far, without waiting for more.
                std::array<char, 4096> buffer;
                ssize_t got = 0;
                while ((got = read(fileno(m_Pipe), buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR))
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Output.append(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
                    m_Changed.notify_all();
                }
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Ended = true;
                m_Changed.notify_all();
            });
            return true;
        }

        // Waits until the output holds text at or after from; its position, or npos when the
        // player ended or seconds passed first.
        size_t WaitFor(const std::string& text, double seconds, size_t from = 0)
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            size_t at = std::string::npos;
            m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [&]() {
                at = m_Output.find(text, from);
                return at != std::string::npos || m_Ended;
            });
            return at;
        }

        std::string Output()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Output;
        }

        // Waits for the end of the process; its output and status.
        RunResult Finish()
        {
            if (m_Pipe != nullptr)
            {
                m_Reader.join();
                const int status = pclose(m_Pipe);
                m_Pipe = nullptr;
                m_Result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                m_Result.output = m_Output;
            }
            return m_Result;
        }

    private:
        FILE* m_Pipe = nullptr;
        // The run's own data folder when the environment named none; removed with the object.
        std::unique_ptr<TempFolder> m_Data;
        std::thread m_Reader;
        std::mutex m_Mutex;
        std::condition_variable m_Changed;
        std::string m_Output;
        bool m_Ended = false;
        RunResult m_Result;
    };

    // How often text occurs in output (overlapping occurrences counted).
    inline int CountOf(const std::string& output, const std::string& text)
    {
        int count = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++count;
        return count;
    }

    inline std::string ReadAll(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // The data builder's option for the player's own levels without the game's behaviour in the
    // first: the Data folder of the tests of the player's shell, which must not depend on what
    // the game does at its start (it turns the screen, logs, and warns at quit).
    inline constexpr const char* kWithoutGame = "--no-game-host";

    // The data builder's Data folder for builderOptions, built once per process and kept for it
    // (the tests of a binary make many bundles from the same few options, and a build costs more
    // than a second); empty when the builder failed, which is tried again on the next call.
    inline std::string BuiltData(const std::string& builderOptions)
    {
        static std::mutex mutex;
        static std::map<std::string, std::string> built;
        std::lock_guard<std::mutex> lock(mutex);
        const std::map<std::string, std::string>::const_iterator found = built.find(builderOptions);
        if (found != built.end())
            return found->second;
        const std::string data = NewProcessTempFolder() / "Data";
        const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' " + builderOptions + " '" + data + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 || !fs::exists(data + "/mainData"))
            return "";
        return built[builderOptions] = data;
    }

    // The Data folder's files are copies of the process's built ones (a test may damage its own
    // bundle's files in place); the player and the managed modules are hard-linked where the file
    // system allows, copied otherwise.
    struct PlayerBundle
    {
        TempFolder folder;

        std::string Player() const { return folder / "mirel-player"; }
        std::string Data() const { return folder / "Data"; }

        static void Place(const fs::path& from, const fs::path& to)
        {
            std::error_code error;
            fs::create_hard_link(from, to, error);
            if (error)
                fs::copy_file(from, to);
        }

        // player: the executable to run from this bundle (the player or a test build of it).
        // builderOptions: options of the data builder tool before the folder ("": the player's
        // own Data folder).
        bool Make(const std::string& player = MIREL_PLAYER_PATH, const std::string& builderOptions = "") const
        {
            Place(player, Player());
            const std::string built = BuiltData(builderOptions);
            std::error_code error;
            if (built.empty() || (fs::copy(built, Data(), fs::copy_options::recursive, error), error))
                return false;
            const fs::path managed = fs::path(MIREL_PLAYER_PATH).parent_path() / "Data" / "Managed";
            fs::create_directories(Data() + "/Managed");
            for (const fs::directory_entry& entry : fs::directory_iterator(managed))
                Place(entry.path(), fs::path(Data()) / "Managed" / entry.path().filename());
            return fs::exists(Data() + "/mainData") && fs::exists(Data() + "/Managed/MirelEngine.dll");
        }
    };
}
