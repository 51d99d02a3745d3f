// The executable's entry: the arguments become one command line, as the engine compares
// its switches ("-nologo", "-save", "-replay") with the whole line.
#include <string>

#include "engine/GameMain.h"
#include "platform/Window.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(GetModuleHandle(), nullptr, commandLine.c_str(), SW_SHOWDEFAULT);
}
