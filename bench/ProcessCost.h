#pragma once
// One run of another program, counted: the CPU time of all its threads (user and system, the GL
// driver's own threads included) and its minor page faults, from wait4. For the benchmarks that
// measure whole processes (the player against a hand-written floor) by the difference of a long
// and a short run.
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct ProcessCost
{
    double cpuSeconds = -1.0;
    long minorFaults = 0;
};

// Runs arguments[0] with the arguments in folder, output to /dev/null, with the environment's
// variables set as given (name, value); its cost, or cpuSeconds -1 when it failed.
inline ProcessCost RunCounted(const std::vector<std::string>& arguments, const std::string& folder,
                              const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProcessCost cost;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return cost;
    cost.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    cost.minorFaults = usage.ru_minflt;
    return cost;
}
