// The second file layer: fs::FileSystemArchive, fs::ArchiveEntry, fs::BaseFileEntry and
// nStd::BaseEntry, the disk index fs::FileSystemDisk, and the layer's two helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ArchFile.h"
#include "core/ArchiveEntry.h"
#include "core/BaseFileEntry.h"
#include "core/DiskEntry.h"
#include "core/FileLayerUtils.h"
#include "core/FileSystemArchive.h"
#include "core/FileSystemDisk.h"
#include "core/GameFile.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"

namespace {

using Entry = fs::BaseFileEntry<fs::DeleteClearer>;

const std::string kLong = "0123456789abcdefghijklmnopqrstuvwxyzABCD";

std::string Contents(const Entry& entry) { return std::string(entry.m_pData, static_cast<std::size_t>(entry.m_nSize)); }

}  // namespace

TEST(FileLayer, ScrambledEntryDiffersFromGameFileInExactlyItsFirst16Bytes) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture(200).Add("script.lua", kLong).Build());
  env.Mount();
  fs::FileSystemArchive archive;
  const Entry entry("script.lua");
  CGameFile file("script.lua", false);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(entry.m_nSize, static_cast<std::int32_t>(kLong.size()));
  EXPECT_EQ(std::string(file.GetData(), file.GetSize()), kLong);
  const NSFileSystem::ArchiveKey& key = NSFileSystem::GetArchiveKey();
  for (std::size_t i = 0; i < kLong.size(); ++i) {
    const char expected = i < 16 ? static_cast<char>(kLong[i] ^ key[i]) : kLong[i];
    EXPECT_EQ(entry.m_pData[i], expected) << i;
  }
  EXPECT_EQ(entry.m_pData[entry.m_nSize], '\0');
}

TEST(FileLayer, FindLowerCasesTheCallersStringAndReportsAbsentAsZero) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("scripts/\xE0\xE1.lua", "x = 1").Add("empty.lua", "").Build());
  env.Mount();
  fs::FileSystemArchive archive;
  std::string name = "Scripts/\xE0\xE1.LUA";
  const ST_FILE_RECORD record = archive.Find(name);
  EXPECT_EQ(name, "scripts/\xE0\xE1.lua");
  EXPECT_EQ(record.m_nSize, 5u);
  std::string missing = "None.lua";
  const ST_FILE_RECORD absent = archive.Find(missing);
  EXPECT_EQ(absent.m_nSize, 0u);
  EXPECT_EQ(absent.m_nOffset, 0u);

  EXPECT_EQ(fs::ArchiveEntry("SCRIPTS/\xE0\xE1.lua").m_sName, "scripts/\xE0\xE1.lua");
  // An empty file counts as missing in this layer.
  EXPECT_TRUE(fs::ArchiveEntry("empty.lua").m_sName.empty());
  EXPECT_EQ(GameExceptionText([] { Entry entry("empty.lua"); }), "Не найден файл - empty.lua");
  EXPECT_EQ(GameExceptionText([] { Entry entry("absent.lua"); }), "Не найден файл - absent.lua");
  EXPECT_NE(GameExceptionText([] { fs::ArchiveEntry().Read(); }).find("Попытка прочитать несуществующий файл"),
            std::string::npos);
}

namespace {

// A file stored under one name (in the archive, and as a file on disk) and asked for by
// another. Every layer folds A-Z only: UTF-8 and code page 1251 bytes must match as they are.
struct ST_NAME_CASE {
  const char* m_pWhat;
  std::string m_sStored;
  std::string m_sAsked;
  bool m_bFound;
};

std::string ByteRun(int first, int last) {
  std::string bytes;
  for (int c = first; c <= last; ++c) bytes += static_cast<char>(c);
  return bytes;
}

const std::vector<ST_NAME_CASE>& NameCases() {
  static const std::vector<ST_NAME_CASE> cases = {
      {"ASCII in mixed case", "config.lua", "Config.LUA", true},
      {"code page 1251 as stored", "\xC4\xE0\xED\xED\xFB\xE5.lua", "\xC4\xE0\xED\xED\xFB\xE5.LUA", true},
      {"code page 1251 capitals are not folded", "\xE4\xE0\xED\xED\xFB\xE5.lua", "\xC4\xC0\xCD\xCD\xDB\xC5.lua", false},
      {"UTF-8 as stored", "Данные.lua", "Данные.LUA", true},
      {"UTF-8 capitals are not folded", "данные.lua", "ДАННЫЕ.lua", false},
      {"a UTF-8 lead byte is no code page 1251 capital", "\xD0\x94.txt", "\xF0\x94.txt", false},
      {"bytes 0x80-0xBF", ByteRun(0x80, 0xBF), ByteRun(0x80, 0xBF), true},
      {"bytes 0xC0-0xFF", ByteRun(0xC0, 0xFF), ByteRun(0xC0, 0xFF), true},
  };
  return cases;
}

}  // namespace

