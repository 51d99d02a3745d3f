// The flat directory of the mounted archives, against a plain map that applies the same
// rules: archive 0 keeps the first of two equal names, later archives replace.
#include "core/FileDirectory.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/core/ArchiveFixture.h"

namespace {

NSFileSystem::ST_ARCHIVE_DIRECTORY ReadDirectory(const std::string& bytes) {
  std::istringstream in(bytes);
  NSFileSystem::ST_ARCHIVE_DIRECTORY directory;
  EXPECT_EQ(NSFileSystem::ReadArchiveDirectory(in, bytes.size(), NSFileSystem::GetArchiveKey(), directory),
            NSFileSystem::AE_OK);
  return directory;
}

struct ST_MODEL_RECORD {
  std::uint32_t m_nSize;
  std::int32_t m_nArchive;
  bool operator==(const ST_MODEL_RECORD&) const = default;
};

}  // namespace

TEST(FileDirectory, MatchesAMapModelAcrossArchives) {
  // Names from a small alphabet, so that equal names and names that share long prefixes
  // (or differ only in length, around the 8-byte steps of the hash) are common.
  std::mt19937 random(12345);
  const std::string alphabet = "ab/\xD0\xC0";
  auto randomName = [&] {
    std::string name(std::uniform_int_distribution<int>(0, 20)(random) == 0 ? 127 : random() % 19, 'x');
    for (char& c : name) c = alphabet[random() % alphabet.size()];
    return name;
  };
  std::map<std::string, ST_MODEL_RECORD> model;
  CFileDirectory directory;
  std::vector<std::string> asked;
  for (std::int32_t archive = 0; archive < 4; ++archive) {
    // The third archive is scrambled: the directory reads the unscrambled block.
    CArchiveFixture fixture(archive == 2 ? 200 : 1);
    const int count = archive == 1 ? 3000 : 700;  // the second archive makes the table grow
    for (int i = 0; i < count; ++i) {
      const std::string name = randomName();
      const auto size = static_cast<std::uint32_t>(random() % 5);
      fixture.Add(name, std::string(size, 'd'));
      const ST_MODEL_RECORD record{size, archive};
      if (archive == 0) {
        model.try_emplace(name, record);
      } else {
        model.insert_or_assign(name, record);
      }
      asked.push_back(name);
      asked.push_back(name + "a");
      asked.push_back(name.substr(0, name.size() / 2));
    }
    directory.AddArchive(ReadDirectory(fixture.Build()), archive);
  }

  ASSERT_EQ(directory.size(), model.size());
  for (const std::string& name : asked) {
    const ST_FILE_RECORD* record = directory.Find(name);
    const auto expected = model.find(name);
    ASSERT_EQ(record != nullptr, expected != model.end()) << name;
    if (record != nullptr) {
      EXPECT_EQ((ST_MODEL_RECORD{record->m_nSize, record->m_nArchive}), expected->second) << name;
    }
  }
  std::map<std::string, ST_MODEL_RECORD> walked;
  for (const auto& [name, record] : directory) {
    EXPECT_TRUE(walked.emplace(name, ST_MODEL_RECORD{record.m_nSize, record.m_nArchive}).second) << name;
  }
  EXPECT_EQ(walked, model);
}

TEST(FileDirectory, RecordsOffsetsAndACopyOutlivesTheOriginal) {
  auto original = std::make_unique<CFileDirectory>();
  EXPECT_EQ(original->Find("a"), nullptr);  // nothing added yet
  original->AddArchive(ReadDirectory(CArchiveFixture().Add("a", "12").Add("", "345").Add("abcdefgh", "6").Build()), 0);
  const CFileDirectory copy = *original;
  original.reset();

  const std::uint32_t data = 12 + 3 * 136;
  EXPECT_EQ(copy.at("a").m_nOffset, data);
  EXPECT_EQ(copy.at("").m_nOffset, data + 2);
  EXPECT_EQ(copy.at("").m_nSize, 3u);
  EXPECT_EQ(copy.at("abcdefgh").m_nOffset, data + 5);
  EXPECT_EQ(copy.Find(std::string_view("abcdefgh\0", 9)), nullptr);
  EXPECT_EQ(copy.Find("abcdefg"), nullptr);
  EXPECT_THROW(copy.at("b"), std::out_of_range);
  EXPECT_EQ(copy.size(), 3u);
}
