#pragma once
// A started platform layer with one offscreen window whose procedure records what it gets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/MessageQueue.h"
#include "platform/Platform.h"
#include "platform/Window.h"

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class WindowTest : public ::testing::Test {
 protected:
  static std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
  }

  // Records every message; closes through the default handling and quits on WM_DESTROY,
  // as the game's procedure does.
  static LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Received{message, wParam, lParam});
    if (message == WM_DESTROY) PostQuitMessage(7);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

  void SetUp() override {
    Log().clear();
    ASSERT_TRUE(PlatformInit());
    Open(CS_DBLCLKS);
  }

  void TearDown() override {
    Close();
    PlatformShutdown();
  }

  // (Re)creates the window with the class style given.
  void Open(UINT classStyle) {
    Close();
    WNDCLASSEX wc{classStyle, RecordingProc, 0, 0, "CorvanexTest"};
    ASSERT_TRUE(RegisterClassEx(&wc));
    hwnd_ = CreateWindowEx(0, "CorvanexTest", "Тест", WS_POPUP | WS_VISIBLE, 10, 20, 320, 200);
    ASSERT_NE(hwnd_, nullptr);
    ClearMessageQueue();  // whatever the window system said about the new window
    Log().clear();
  }

  void Close() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    UnregisterClass("CorvanexTest");
  }

  // Every message waiting now, WM_QUIT included (it ends the list).
  static std::vector<MSG> TakeAll() {
    std::vector<MSG> out;
    MSG msg{};
    while (PeekMessage(&msg, PM_REMOVE)) {
      out.push_back(msg);
      if (msg.message == WM_QUIT) break;
    }
    return out;
  }

  HWND hwnd_ = nullptr;
};
