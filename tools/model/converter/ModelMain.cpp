// corvanex-model: converts models made in modelling tools (glTF 2.0, OBJ and the other
// formats the Open Asset Import Library reads) into the game's model files.
//
//   corvanex-model gdl IN OUT.gdl [--scale s] [--animated]
//   corvanex-model skin IN OUT_BASE [--levels n] [--scale s] [--rigid NODE]...
//
// --rigid NODE makes the mesh node NODE a rigid part (a matrix sub-object on the one bone
// its vertices are bound to) instead of a skinned one; it may be given more than once.
//
// Errors are printed with the file they concern; the exit code is then 1 (2 for a wrong
// command line).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/model/converter/GdlConverter.h"
#include "tools/model/converter/ModelError.h"
#include "tools/model/converter/SkinConverter.h"

namespace {

const char kUsage[] =
    "usage: corvanex-model gdl IN OUT.gdl [--scale s] [--animated]\n"
    "       corvanex-model skin IN OUT_BASE [--levels n] [--scale s] [--rigid NODE]...\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "corvanex-model: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

bool ParseNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || (args[0] != "gdl" && args[0] != "skin")) return Usage("expected a command and two files");
  const bool skin = args[0] == "skin";
  float scale = 1;
  int levels = 1;
  bool animated = false;
  std::vector<std::string> rigid;
  for (std::size_t i = 3; i < args.size(); ++i) {
    double value = 0;
    if (args[i] == "--scale" && i + 1 < args.size()) {
      if (!ParseNumber(args[++i], value) || value <= 0 || value > 1e6) return Usage("--scale needs a positive number");
      scale = static_cast<float>(value);
    } else if (skin && args[i] == "--levels" && i + 1 < args.size()) {
      if (!ParseNumber(args[++i], value) || value < 1 || value > 16 || value != std::floor(value)) {
        return Usage("--levels needs a whole number from 1 to 16");
      }
      levels = static_cast<int>(value);
    } else if (skin && args[i] == "--rigid" && i + 1 < args.size()) {
      rigid.push_back(args[++i]);
    } else if (!skin && args[i] == "--animated") {
      animated = true;
    } else {
      return Usage("unknown option " + args[i]);
    }
  }
  try {
    if (skin) {
      CSkinConverter::Convert(args[1], args[2], {scale, levels, rigid});
    } else {
      CGdlConverter::Convert(args[1], args[2], {scale, animated});
    }
  } catch (const CModelError& error) {
    std::fprintf(stderr, "corvanex-model: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "corvanex-model: %s: %s\n", args[1].c_str(), error.what());
    return 1;
  }
  return 0;
}