TEST(FileNames, ArchiveLayersFindTheSameNames) {
  CFileSystemEnv env;
  CArchiveFixture fixture;
  for (const ST_NAME_CASE& c : NameCases()) fixture.Add(c.m_sStored, "data");
  env.WriteArchive(0, fixture.Build());
  CFileSystem* fileSystem = env.Mount();
  fs::FileSystemArchive archive;
  for (const ST_NAME_CASE& c : NameCases()) {
    const std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile(c.m_sAsked));
    EXPECT_EQ(file != nullptr, c.m_bFound) << c.m_pWhat;
    std::string asked = c.m_sAsked;
    EXPECT_EQ(archive.Find(asked).m_nSize != 0, c.m_bFound) << c.m_pWhat;
    EXPECT_EQ(asked, NSFileSystem::LowerArchiveName(c.m_sAsked)) << c.m_pWhat;
    EXPECT_EQ(fs::ArchiveEntry(c.m_sAsked).m_sName.empty(), !c.m_bFound) << c.m_pWhat;
  }
}

TEST(FileNames, LooseFileIndexFindsTheSameNames) {
  CFileSystemEnv env;
  for (const ST_NAME_CASE& c : NameCases()) env.WriteFile("Resource/" + c.m_sStored, "data");
  CFileSystem* fileSystem = env.Mount("none");
  fs::FileSystemDisk disk;
  for (const ST_NAME_CASE& c : NameCases()) {
    std::string path;
    unsigned size = 0;
    disk.Resolve(c.m_sAsked, path, size);
    EXPECT_EQ(path, c.m_bFound ? env.Dir() + "Resource/" + c.m_sStored : "") << c.m_pWhat;
    const std::unique_ptr<NSFileSystem::CBaseFile> file(fileSystem->OpenFile(c.m_sAsked));
    EXPECT_EQ(file != nullptr, c.m_bFound) << c.m_pWhat;
  }
}

TEST(FileLayer, AbsolutePathIsReadWholeFromDisk) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Build());
  const std::string path = env.WriteFile("Saves/game1.sav", std::string("save\0data", 9));
  env.Mount();
  fs::FileSystemArchive archive;
  std::string name = path;
  EXPECT_EQ(archive.Find(name).m_nSize, 9u);
  const Entry entry(path);
  EXPECT_EQ(Contents(entry), std::string("save\0data", 9));
  EXPECT_EQ(entry.m_pData[9], '\0');
  EXPECT_EQ(GameExceptionText([&] { Entry missing(env.Dir() + "nothing.sav"); }),
            "Не найден файл - " + env.Dir() + "nothing.sav");
}

