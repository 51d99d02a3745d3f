#pragma once
// A start-up measured from outside: started with FIRST_FRAME_EXIT_VARIABLE set to "1", the
// process prints "first frame after S s" (S the seconds since it started, see
// ProcessStartClock.h) on standard output when it has presented its first frame, and ends
// at once with code 0. "0" and an empty value ask for nothing; any other value changes
// nothing either, but is not understood, and the game says so on standard error at its
// start. The device calls NoteFramePresented after each present that reached the window.
#include <string>

inline constexpr const char* FIRST_FRAME_EXIT_VARIABLE = "CORVANEX_EXIT_AT_FIRST_FRAME";

// Whether the variable's value asks for the exit: exactly "1".
bool IsFirstFrameExitValue(const char* value);
// The line telling that the value is not understood (ending in a newline); empty for a value
// the variable understands: unset, empty, "0" or "1".
std::string FirstFrameExitValueNotice(const char* value);
void NoteFramePresented();
