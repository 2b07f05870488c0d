#pragma once
// Frame timing of the drawing benchmarks: the CPU time of the calling thread, and the median
// of a series of frames.
#include <algorithm>
#include <ctime>
#include <vector>

inline double ThreadCPUMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
