#pragma once
// Converts Mach absolute-time ticks to nanoseconds: ticks * numer / denom in 64-bit arithmetic,
// with the timebase read once on first use and kept.
#include <cstdint>

uint64_t TicksToNanoseconds(uint64_t ticks);
// The same with a given timebase.
uint64_t TicksToNanoseconds(uint64_t ticks, uint32_t numer, uint32_t denom);
