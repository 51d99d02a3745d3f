#include "script/WinConsole.h"

#include <cstring>

#include "script/ConsoleOutput.h"

WinConsole::WinConsole(std::FILE* input, std::FILE* output) : m_pInput(input), m_pOutput(output) {
  m_instance = this;
}

WinConsole::~WinConsole() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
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
  if (std::fgets(m_ReadBuffer, sizeof m_ReadBuffer, m_pInput) == nullptr) return nullptr;
  char* out = m_ReadBuffer;
  for (const char* in = m_ReadBuffer; *in != '\0'; ++in) {
    if (*in != '\r') *out++ = *in;
  }
  *out = '\0';
  return m_ReadBuffer;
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
