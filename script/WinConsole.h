#pragma once
// The debug console: Lua lines typed by the developer are run by nScript::VM::RunConsole.
// On this platform the console is the process's terminal (standard input and output), or
// the streams handed to the constructor. Nothing in the game opens it.
#include <cstdio>

#include "core/Singleton.h"

class WinConsole : public Singleton<WinConsole> {
 public:
  static constexpr int READ_BUFFER_SIZE = 16384;

  explicit WinConsole(std::FILE* input = stdin, std::FILE* output = stdout);
  ~WinConsole() noexcept(false) override;

  // Adds one to the open count.
  void Open();
  // Takes one from the open count; returns true when that closed the console.
  bool Close();
  bool IsOpen() const { return m_nOpenCount > 0; }
  // Writes the text when the console is open.
  void Write(const char* text);
  // Reads one line (at most READ_BUFFER_SIZE bytes, carriage returns dropped, the line feed
  // kept); null when the console is not open or the input has ended.
  const char* ReadLine();
  // A terminal cannot be placed by the program: nothing happens.
  void SetWindowPos(int x, int y, int width, int height);

  std::FILE* m_pInput;
  std::FILE* m_pOutput;
  int m_nOpenCount = 0;
  char m_ReadBuffer[READ_BUFFER_SIZE + 1] = {};
};

// The output-hook form of WinConsole::Write.
void WinConsolePrint(const char* text);
// Opens the console and makes WinConsolePrint the output hook.
void WinConsoleAttach();
// Restores the silent output hook and closes the console once.
void WinConsoleDetach();
