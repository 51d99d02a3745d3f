#pragma once
// High-resolution counter: a monotonic clock in nanoseconds.
#include <cstdint>

#include "platform/WinTypes.h"

BOOL QueryPerformanceCounter(std::int64_t* count);
BOOL QueryPerformanceFrequency(std::int64_t* frequency);  // counts per second
void Sleep(DWORD milliseconds);
