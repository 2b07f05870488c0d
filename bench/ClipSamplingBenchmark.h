#pragma once
// The clip sampling benchmarks of bench_animation_clips: runs them in rounds and prints each
// pair's best times and ratio.
#include "bench/RatioReporter.h"

void PrintClipSamplingFigures(int rounds);
