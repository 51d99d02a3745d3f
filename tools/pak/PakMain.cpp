// corvanex-pak: builds, lists and unpacks the game's "GRES" resource archives.
//
//   corvanex-pak pack DIR OUT.pak [--version N] [--key KEY]
//   corvanex-pak list ARCHIVE [--key KEY]
//   corvanex-pak extract ARCHIVE DIR [--key KEY] [--max-bytes N]
//
// KEY is 16 characters; the default is the key the game was built with. N limits what
// extract writes in all; the default is the archive's size. Exit status: 0 on success, 1
// when a command fails, 2 for a wrong command line.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/ArchiveFormat.h"
#include "tools/pak/PakCommands.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "corvanex-pak: " << problem << "\n"
            << "usage: corvanex-pak pack DIR OUT.pak [--version N] [--key KEY]\n"
            << "       corvanex-pak list ARCHIVE [--key KEY]\n"
            << "       corvanex-pak extract ARCHIVE DIR [--key KEY] [--max-bytes N]\n";
  return 2;
}

bool ParseVersion(const std::string& text, std::int32_t& version) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
  version = static_cast<std::int32_t>(value);
  return true;
}

bool ParseByteCount(const std::string& text, std::uint64_t& count) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  count = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::int32_t version = NSFileSystem::ARCHIVE_VERSION_PLAIN;
  bool versionGiven = false;
  NSFileSystem::ArchiveKey key = NSFileSystem::GetArchiveKey();
  std::optional<std::uint64_t> maxBytes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--version" || arg == "--key" || arg == "--max-bytes") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--version") {
        if (!ParseVersion(value, version)) return Usage("bad version '" + value + "'");
        versionGiven = true;
      } else if (arg == "--max-bytes") {
        std::uint64_t count = 0;
        if (!ParseByteCount(value, count)) return Usage("bad byte count '" + value + "'");
        maxBytes = count;
      } else if (!NSFileSystem::MakeArchiveKey(value, key)) {
        return Usage("the key must be 16 characters");
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      return Usage("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.empty()) return Usage("no command");
  const std::string& command = positional[0];
  if (versionGiven && command != "pack") return Usage("--version applies to pack only");
  if (maxBytes.has_value() && command != "extract") return Usage("--max-bytes applies to extract only");
  if (command == "pack" && positional.size() == 3) {
    return nPak::Pack(positional[1], positional[2], version, key, std::cerr);
  }
  if (command == "list" && positional.size() == 2) return nPak::List(positional[1], key, std::cout, std::cerr);
  if (command == "extract" && positional.size() == 3) {
    return nPak::Extract(positional[1], positional[2], key, maxBytes, std::cerr);
  }
  return Usage("bad command line");
}
