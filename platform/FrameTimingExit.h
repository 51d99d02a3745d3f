#pragma once
// A run's frame time measured from outside: started with FRAME_TIMING_VARIABLE set to
// "W,N" (W frames to warm up, then N frames timed), the process presents W frames, times the
// next N (from the W-th present, or the first when W is 0, to N presents later) and prints "timed N frames: M ms a frame" on
// standard output, then ends at once with code 0. Any value that is not two whole numbers
// of at most MAX_TIMED_FRAMES (N at least 1) changes nothing; unless it is empty it is not
// understood, and the game says so on standard error at its start. The device calls
// NoteFrameTimed after each present that reached the window.
#include <string>

inline constexpr const char* FRAME_TIMING_VARIABLE = "CORVANEX_TIME_FRAMES";
inline constexpr const char* FRAME_TIMING_LINE = "timed ";
inline constexpr int MAX_TIMED_FRAMES = 100000;

struct ST_FRAME_TIMING {
  int warm = 0;
  int timed = 0;
};

// Reads the variable's value: false (and *timing untouched) when it asks for nothing.
bool ParseFrameTimingValue(const char* value, ST_FRAME_TIMING* timing);
// The line telling that the value is not understood (ending in a newline); empty for an
// unset or empty value and for one that asks for a timed run.
std::string FrameTimingValueNotice(const char* value);
void NoteFrameTimed();
