// Resource archives and CFileSystem: mounting, lookup rules, scrambled archives, entry
// reads, and damaged archives.
#include "core/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/ArchFile.h"
#include "core/GameException.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/support/BlockGuard.h"

namespace {

std::string ReadAll(NSFileSystem::CBaseFile* file) {
  std::string data(file->m_nSize, '\0');
  EXPECT_EQ(file->Read(data.data(), file->m_nSize), file->m_nSize);
  return data;
}

std::string ReadByName(CFileSystem* fileSystem, const std::string& name) {
  std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile(name));
  if (file == nullptr) return "<not found>";
  return ReadAll(file.get());
}

// 40 distinct bytes: enough to cross the 16 scrambled bytes of a version-200 file.
const std::string kLongContent = "0123456789abcdefghijklmnopqrstuvwxyzABCD";

}  // namespace

TEST(FileSystem, LaterArchiveReplacesEarlierAndDuplicatesFollowTheArchiveRule) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("textures/a.dds", "zero").Add("dup", "first0").Add("dup", "second0").Build());
  env.WriteArchive(1, CArchiveFixture().Add("textures/a.dds", "one").Add("dup1", "first1").Add("dup1", "second1").Build());
  CFileSystem* fileSystem = env.Mount();
  EXPECT_EQ(fileSystem->GetArchiveCount(), 2);
  EXPECT_EQ(ReadByName(fileSystem, "Textures/A.dds"), "one");
  EXPECT_EQ(ReadByName(fileSystem, "dup"), "first0");    // archive 0: the first stays
  EXPECT_EQ(ReadByName(fileSystem, "dup1"), "second1");  // later archives: the last wins
  EXPECT_EQ(fileSystem->CopyDirectory().at("textures/a.dds").m_nArchive, 1);
}

TEST(FileSystem, GapInNumberingEndsMounting) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a.txt", "0").Build());
  env.WriteArchive(2, CArchiveFixture().Add("b.txt", "2").Build());
  CFileSystem* fileSystem = env.Mount();
  EXPECT_EQ(fileSystem->GetArchiveCount(), 1);
  EXPECT_EQ(ReadByName(fileSystem, "a.txt"), "0");
  EXPECT_EQ(ReadByName(fileSystem, "b.txt"), "<not found>");
}

TEST(FileSystem, NameRules) {
  CFileSystemEnv env;
  const std::string longest(127, 'n');
  env.WriteArchive(0, CArchiveFixture()
                          .Add("Upper.txt", "stored upper")
                          .Add("data/sub/file.txt", "nested")
                          .Add(longest, "longest")
                          .Add("\xC0\xE1.txt", "cyrillic")
                          .Build());
  CFileSystem* fileSystem = env.Mount();
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"Upper.txt", "<not found>"},  // a stored upper-case letter can never match
      {"upper.txt", "<not found>"},
      {"DATA/Sub/FILE.TXT", "nested"},
      {"data\\sub\\file.txt", "<not found>"},  // separators are compared as they are
      {"data//sub/file.txt", "<not found>"},
      {std::string(127, 'N'), "longest"},
      {std::string(128, 'n'), "<not found>"},
      {"\xC0\xE1.txt", "cyrillic"},  // only A-Z are folded
      {"\xE0\xE1.txt", "<not found>"},
      {"", "<not found>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadByName(fileSystem, c.name), c.expected) << c.name;
}

TEST(FileSystem, DiskFilesAreReachedOnlyByAbsolutePathInArchiveMode) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a.txt", "archived").Build());
  const std::string path = env.WriteFile("loose.txt", "on disk");
  env.WriteFile("a.txt", "disk copy");
  CFileSystem* fileSystem = env.Mount();
  EXPECT_EQ(ReadByName(fileSystem, "loose.txt"), "<not found>");
  EXPECT_EQ(ReadByName(fileSystem, path), "on disk");
  EXPECT_EQ(ReadByName(fileSystem, "a.txt"), "archived");
  EXPECT_EQ(ReadByName(fileSystem, env.Dir() + "a.txt"), "disk copy");
  EXPECT_EQ(ReadByName(fileSystem, env.Dir() + "missing.txt"), "<not found>");
  EXPECT_EQ(ReadByName(fileSystem, env.Dir()), "<not found>");  // a folder is not a file
}

