#pragma once
// The one error of the model converter: a message for the user (it names the input file),
// turned into exit code 1 by the command line.
#include <stdexcept>
#include <string>

class CModelError : public std::runtime_error {
 public:
  explicit CModelError(const std::string& message) : std::runtime_error(message) {}
};
