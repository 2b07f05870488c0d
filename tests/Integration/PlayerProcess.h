#pragma once
// Running a player executable as a person would, and a player bundle of a test's own: the
// executable (its folder is the bundle), a Data folder written by the data builder tool and the
// managed modules of the build.
#include "tests/Support/TempFolder.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace player_process
{
    namespace fs = std::filesystem;

    struct RunResult
    {
        std::string output;   // standard output and standard error, interleaved
        int exitCode = -1;    // -1 when the process did not exit normally
    };

    // environment: "NAME=value ..." put before the command (values without spaces or quotes).
    // The player runs without a display unless the environment gives one (DISPLAY=...).
    inline RunResult RunPlayer(const std::string& arguments, const std::string& player, const std::string& environment = "")
    {
        RunResult result;
        // Headless unless the environment names a display: a desktop session's display would
        // otherwise open windows.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " '" + player + "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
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

    // Files are hard-linked where the file system allows, copied otherwise.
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
            const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' " + builderOptions + " '" + Data() + "' >/dev/null 2>&1";
            if (std::system(command.c_str()) != 0)
                return false;
            const fs::path managed = fs::path(MIREL_PLAYER_PATH).parent_path() / "Data" / "Managed";
            fs::create_directories(Data() + "/Managed");
            for (const fs::directory_entry& entry : fs::directory_iterator(managed))
                Place(entry.path(), fs::path(Data()) / "Managed" / entry.path().filename());
            return fs::exists(Data() + "/mainData") && fs::exists(Data() + "/Managed/MirelEngine.dll");
        }
    };
}
