#pragma once
// A text log that appends lines to a file (in the executable's directory) and to the
// debugger output. The line is built with the output operators and written by Flush;
// EndLine flushes and starts a new line.
#include <string>

class Log {
 public:
  Log& operator<<(int value);
  Log& operator<<(unsigned int value);
  Log& operator<<(float value);
  Log& operator<<(const char* text);

  // Appends "\n", sends the line to the debugger output and appends it to the file. The
  // line is kept. Throws "Не задано имя файла для Log" when no file was opened.
  void Flush();
  // Flush, then clear the line.
  void EndLine();
  // Names the file (executable's directory + name) and writes the opening banner.
  void Open(const std::string& name);
  void Close();

  const std::string& GetLine() const { return m_sLine; }

 private:
  void WriteDateLine(const char* what);

  std::string m_sLine;
  std::string m_sFileName;
};

// The one log of the process.
extern Log g_Log;
