// The demo's own texts are English: no script or data file of the content sources carries a
// byte outside ASCII (the code page's Cyrillic letters are all above 0x7F). The engine's own
// messages live in the code, not here, so they are not part of this check.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The text kinds of the content sources: scripts, keyword data, particle and effect files.
const std::set<std::string>& TextExtensions() {
  static const std::set<std::string> extensions = {".lua", ".dat", ".txt", ".psp", ".fx"};
  return extensions;
}

// "file:line" of every line that holds a byte above 0x7F.
std::vector<std::string> NonAsciiLines(const std::filesystem::path& file, const std::string& shownName) {
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> found;
  int line = 1;
  bool reported = false;
  for (const char c : text) {
    if (c == '\n') {
      ++line;
      reported = false;
    } else if ((static_cast<unsigned char>(c) & 0x80) != 0 && !reported) {
      found.push_back(shownName + ":" + std::to_string(line));
      reported = true;
    }
  }
  return found;
}

}  // namespace

TEST(DemoTexts, EveryContentTextFileIsPlainAscii) {
  const std::filesystem::path root = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
  std::size_t checked = 0;
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || TextExtensions().count(entry.path().extension().string()) == 0) continue;
    ++checked;
    for (const std::string& where : NonAsciiLines(entry.path(), entry.path().lexically_relative(root).string()))
      found.push_back(where);
  }
  // The screens' scripts are among them (the menu, the credits, the test screen).
  EXPECT_GT(checked, 50u);
  std::string list;
  for (const std::string& where : found) list += where + " ";
  EXPECT_TRUE(found.empty()) << "non-English text at: " << list;
}
