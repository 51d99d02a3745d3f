#pragma once
// The one exception type of the program. Its text is the message followed, when the source
// is known, by "\n---in file - '<file>'\n---line = <line>". It is itself the string that
// holds that text, and a std::exception so that generic handlers can read it.
#include <exception>
#include <string>

class CGameException : public std::string, public std::exception {
 public:
  CGameException(const std::string& message, const char* file, int line);
  const char* what() const noexcept override { return c_str(); }
};

#define THROW_GAME_EXCEPTION(message) throw CGameException(std::string(message), __FILE__, __LINE__)
