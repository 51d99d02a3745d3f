#pragma once
// When a quit signal (SIGTERM, SIGINT) came. SDL's handlers turn the signal into a quit event
// that only the main thread reads when it looks at its queue; a thread that watches the main
// thread (the scripts' watchdog) learns here that a request waits, without touching SDL.
//
// WatchQuitSignals puts a handler before the current one (SDL's, once its events are up)
// that notes the time and hands the signal on unchanged. Idempotent; the platform's start-up
// calls it.
void WatchQuitSignals();

// The steady clock's time (seconds, as std::chrono::steady_clock counts them) of the first
// quit signal since the last ForgetQuitSignal; 0 when none came. The message queue forgets
// it when the program takes the request: from then on the quit is the program's, under way.
double QuitSignalSeconds();
void ForgetQuitSignal();
