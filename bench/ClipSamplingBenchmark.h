#pragma once
// The clip sampling benchmarks of bench_animation_clips: measures each pair in alternating rounds
// (bench/SideBySideCases.h) and prints its medians, ratio and verdict.

void PrintClipSamplingFigures();