// A disk path naming what is not a regular file (a pipe without a writer, a link to one, a
// device) is not found, at once; a link to a regular file reads it.
TEST(FileSystem, DiskPathsOfPipesAndDevicesAreNotFoundAtOnce) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a.txt", "archived").Build());
  const std::string regular = env.WriteFile("regular.txt", "on disk");
  ASSERT_EQ(::mkfifo((env.Dir() + "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(env.Dir() + "pipe", env.Dir() + "linked-pipe");
  std::filesystem::create_symlink(regular, env.Dir() + "linked-regular");
  CFileSystem* fileSystem = env.Mount();
  const CBlockGuard guard("opening a disk file");
  for (const std::string& path : {env.Dir() + "pipe", env.Dir() + "linked-pipe", std::string("/dev/zero")}) {
    EXPECT_EQ(ReadByName(fileSystem, path), "<not found>") << path;
  }
  EXPECT_EQ(ReadByName(fileSystem, env.Dir() + "linked-regular"), "on disk");
  // Reads, seeks and skips move through the disk file as through an entry.
  std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile(regular));
  ASSERT_NE(file, nullptr);
  char piece[4] = {};
  file->Seek(3);
  EXPECT_EQ(file->Read(piece, 4), 4u);
  EXPECT_EQ(std::string(piece, 4), "disk");
  EXPECT_EQ(file->Read(piece, 4), 0u);  // at the end
  file->Seek(0);
  EXPECT_EQ(file->Skip(1), 1);
  EXPECT_EQ(file->Tell(), 1u);
  EXPECT_EQ(file->Read(piece, 2), 2u);  // a seek after meeting the end reads again
  EXPECT_EQ(std::string(piece, 2), "n ");
}

TEST(FileSystem, ScrambledArchiveReadsBackInAnyPieces) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture(200).Add("long.bin", kLongContent).Add("short.bin", "abc").Add("empty", "").Build());
  CFileSystem* fileSystem = env.Mount();
  EXPECT_EQ(fileSystem->GetLastVersion(), 200);
  EXPECT_EQ(fileSystem->CopyDirectory().size(), 3u);
  EXPECT_EQ(ReadByName(fileSystem, "long.bin"), kLongContent);
  EXPECT_EQ(ReadByName(fileSystem, "short.bin"), "abc");
  EXPECT_EQ(ReadByName(fileSystem, "empty"), "");

  // Pieces that start inside, end inside and straddle the scrambled prefix.
  for (const unsigned first : {1u, 3u, 15u, 16u, 17u}) {
    std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile("long.bin"));
    std::string pieces(kLongContent.size(), '\0');
    EXPECT_EQ(file->Read(pieces.data(), first), first);
    EXPECT_EQ(file->Read(pieces.data() + first, 20), 20u);
    EXPECT_EQ(file->Read(pieces.data() + first + 20, 100), kLongContent.size() - first - 20);
    EXPECT_EQ(pieces, kLongContent) << "first piece " << first;
  }
  // After a Seek back into the prefix the bytes are unscrambled again.
  std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile("long.bin"));
  file->Seek(10);
  char piece[8] = {};
  ASSERT_EQ(file->Read(piece, 8), 8u);
  EXPECT_EQ(std::string(piece, 8), kLongContent.substr(10, 8));
}

TEST(FileSystem, EntryReadsStopAtTheEntryAndSeekSkipOnlyMove) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a", "AAAA").Add("b", "BBBBBBBB").Build());
  CFileSystem* fileSystem = env.Mount();
  std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile("a"));
  EXPECT_EQ(file->Tell(), 0u);
  char buffer[16] = {};
  EXPECT_EQ(file->Read(buffer, 16), 4u);  // not into the next entry's bytes
  EXPECT_EQ(std::string(buffer), "AAAA");
  EXPECT_EQ(file->Tell(), 4u);
  EXPECT_EQ(file->Read(buffer, 1), 0u);

  file->Seek(100);
  EXPECT_EQ(file->Tell(), 100u);
  EXPECT_EQ(file->Skip(50), 50);
  EXPECT_EQ(file->Tell(), 150u);
  EXPECT_EQ(file->Read(buffer, 4), 0u);
  EXPECT_EQ(file->Skip(-148), -148);
  EXPECT_EQ(file->Read(buffer, 4), 2u);
  EXPECT_EQ(std::string(buffer, 2), "AA");
}

TEST(FileSystem, CountZeroMountsNothing) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Build());
  env.WriteArchive(1, CArchiveFixture(200).Build());
  CFileSystem* fileSystem = env.Mount();
  EXPECT_TRUE(fileSystem->IsArchiveMode());
  EXPECT_EQ(fileSystem->GetArchiveCount(), 2);
  EXPECT_TRUE(fileSystem->CopyDirectory().empty());
}

TEST(FileSystem, NameWithoutPakMountsNothingAndUsesTheLooseIndex) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a.txt", "archived").Build());
  env.WriteFile("Resource/scripts/Loose.TXT", "loose");
  CFileSystem* fileSystem = env.Mount("Resource.dat");
  EXPECT_FALSE(fileSystem->IsArchiveMode());
  EXPECT_EQ(fileSystem->GetArchiveCount(), 0);
  EXPECT_EQ(ReadByName(fileSystem, "loose.txt"), "<not found>");  // no index yet
  fs::FileSystemDisk disk;
  EXPECT_EQ(ReadByName(fileSystem, "loose.txt"), "loose");
  EXPECT_EQ(ReadByName(fileSystem, "a.txt"), "<not found>");
}

TEST(FileSystem, MissingFirstArchiveIsFatal) {
  CFileSystemEnv env;
  env.WriteArchive(1, CArchiveFixture().Add("a", "1").Build());
  const std::string text = GameExceptionText([&] { env.Mount(); });
  EXPECT_EQ(text.rfind("Не удается открыть файл - " + env.Dir() + "Resource0.pak\n---in file - 'FileSystem'", 0), 0u)
      << text;
}

