#pragma once
// Reading the player loop's trace ("PlayerLoop <frame> <step>" lines, see SetPlayerLoopTrace)
// back from captured output: the steps of each pass, by frame.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::map<int, std::vector<std::string>> TracedPlayerLoopSteps(const std::string& output)
{
    std::map<int, std::vector<std::string>> steps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        int frame = 0;
        char step[128];
        if (std::sscanf(line.c_str(), "PlayerLoop %d %127s", &frame, step) == 2)
            steps[frame].push_back(step);
    }
    return steps;
}
