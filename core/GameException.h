#pragma once
// The one exception type of the program. Its text is the message followed, when the source
// is known, by "\n---in file - '<file>'\n---line = <line>". It is itself the string that
// holds that text, and a std::exception so that generic handlers can read it.
//
// How to raise an error (nothing else is thrown by the program's own code):
// - THROW_GAME_EXCEPTION(message): the usual way; the text names this source file and line.
// - throw CGameException(message, "Source", line): only where the game's error texts are
//   fixed (a message that names a source such as "Collector" and its line, quoted by error
//   logs and by the tests); the name and number are part of the message, not our file.
// - throw CGameException(message, nullptr, 0): a fixed message that names no source.
// Reading errors of outside data name the file they came from in the message. Values
// quoted in the message are cut to a few hundred bytes (core/CutQuotedValues.h).
#include <exception>
#include <string>

class CGameException : public std::string, public std::exception {
 public:
  CGameException(const std::string& message, const char* file, int line);
  const char* what() const noexcept override { return c_str(); }
};

#define THROW_GAME_EXCEPTION(message) throw CGameException(std::string(message), __FILE__, __LINE__)
