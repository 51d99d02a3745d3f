/*
 * Runs a line console over two C streams, reading and writing only while the open count is above
 * zero. WinConsoleAttach raises the count and points the global output hook at WinConsolePrint,
 * which forwards to the current instance; WinConsoleDetach silences the hook and lowers the count.
 */
#include "script/WinConsole.h"

#include <string>

#include "script/ConsoleOutput.h"

WinConsole::WinConsole(std::FILE* input, std::FILE* output) : m_pInput(input), m_pOutput(output) {
  m_instance = this;
}

WinConsole::~WinConsole() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
  // A hook that other code has installed in the meantime is left in place.
  if (g_pfnConsoleOutput == WinConsolePrint) g_pfnConsoleOutput = ConsoleOutputNothing;
}

void WinConsole::Open() { ++m_nOpenCount; }

bool WinConsole::Close() {
  if (m_nOpenCount <= 0) return false;
  return --m_nOpenCount == 0;
}

void WinConsole::Write(const char* text) {
  if (!IsOpen() || text == nullptr || m_pOutput == nullptr) return;
  std::fputs(text, m_pOutput);
  std::fflush(m_pOutput);
}

const char* WinConsole::ReadLine() {
  if (!IsOpen() || m_pInput == nullptr) return nullptr;
  m_sLine.clear();
  bool read = false;
  bool tooLong = false;
  for (int c = std::getc(m_pInput); c != EOF; c = std::getc(m_pInput)) {
    read = true;
    if (c == '\r') continue;
    // A line of exactly MAX_LINE_LENGTH bytes still fits. The next byte drops the text, and
    // reading goes on without storing, so the tail is not taken for a new line.
    if (!tooLong && m_sLine.size() < MAX_LINE_LENGTH) {
      m_sLine.push_back(static_cast<char>(c));
    } else if (!tooLong) {
      tooLong = true;
      m_sLine.clear();
      m_sLine.shrink_to_fit();
    }
    if (c == '\n') break;
  }
  if (!read) return nullptr;
  if (tooLong) {
    Write(("The line is longer than " + std::to_string(MAX_LINE_LENGTH) + " bytes and is not run.\n").c_str());
    m_sLine = "\n";
  }
  // The pointer is into m_sLine, so it holds only until the next ReadLine.
  return m_sLine.c_str();
}

void WinConsole::SetWindowPos(int /*x*/, int /*y*/, int /*width*/, int /*height*/) {}

void WinConsolePrint(const char* text) {
  if (WinConsole* console = WinConsole::Instance()) console->Write(text);
}

void WinConsoleAttach() {
  if (WinConsole* console = WinConsole::Instance()) {
    console->Open();
    g_pfnConsoleOutput = WinConsolePrint;
  }
}

void WinConsoleDetach() {
  g_pfnConsoleOutput = ConsoleOutputNothing;
  if (WinConsole* console = WinConsole::Instance()) console->Close();
}
