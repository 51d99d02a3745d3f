// The quit signals' clock: a signal's time is noted and handed on, a blocking read of the
// thread it reaches is interrupted, and the request is forgotten once the program takes it.
#include "platform/QuitSignalClock.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace {

void HandOnNothing(int /*signal*/) {}

// Sends TERM to the calling thread from another one, a moment from now.
void TermThisThreadSoon() {
  const pthread_t self = pthread_self();
  std::thread([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pthread_kill(self, SIGTERM);
  }).detach();
}

}  // namespace

// A script's read of a pipe that never carries a byte must give way to a quit: the read
// returns EINTR rather than going on waiting.
TEST(QuitSignalClockDeathTest, TermInterruptsABlockingRead) {
  EXPECT_EXIT(
      {
        alarm(10);  // a read that goes on waiting ends the child with the alarm, not code 3
        signal(SIGTERM, HandOnNothing);
        WatchQuitSignals();
        int ends[2];
        if (pipe(ends) != 0) _exit(4);
        TermThisThreadSoon();
        char byte = 0;
        const ssize_t got = read(ends[0], &byte, 1);
        _exit(got < 0 && errno == EINTR && QuitSignalSeconds() > 0.0 ? 3 : 5);
      },
      testing::ExitedWithCode(3), "");
}

// The request waits until the program's queue takes it (TERM becomes the main window's
// close); from then on the quit is the program's own, and no clock runs for it.
TEST(QuitSignalClockDeathTest, ARequestTheQueueTookIsForgotten) {
  EXPECT_EXIT(
      {
        if (!PlatformInit()) _exit(4);
        WNDCLASSEX wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "CorvanexQuitClock";
        RegisterClassEx(&wc);
        if (CreateWindowEx(0, wc.lpszClassName, "quit", WS_POPUP, 0, 0, 64, 64) == nullptr) _exit(4);
        kill(getpid(), SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!QuitRequestWaiting() && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (QuitSignalSeconds() <= 0.0) _exit(5);
        MSG msg{};
        bool closed = false;
        while (PeekMessage(&msg, PM_REMOVE)) closed = closed || msg.message == WM_CLOSE;
        _exit(closed && QuitSignalSeconds() == 0.0 ? 3 : 6);
      },
      testing::ExitedWithCode(3), "");
}
