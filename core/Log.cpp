/*
 * Gathers a text line piece by piece in m_sLine, then sends it to the debugger output and appends
 * it to a file. Open has to come first, because Flush throws while the file name is empty. The
 * file is opened and closed again for each write.
 */
#include "core/Log.h"

#include <cstdio>
#include <ctime>

#include "core/Console.h"
#include "core/GameException.h"
#include "platform/DebugOutput.h"
#include "platform/Process.h"

Log g_Log;

namespace {

template <class T>
std::string Format(const char* format, T value) {
  // The longest %f result, for the lowest float, has a sign, 39 digits, a point and 6 decimals: 47
  // characters, which fit.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The local date and time in the C library's ctime form, without its line end.
std::string DateTimeText() {
  const std::time_t now = std::time(nullptr);
  char text[64] = {};
  ctime_r(&now, text);
  std::string result(text);
  while (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

}  // namespace

Log& Log::operator<<(int value) {
  m_sLine += Format("%d", value);
  return *this;
}

Log& Log::operator<<(unsigned int value) {
  m_sLine += Format("%u", value);
  return *this;
}

Log& Log::operator<<(float value) {
  m_sLine += Format("%f", static_cast<double>(value));
  return *this;
}

Log& Log::operator<<(const char* text) {
  m_sLine += text;
  return *this;
}

void Log::Flush() {
  m_sLine += "\n";
  // Comes before the name check, so the debugger gets the line even when the throw follows.
  OutputDebugString(m_sLine.c_str());
  if (m_sFileName.empty()) throw CGameException("Не задано имя файла для Log", nullptr, 0);
  std::FILE* file = std::fopen(m_sFileName.c_str(), "a");
  if (file == nullptr) return;
  std::fputs(m_sLine.c_str(), file);
  std::fclose(file);
}

void Log::EndLine() {
  Flush();
  m_sLine.clear();
}

void Log::Open(const std::string& name) {
  m_sFileName = DirectoryOfPath(GetModuleFileName()) + name;
  // Writes out whatever was gathered before the file had a name, or else a blank line.
  EndLine();
  *this << "-------------------------------------------";
  EndLine();
  WriteDateLine("Игра началась...");
}

void Log::Close() { WriteDateLine("Игра закончилась."); }

void Log::WriteDateLine(const char* what) {
  m_sLine += DateTimeText() + "  " + what;
  EndLine();
}