TEST(FileLayer, ReadsAndSkipsStayInsideTheEntry) {
  CFileSystemEnv env;
  std::string data;
  for (int v : {7, -2}) data.append(reinterpret_cast<const char*>(&v), 4);
  data += "xyz";
  env.WriteArchive(0, CArchiveFixture().Add("data.bin", data).Build());
  env.Mount();
  fs::FileSystemArchive archive;
  Entry entry("data.bin");
  std::int32_t a = 0, b = 0;
  char c = 0;
  entry >> a >> b >> c;
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 'x');
  char rest[2];
  entry.Read(rest, 2);  // exactly what is left
  EXPECT_EQ(entry.BytesLeft(), 0);
  const std::string outside = "BaseEntry - попытка чтения за пределами Entry";
  EXPECT_NE(GameExceptionText([&] { entry.Read(rest, 1); }).find(outside), std::string::npos);
  EXPECT_EQ(entry.BytesLeft(), 0);  // a refused read leaves the cursor

  entry.Skip(-11);
  EXPECT_EQ(entry.BytesLeft(), 11);
  EXPECT_NE(GameExceptionText([&] { entry.Skip(-1); }).find(outside), std::string::npos);
  EXPECT_NE(GameExceptionText([&] { entry.Skip(12); }).find(outside), std::string::npos);
  EXPECT_EQ(entry.BytesLeft(), 11);
  entry.Skip(11);
  EXPECT_EQ(entry.BytesLeft(), 0);

  Entry empty;
  const std::string noSource = "BaseEntry - не задан источник чтения";
  EXPECT_NE(GameExceptionText([&] { empty.Read(rest, 0); }).find(noSource), std::string::npos);
  EXPECT_NE(GameExceptionText([&] { empty.Skip(0); }).find(noSource), std::string::npos);
}

TEST(FileLayer, CopiesTheMountedDirectoryWithoutOpeningArchives) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a.lua", "a0").Add("b.lua", "b0").Build());
  env.WriteArchive(1, CArchiveFixture().Add("a.lua", "a1").Build());
  env.Mount();
  fs::FileSystemArchive archive;
  EXPECT_EQ(archive.GetScannedArchives(), 0);
  EXPECT_EQ(archive.GetDirectory().size(), 2u);
  EXPECT_EQ(Contents(Entry("a.lua")), "a1");
  EXPECT_EQ(Contents(Entry("b.lua")), "b0");
}

TEST(FileLayer, ScansTheArchivesItselfWhenNothingIsMounted) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture(200).Add("a.lua", "a0").Add("a.lua", "dup").Build());
  env.WriteArchive(1, CArchiveFixture().Add("b.lua", "b1").Build());
  fs::FileSystemArchive archive;
  EXPECT_EQ(archive.GetScannedArchives(), 2);
  EXPECT_EQ(Contents(Entry("b.lua")), "b1");
  const Entry a("a.lua");
  EXPECT_EQ(a.m_nSize, 2);  // the first of two equal names in archive 0 stays
}

TEST(FileLayer, OwnScanReportsMissingAndDamagedArchives) {
  {
    CFileSystemEnv env;
    EXPECT_EQ(GameExceptionText([] { fs::FileSystemArchive archive; }),
              "Не удается открыть файл - " + env.Dir() + "Resource0.pak\n---in file - 'FileSystemArchive'\n---line = 56");
  }
  {
    CFileSystemEnv env;
    env.WriteArchive(0, "GRIS");
    EXPECT_EQ(GameExceptionText([] { fs::FileSystemArchive archive; }),
              "Сигнатура архивного файла не совпадает с требуемой " + env.Dir() +
                  "Resource0.pak\n---in file - 'FileSystemArchive'\n---line = 70");
  }
  {
    CFileSystemEnv env;
    std::string bytes = CArchiveFixture().Add("a", "12").Build();
    CArchiveFixture::PutU32(bytes, CArchiveFixture::EntryField(0, 132), 1000);
    env.WriteArchive(0, bytes);
    const std::string text = GameExceptionText([] { fs::FileSystemArchive archive; });
    EXPECT_NE(text.find("данные записи 0 выходят за конец файла - " + env.Dir() + "Resource0.pak"), std::string::npos)
        << text;
  }
}

TEST(FileLayer, ArchiveThatShrankAfterMountingGivesAReadError) {
  CFileSystemEnv env;
  env.WriteArchive(0, CArchiveFixture().Add("a.lua", "0123456789").Build());
  env.Mount();
  fs::FileSystemArchive archive;
  const std::string bytes = ReadWholeFile(env.Dir() + "Resource0.pak");
  env.WriteArchive(0, bytes.substr(0, bytes.size() - 4));
  const std::string text = GameExceptionText([] { Entry entry("a.lua"); });
  EXPECT_NE(text.find("Ошибка чтения файла - a.lua"), std::string::npos) << text;
}