TEST(FileSystem, DamagedArchivesNameTheFile) {
  const std::string good = CArchiveFixture().Add("first", "12345678").Add("second", "abc").Build();
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    CArchiveFixture::PutU32(bytes, at, value);
    return bytes;
  };
  std::string unterminated = good;
  unterminated.replace(CArchiveFixture::EntryField(1, 0), 128, std::string(128, 'x'));
  std::string badMagic = good;
  badMagic[0] = 'g';
  const Case cases[] = {
      {"empty file", "", "Сигнатура архивного файла не совпадает с требуемой "},
      {"three bytes", "GRE", "Сигнатура архивного файла не совпадает с требуемой "},
      {"wrong magic", badMagic, "Сигнатура архивного файла не совпадает с требуемой "},
      {"header cut", good.substr(0, 10), "заголовок обрезан"},
      {"directory cut", good.substr(0, 12 + 136 + 50), "каталог выходит за конец файла"},
      {"huge count", patched(8, 0xFFFFFFFFu), "каталог выходит за конец файла"},
      {"name without zero", unterminated, "имя записи 1 без завершающего нуля"},
      {"offset past end", patched(CArchiveFixture::EntryField(1, 128), 0xFFFFFFF0u), "данные записи 1 выходят за конец файла"},
      {"size past end", patched(CArchiveFixture::EntryField(0, 132), static_cast<std::uint32_t>(good.size())),
       "данные записи 0 выходят за конец файла"},
      {"data cut", good.substr(0, good.size() - 1), "данные записи 1 выходят за конец файла"},
  };
  for (const Case& c : cases) {
    CFileSystemEnv env;
    env.WriteArchive(0, CArchiveFixture().Add("fine", "ok").Build());
    env.WriteArchive(1, c.bytes);
    const std::string text = GameExceptionText([&] { env.Mount(); });
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(env.Dir() + "Resource1.pak"), std::string::npos) << c.what << ": " << text;
  }
}

// An archive that is not a regular file (a pipe, a link to a device, a folder) ends the
// start with a message naming it, as a damaged one does, in both mounting layers, and is
// never opened: a pipe without a writer would hold the start for good. A link to nothing is
// a missing archive, which ends the mounting.
TEST(FileSystem, AnArchiveThatIsNotARegularFileIsNamedAndNeverWaitedOn) {
  const struct {
    const char* what;
    void (*make)(const std::string& path);
  } cases[] = {
      {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"link to a pipe",
       [](const std::string& path) {
         ASSERT_EQ(::mkfifo((path + ".fifo").c_str(), 0600), 0);
         std::filesystem::create_symlink(path + ".fifo", path);
       }},
      {"link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"link to /dev/null", [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); }},
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  const CBlockGuard guard("mounting an archive that is not a regular file");
  for (const auto& c : cases) {
    for (const bool secondLayer : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (secondLayer ? " (the second layer's own scan)" : ""));
      CFileSystemEnv env;
      env.WriteArchive(0, CArchiveFixture().Add("fine", "ok").Build());
      const std::string path = env.Dir() + "Resource1.pak";
      c.make(path);
      const std::string text = GameExceptionText([&] {
        if (secondLayer)
          fs::FileSystemArchive archive;
        else
          env.Mount();
      });
      EXPECT_EQ(text.rfind("Архивный файл не является обычным файлом (канал, устройство или каталог) - " + path, 0), 0u)
          << text;
    }
  }
  // A link to nothing is no archive: the mounting ends before it.
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("fine", "ok").Build());
  std::filesystem::create_symlink(env.Dir() + "nowhere", env.Dir() + "Resource1.pak");
  EXPECT_EQ(env.Mount()->GetArchiveCount(), 1);
}

TEST(FileSystem, SignatureErrorKeepsItsSourceAndLine) {
  CFileSystemEnv env;
  env.WriteArchive(0, "PK\x03\x04 not an archive");
  const std::string text = GameExceptionText([&] { env.Mount(); });
  EXPECT_EQ(text, "Сигнатура архивного файла не совпадает с требуемой " + env.Dir() +
                      "Resource0.pak\n---in file - 'FileSystem'\n---line = 103");
}

TEST(FileSystem, ScrambledCorruptionsAreCaughtAfterUnscrambling) {
  // A count that only looks sane before unscrambling must still be checked.
  CFileSystemEnv env;
  std::string bytes = CArchiveFixture(200).Add("a", "x").Build();
  const NSFileSystem::ArchiveKey& key = NSFileSystem::GetArchiveKey();
  const std::uint32_t hugeCount = 0x7FFFFFFFu;
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<char>(static_cast<unsigned char>(hugeCount >> (8 * i)) ^ key[4 + i]);
  env.WriteArchive(0, bytes);
  const std::string text = GameExceptionText([&] { env.Mount(); });
  EXPECT_NE(text.find("каталог выходит за конец файла"), std::string::npos) << text;
}
