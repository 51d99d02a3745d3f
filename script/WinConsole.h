#pragma once
// The debug console: Lua lines typed by the developer are run by nScript::VM::RunConsole.
// On this platform the console is the process's terminal (standard input and output), or
// the streams handed to the constructor. Nothing in the game opens it.
#include <cstddef>
#include <cstdio>
#include <string>

#include "core/Singleton.h"

class WinConsole : public Singleton<WinConsole> {
 public:
  // The longest line the console accepts (carriage returns not counted, the line feed
  // counted); a longer one is refused whole.
  static constexpr std::size_t MAX_LINE_LENGTH = 1 << 20;

  explicit WinConsole(std::FILE* input = stdin, std::FILE* output = stdout);
  ~WinConsole() noexcept(false) override;

  // Adds one to the open count.
  void Open();
  // Takes one from the open count; returns true when that closed the console.
  bool Close();
  bool IsOpen() const { return m_nOpenCount > 0; }
  // Writes the text when the console is open.
  void Write(const char* text);
  // Reads one whole line (carriage returns dropped, the line feed kept; the last line of
  // the input may lack it); null when the console is not open or the input has ended.
  // A line longer than MAX_LINE_LENGTH is read to its end and dropped: the console says so
  // and the line reads as an empty one ("\n"), so that no part of it is ever run.
  const char* ReadLine();
  // A terminal cannot be placed by the program: nothing happens.
  void SetWindowPos(int x, int y, int width, int height);

  std::FILE* m_pInput;
  std::FILE* m_pOutput;
  int m_nOpenCount = 0;
  std::string m_sLine;
};

// The output-hook form of WinConsole::Write.
void WinConsolePrint(const char* text);
// Opens the console and makes WinConsolePrint the output hook.
void WinConsoleAttach();
// Restores the silent output hook and closes the console once.
void WinConsoleDetach();