TEST(FileSystemDisk, IndexesBareNamesWithoutRegardToCase) {
  CFileSystemEnv env;
  env.WriteFile("Resource/b/Same.txt", "in b");
  env.WriteFile("Resource/a/same.TXT", "in a");  // folders in name order: a/ wins
  env.WriteFile("Resource/Top.dat", "top");
  env.WriteFile("Resource/Objects/House/house.msh", "h");
  env.WriteFile("Resource/Objects/House/roof.msh", "r");
  env.WriteFile("Resource/Objects/Tree/oak.msh", "t");
  env.WriteFile("Resource/Objects/Tree/oak.txt", "not a mesh");
  env.WriteFile("Resource/Other/Tree/pine.msh", "not under Objects/");
  env.Mount("none");
  fs::FileSystemDisk disk;
  EXPECT_EQ(fs::FileSystemDisk::Instance(), &disk);

  std::string path;
  unsigned size = 0;
  disk.Resolve("SAME.txt", path, size);
  EXPECT_EQ(path, env.Dir() + "Resource/a/same.TXT");
  EXPECT_EQ(size, 4u);
  disk.Resolve("absent.txt", path, size);
  EXPECT_EQ(path, "");
  EXPECT_EQ(size, 0u);
  disk.Resolve(env.Dir() + "Resource/Top.dat", path, size);
  EXPECT_EQ(size, 3u);

  EXPECT_EQ(disk.GetDirName("oak.msh"), "Tree/");
  EXPECT_EQ(disk.ListFiles(".msh", "House/"), (std::vector<std::string>{"house.msh", "roof.msh"}));
  const auto objects = disk.ListObjects(".msh");
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects.at("House/"), (std::vector<std::string>{"house.msh", "roof.msh"}));
  EXPECT_EQ(objects.at("Tree/"), (std::vector<std::string>{"oak.msh"}));

  const fs::DiskEntry entry("top.DAT");
  char* data = entry.Read();
  EXPECT_STREQ(data, "top");
  delete[] data;
  EXPECT_NE(GameExceptionText([] { fs::DiskEntry("absent").Read(); }).find("Попытка прочитать несуществующий файл"),
            std::string::npos);
}

TEST(FileSystemDisk, AnOlderIndexLeavesTheNewerOneInPlace) {
  CFileSystemEnv env;
  env.WriteFile("Resource/x.txt", "x");
  env.Mount("none");
  auto older = std::make_unique<fs::FileSystemDisk>();
  fs::FileSystemDisk newer;
  older.reset();
  EXPECT_EQ(CSingleton<CFileSystem>::m_instance->GetLooseFileIndex(), &newer);
}

TEST(FileSystemDisk, HashAndMissingFolder) {
  EXPECT_EQ(fs::FileSystemDisk::HashKey(""), 0xDEADBEEFu);
  EXPECT_EQ(fs::FileSystemDisk::HashKey("A"), 0xDEADBEEFu + 'a');
  // 17 characters: step 2, positions 0, 2, ..., 14.
  const std::string key = "ABCDEFGHIJKLMNOPQ";
  std::uint32_t expected = 0xDEADBEEFu;
  for (std::size_t i = 0; i <= 14; i += 2) expected += static_cast<unsigned char>(key[i] + 32);
  EXPECT_EQ(fs::FileSystemDisk::HashKey(key), expected);

  CFileSystemEnv env;  // no Resource/ folder
  EXPECT_EQ(GameExceptionText([] { fs::FileSystemDisk disk; }), "Ошибка при чтении каталога с ресурсными файлами");
  EXPECT_EQ(fs::FileSystemDisk::Instance(), nullptr);
}

TEST(FileLayerUtils, MemCopyAndIntToString) {
  alignas(8) unsigned char source[64];
  for (int i = 0; i < 64; ++i) source[i] = static_cast<unsigned char>(i * 7 + 1);
  for (std::size_t from = 0; from < 4; ++from) {
    for (std::size_t to = 0; to < 4; ++to) {
      for (std::size_t count : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 31u, 40u}) {
        alignas(8) unsigned char destination[64] = {};
        EXPECT_EQ(MemCopy(destination + to, source + from, count), destination + to);
        EXPECT_EQ(std::memcmp(destination + to, source + from, count), 0) << from << " " << to << " " << count;
        EXPECT_EQ(destination[to + count], 0);
      }
    }
  }
  EXPECT_EQ(IntToString(0), "0");
  EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToString(42), "42");
}
