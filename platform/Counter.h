#pragma once
// High-resolution counter: a monotonic clock in nanoseconds; and the layer's millisecond clock.
#include <cstdint>

#include "platform/WinTypes.h"

BOOL QueryPerformanceCounter(std::int64_t* count);
BOOL QueryPerformanceFrequency(std::int64_t* frequency);  // counts per second
void Sleep(DWORD milliseconds);
// Milliseconds since the platform layer started: the clock of messages and input records.
DWORD GetTickCount();
