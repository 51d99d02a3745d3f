// corvanex-pak as a program: packs, lists and extracts, against archives written byte by
// byte here; and the Resource0.pak the build makes from content/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ArchiveFormat.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace stdfs = std::filesystem;

// Runs the packer as a separate process and checks only what a user could see: exit code, both
// output streams and the files left on disk. Most tests build archive bytes with CArchiveFixture
// or a folder with WriteTree, hand the paths to RunPak, and compare the returned PakResult and the
// disk with expected values. Each test works in a TempDir of its own, where the captured output
// also lands, so folders to pack or extract into sit in subfolders. Exit code 0 stands for
// success, 1 for refused input and 2 for a wrong command line. The last test instead reads the
// archive that the build has already made, so the build must have run first.
struct PakResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the tool with the arguments (each quoted) and collects its output.
PakResult RunPak(const TempDir& scratch, const std::vector<std::string>& args) {
  // The binary directory is a string literal from the build, joined to its neighbours at compile
  // time, so it has to be a macro and not a variable.
  std::string command = "'" CORVANEX_BINARY_DIR "/corvanex-pak'";
  // Single quotes make the shell pass spaces, backslashes and empty arguments through unchanged.
  // An argument must not hold a single quote itself, as that would end the quoting.
  for (const std::string& arg : args) command += " '" + arg + "'";
  // Both capture files lie directly in the scratch folder and are overwritten by the next run. A
  // test that packed the scratch folder itself would pack them too, so trees get a subfolder.
  const stdfs::path out = scratch.Path() / "stdout.txt";
  const stdfs::path err = scratch.Path() / "stderr.txt";
  command += " >'" + out.string() + "' 2>'" + err.string() + "'";
  PakResult result;
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it has to be decoded. A process that
  // did not exit normally gives -1, which matches none of the codes the tests expect.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The output is read into the result straight away, so an earlier PakResult stays valid after
  // later runs replace the files.
  result.out = ReadWholeFile(out);
  result.err = ReadWholeFile(err);
  return result;
}

// Writes each file below root, making the folders on the way, root included. The keys are paths
// relative to root with '/' separators, and the contents are written as given, so an empty string
// makes an empty file.
void WriteTree(const stdfs::path& root, const std::map<std::string, std::string>& files) {
  for (const auto& [relative, data] : files) {
    stdfs::create_directories((root / relative).parent_path());
    CArchiveFixture::Write(root / relative, data);
  }
}

// Counts newline characters, so a last line without one is not counted. A result of 1 for an error
// output therefore means that one complete line was ended.
std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// These 46 bytes go past the sixteen that are scrambled, so a comparison covers both the scrambled
// start and the rest of the data. The list test expects the number 46 literally, so changing the
// text means changing that too.
const std::string kLong = "a file longer than the sixteen scrambled bytes";

}  // namespace

// Reads archives that come from the fixture and not from the tool's own pack command, so a mistake
// shared by packing and unpacking cannot cancel itself out.
TEST(PakTool, ListsAndExtractsArchivesItDidNotWrite) {
  const std::string otherKey = "another-key-0123";
  NSFileSystem::ArchiveKey key{};
  // The fixture takes the converted key while the tool gets the text through --key, so both sides
  // must derive the same key from the same 16 characters.
  ASSERT_TRUE(NSFileSystem::MakeArchiveKey(otherKey, key));
  struct Case {
    const char* what;
    CArchiveFixture archive;
    std::vector<std::string> keyArgs;
  };
  // The first two cases pass no --key: version 1 is stored plain, and version 200 is scrambled
  // with the key both sides use by default. Only the third has to name its key.
  const Case cases[] = {
      {"plain", CArchiveFixture(1), {}},
      {"scrambled", CArchiveFixture(200), {}},
      {"scrambled with another key", CArchiveFixture(200, key), {"--key", otherKey}},
  };
  // Takes a copy because the cases are const and Add extends the archive in place.
  for (Case c : cases) {
    TempDir scratch;
    // The names are deliberately not in sorted order, so the listing shows whether archive order
    // is kept. The explicit length 3 is needed because the binary data starts with a zero byte,
    // which would otherwise end the string at once.
    c.archive.Add("scripts/config.lua", kLong).Add("a.txt", "x").Add("empty.dat", "").Add("deep/er/b.bin", std::string("\0\1\2", 3));
    const stdfs::path pak = scratch.Path() / "fixture.pak";
    CArchiveFixture::Write(pak, c.archive.Build());

    std::vector<std::string> args = {"list", pak.string()};
    args.insert(args.end(), c.keyArgs.begin(), c.keyArgs.end());
    const PakResult list = RunPak(scratch, args);
    EXPECT_EQ(list.exitCode, 0) << c.what << ": " << list.err;
    // One line per entry, made of the size, a tab and the name, in the order of the archive. The
    // empty entry is listed with size 0.
    EXPECT_EQ(list.out, "46\tscripts/config.lua\n1\ta.txt\n0\tempty.dat\n3\tdeep/er/b.bin\n") << c.what;

    const stdfs::path target = scratch.Path() / "out";
    // Assigning a new list drops the arguments of the list command, so the key arguments have to
    // be appended again.
    args = {"extract", pak.string(), target.string()};
    args.insert(args.end(), c.keyArgs.begin(), c.keyArgs.end());
    const PakResult extract = RunPak(scratch, args);
    EXPECT_EQ(extract.exitCode, 0) << c.what << ": " << extract.err;
    EXPECT_EQ(ReadWholeFile(target / "scripts/config.lua"), kLong) << c.what;
    EXPECT_EQ(ReadWholeFile(target / "a.txt"), "x") << c.what;
    // An entry without data must still produce a file, so this looks for the file itself and not
    // at its contents.
    EXPECT_TRUE(stdfs::is_regular_file(target / "empty.dat")) << c.what;
    EXPECT_EQ(ReadWholeFile(target / "deep/er/b.bin"), std::string("\0\1\2", 3)) << c.what;
  }
}

// Compares the packed file byte for byte with one from the fixture, which pins down the entry
// order, the stored names and the layout, not just that the tool can read its own output.
TEST(PakTool, PackMatchesAnArchiveBuiltByHand) {
  TempDir scratch;
  const stdfs::path tree = scratch.Path() / "tree";
  // Mixed case, nested folders and an empty file in one tree: "Scripts/Config.lua" must be stored
  // as "scripts/config.lua", and "a/b/c" must keep its entry although it holds nothing.
  WriteTree(tree, {{"Scripts/Config.lua", kLong}, {"b.txt", "bee"}, {"a/Z.dat", "zed"}, {"a/b/c", ""}});
  // Sorted by stored name, lower-cased, '/' separators.
  for (const int version : {1, 200, 7}) {
    // The fixture writes entries in the order they are added, so the Add calls must follow the
    // sorted order the tool is expected to use.
    CArchiveFixture expected(version);
    expected.Add("a/b/c", "").Add("a/z.dat", "zed").Add("b.txt", "bee").Add("scripts/config.lua", kLong);
    // The version is part of the file name so that v1.pak survives the loop; the repeat check
    // below reads it.
    const stdfs::path pak = scratch.Path() / ("v" + std::to_string(version) + ".pak");
    const PakResult pack = RunPak(scratch, {"pack", tree.string(), pak.string(), "--version", std::to_string(version)});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_EQ(ReadWholeFile(pak), expected.Build()) << "version " << version;
  }
  // Same tree, newer timestamps: the same bytes again.
  const stdfs::path again = scratch.Path() / "again.pak";
  // Changes only the modification time. If the tool stored times or ordered entries by them, the
  // two archives would differ.
  stdfs::last_write_time(tree / "b.txt", stdfs::file_time_type::clock::now());
  // No --version is given here, so matching v1.pak also shows that version 1 is the default.
  ASSERT_EQ(RunPak(scratch, {"pack", tree.string(), again.string()}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(again), ReadWholeFile(scratch.Path() / "v1.pak"));
}

// Each refusal must exit with 1, explain itself in one line and leave neither the archive nor its
// temporary file behind.
TEST(PakTool, PackRefusesWhatTheArchiveCannotHold) {
  TempDir scratch;
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* expected;
  };
  // The name field is 128 bytes including the terminating zero, so a 128-byte name is one too
  // long. Control characters must appear in the message as text such as \x0a; a raw newline would
  // split the message and break the one-line check. The quoted names are the lower-cased stored
  // ones, hence "[2j" for "[2J".
  const Case cases[] = {
      {"names that differ in case only", {{"Data/A.txt", "1"}, {"data/a.txt", "2"}}, "stored name 'data/a.txt' also used by"},
      {"name of 128 bytes", {{std::string(128, 'n'), "1"}}, "name must be 1 to 127 bytes long"},
      {"name with a newline", {{"a\nb.txt", "1"}}, "stored name 'a\\x0ab.txt' holds a control character"},
      {"name with an escape", {{"dir\x1b[2J/b.txt", "1"}}, "stored name 'dir\\x1b[2j/b.txt' holds a control"},
      {"name with a delete", {{"c\x7f.txt", "1"}}, "holds a control character"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Every case gets a fresh folder, since files left by an earlier case would be packed along
    // with its own.
    const stdfs::path tree = scratch.Path() / ("tree" + std::to_string(index++));
    // The first case needs a file system that tells upper and lower case apart; otherwise both
    // names would be one file and nothing would clash.
    WriteTree(tree, c.files);
    const stdfs::path pak = scratch.Path() / "out.pak";
    const PakResult result = RunPak(scratch, {"pack", tree.string(), pak.string()});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(LineCount(result.err), 1u) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.expected), std::string::npos) << c.what << ": " << result.err;
    // The output path is shared by all cases, so an archive wrongly left by one case would also
    // fail the ones after it.
    EXPECT_FALSE(stdfs::exists(pak)) << c.what;
    // The tool writes beside the target under the extra suffix ".tmp", and a refusal must not
    // leave that behind either.
    EXPECT_FALSE(stdfs::exists(pak.string() + ".tmp")) << c.what;
  }
  // 127 bytes is the longest name that fits.
  const stdfs::path tree = scratch.Path() / "longest";
  // With its terminating zero this name fills the 128-byte field exactly.
  WriteTree(tree, {{std::string(127, 'n'), "1"}});
  EXPECT_EQ(RunPak(scratch, {"pack", tree.string(), (scratch.Path() / "ok.pak").string()}).exitCode, 0);
}

// Only what the folder itself holds is packed: a link in it, to a file or a folder inside
// or outside, is refused; a link in place of the archive is replaced, not written through.
TEST(PakTool, PackRefusesLinksAndNeverWritesThroughOne) {
  TempDir scratch;
  const stdfs::path outside = scratch.Path() / "outside";
  WriteTree(outside, {{"secret.txt", "secret"}});
  // A relative link target is resolved from the folder holding the link, so "a.txt" means the file
  // in the same tree, while the other two are paths leading out of it.
  const struct {
    const char* what;
    const char* link;
    stdfs::path target;
  } cases[] = {
      {"a link to a file outside", "secret.txt", outside / "secret.txt"},
      {"a link to a folder outside", "sub/out", outside},
      {"a link to a file inside", "again.txt", "a.txt"},
  };
  int index = 0;
  for (const auto& c : cases) {
    const stdfs::path tree = scratch.Path() / ("tree" + std::to_string(index++));
    // "sub/b.txt" also creates the folder "sub", which must exist before the link "sub/out" can be
    // placed in it.
    WriteTree(tree, {{"a.txt", "a"}, {"sub/b.txt", "b"}});
    stdfs::create_symlink(c.target, tree / c.link);
    const stdfs::path pak = scratch.Path() / "out.pak";
    const PakResult result = RunPak(scratch, {"pack", tree.string(), pak.string()});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_NE(result.err.find("is a link"), std::string::npos) << c.what << ": " << result.err;
    EXPECT_FALSE(stdfs::exists(pak)) << c.what;
  }
  const stdfs::path tree = scratch.Path() / "plain";
  WriteTree(tree, {{"a.txt", "a"}});
  // Both the archive name and its temporary name are occupied by links to the same outside file,
  // so writing through either one would change that file.
  stdfs::create_symlink(outside / "secret.txt", scratch.Path() / "linked.pak");
  stdfs::create_symlink(outside / "secret.txt", scratch.Path() / "linked.pak.tmp");
  ASSERT_EQ(RunPak(scratch, {"pack", tree.string(), (scratch.Path() / "linked.pak").string()}).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(outside / "secret.txt"), "secret");
  // symlink_status describes the link itself, while the plain path overload would follow it and
  // report a regular file even if the link were still in place.
  EXPECT_TRUE(stdfs::is_regular_file(stdfs::symlink_status(scratch.Path() / "linked.pak")));
  // Uses symlink_status again so that a leftover link counts as existing whatever it points to.
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(scratch.Path() / "linked.pak.tmp")));
}

// Every damaged archive is one change away from a good one, so each case reaches the check it is
// meant for. The header is 12 bytes and each entry record 136: the name at 0, the data offset at
// 128 and the size at 132.
TEST(PakTool, MalformedArchivesGiveOneLineAndAFailure) {
  const std::string good = CArchiveFixture().Add("first", "12345678").Add("second", "abc").Build();
  // Works on a copy, so the good bytes stay intact for the next case.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    CArchiveFixture::PutU32(bytes, at, value);
    return bytes;
  };
  std::string unterminated = good;
  // Fills the whole first name field with non-zero bytes. Old and new text are both 128 bytes
  // long, so nothing behind the field moves.
  unterminated.replace(CArchiveFixture::EntryField(0, 0), 128, std::string(128, 'x'));
  struct Case {
    const char* what;
    std::string bytes;
    const char* expected;
  };
  // The cut header keeps its signature and lacks one byte of 12, so it must fail on length, not on
  // the signature. The huge count is 268,435,456 entries, whose records alone would take
  // 36,507,222,016 bytes, a product that no longer fits in 32 bits. For the last case the good
  // file is 12 + 2 * 136 + 11 = 295 bytes; the second entry starts at 292, and size 4 instead of 3
  // ends it at 296, one byte too far.
  const Case cases[] = {
      {"empty", "", "not a GRES archive (bad signature)"},
      {"wrong magic", "ZIP!" + good.substr(4), "not a GRES archive (bad signature)"},
      {"header cut", good.substr(0, 11), "truncated header"},
      {"huge count", patched(8, 0x10000000u), "entry count runs past the end of the file"},
      {"name without zero", unterminated, "entry name without terminating zero (entry 0)"},
      {"data past end", patched(CArchiveFixture::EntryField(1, 132), 4), "entry data runs past the end of the file (entry 1)"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const stdfs::path pak = scratch.Path() / "bad.pak";
    CArchiveFixture::Write(pak, c.bytes);
    // Both commands must give the same message, and only extract takes a target folder.
    for (const std::string command : {"list", "extract"}) {
      std::vector<std::string> args = {command, pak.string()};
      if (command == "extract") args.push_back((scratch.Path() / "out").string());
      const PakResult result = RunPak(scratch, args);
      EXPECT_EQ(result.exitCode, 1) << c.what;
      // Nothing may be printed before the archive is checked, or a listing would start with
      // entries from a file that is then refused.
      EXPECT_EQ(result.out, "") << c.what;
      // Compares the whole error output, so an additional line or a missing path fails as well.
      EXPECT_EQ(result.err, "corvanex-pak: " + pak.string() + ": " + c.expected + "\n") << c.what;
      EXPECT_FALSE(stdfs::exists(scratch.Path() / "out")) << c.what;
    }
  }
  TempDir scratch;
  const PakResult missing = RunPak(scratch, {"list", (scratch.Path() / "none.pak").string()});
  EXPECT_EQ(missing.exitCode, 1);
  // Here only the number of lines is checked, not the wording.
  EXPECT_EQ(LineCount(missing.err), 1u);
}

TEST(PakTool, ExtractRefusesNamesThatLeaveTheFolder) {
  // The first three names would end up outside the target folder: "a/../../b" climbs one level
  // further than it descends. "a//b", "./a" and the empty name do not climb out, yet they must be
  // refused as well.
  for (const std::string name : {"../escape.txt", "/tmp/absolute.txt", "a/../../b", "a//b", "./a", ""}) {
    TempDir scratch;
    const stdfs::path pak = scratch.Path() / "evil.pak";
    // The acceptable entry comes first on purpose. If names were checked one at a time while
    // extracting, "fine.txt" would already be on disk when entry 1, counted from zero, is refused.
    CArchiveFixture::Write(pak, CArchiveFixture().Add("fine.txt", "ok").Add(name, "bad").Build());
    // The extra level "deep" keeps a wrongly extracted "../escape.txt" inside the scratch folder,
    // where it can be looked for.
    const stdfs::path target = scratch.Path() / "deep" / "out";
    const PakResult result = RunPak(scratch, {"extract", pak.string(), target.string()});
    EXPECT_EQ(result.exitCode, 1) << name;
    EXPECT_NE(result.err.find("entry 1 has an unsafe name"), std::string::npos) << name << ": " << result.err;
    EXPECT_FALSE(stdfs::exists(target)) << name;  // nothing is written
    EXPECT_FALSE(stdfs::exists(scratch.Path() / "deep" / "escape.txt")) << name;
  }
}

TEST(PakTool, ExtractNeverWritesThroughALink) {
  // Links planted in the target folder before extracting, each pointing outside it.
  struct Case {
    const char* what;
    const char* entry;
    const char* linkAt;       // in the target folder
    const char* linkTo;       // in the outside folder; empty: the outside folder itself
    const char* madeOutside;  // a file the extraction must not make outside, if any
  };
  // The first case has no madeOutside because its victim exists beforehand, so only its contents
  // can tell. A dangling link seems absent to a test that follows links, yet opening it for
  // writing would create "made.txt" outside. In the last two cases the link is a folder on the
  // entry's path, not the file itself.
  const Case cases[] = {
      {"link to a file", "a.txt", "a.txt", "victim.txt", nullptr},
      {"dangling link", "new.txt", "new.txt", "made.txt", "made.txt"},
      {"link to a folder on the way", "sub/b.txt", "sub", "", "b.txt"},
      {"link to a folder deeper down", "deep/sub/c.txt", "deep/sub", "", "c.txt"},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const stdfs::path target = scratch.Path() / "out";
    const stdfs::path outside = scratch.Path() / "outside";
    stdfs::create_directories(target);
    stdfs::create_directories(outside);
    CArchiveFixture::Write(outside / "victim.txt", "victim");
    // Creates the real folders above the link, so in the last case "deep" is a normal folder and
    // only "deep/sub" is a link.
    stdfs::create_directories((target / c.linkAt).parent_path());
    // An empty linkTo means the link leads to the outside folder itself.
    if (std::string(c.linkTo).empty()) {
      stdfs::create_directory_symlink(outside, target / c.linkAt);
    } else {
      stdfs::create_symlink(outside / c.linkTo, target / c.linkAt);
    }
    const stdfs::path pak = scratch.Path() / "a.pak";
    CArchiveFixture::Write(pak, CArchiveFixture().Add(c.entry, "from the archive").Build());

    const PakResult result = RunPak(scratch, {"extract", pak.string(), target.string()});
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(LineCount(result.err), 1u) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find("is a symbolic link"), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(ReadWholeFile(outside / "victim.txt"), "victim") << c.what;
    if (c.madeOutside != nullptr) {
      EXPECT_FALSE(stdfs::exists(outside / c.madeOutside)) << c.what;
    }
  }

  // A hard link in the target folder is replaced, not written through.
  TempDir scratch;
  const stdfs::path target = scratch.Path() / "out";
  stdfs::create_directories(target);
  CArchiveFixture::Write(scratch.Path() / "kept.txt", "kept");
  // A hard link is a second name for the same file, so writing into "h.txt" in place would change
  // "kept.txt" too. Both checks at the end hold only if "h.txt" becomes a new file, and unlike a
  // symbolic link this is no error.
  stdfs::create_hard_link(scratch.Path() / "kept.txt", target / "h.txt");
  const stdfs::path pak = scratch.Path() / "h.pak";
  CArchiveFixture::Write(pak, CArchiveFixture().Add("h.txt", "new").Build());
  const PakResult result = RunPak(scratch, {"extract", pak.string(), target.string()});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadWholeFile(target / "h.txt"), "new");
  EXPECT_EQ(ReadWholeFile(scratch.Path() / "kept.txt"), "kept");
}

TEST(PakTool, ExtractRefusesOverlappingAndOversizedEntries) {
  // Three entries whose data lie back to back: "a" covers bytes 420 to 427, "b" 428 to 435, and
  // the empty "c" starts at 436, which is also the file's length.
  const std::string good = CArchiveFixture().Add("a", "12345678").Add("b", "abcdefgh").Add("c", "").Build();
  // Where the data begins: the header plus three entry records, 12 + 3 * 136 = 420.
  const std::uint32_t data = 12 + 3 * 136;
  // Takes pairs of byte position and new value, since some cases have to change several fields at
  // once.
  auto patched = [&](std::vector<std::pair<std::size_t, std::uint32_t>> fields) {
    std::string bytes = good;
    for (const auto& [at, value] : fields) CArchiveFixture::PutU32(bytes, at, value);
    return bytes;
  };
  // A small archive whose entries all name the same large run of bytes.
  CArchiveFixture bomb;
  // Only the first entry brings data. The other 63 are added empty and then pointed at the same
  // 4096 bytes.
  bomb.Add("big0", std::string(4096, 'b'));
  for (int i = 1; i < 64; ++i) bomb.Add("big" + std::to_string(i), "");
  std::string bombBytes = bomb.Build();
  for (std::size_t i = 1; i < 64; ++i) {
    // 12 + 64 * 136 = 8716 is where the data of the first entry starts. The file is 12,812 bytes
    // long but claims 64 * 4096 = 262,144 bytes of contents.
    CArchiveFixture::PutU32(bombBytes, CArchiveFixture::EntryField(i, 128), 12 + 64 * 136);
    CArchiveFixture::PutU32(bombBytes, CArchiveFixture::EntryField(i, 132), 4096);
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> extra;
    const char* expected;  // empty: extracted
  };
  // With "a" at 420 to 427, moving "b" to 424 shares four bytes. In the nested case "a" grows to
  // 16 bytes, up to the end of the file, and "b" becomes the two bytes at 429. An empty entry
  // shares no bytes and may lie anywhere within the file, but an offset beyond the end is refused
  // even for size 0. Size 9 for "b" ends at 437, one past the end. The limit counts 8 + 8 + 0 = 16
  // bytes and is inclusive, so 16 passes and 15 does not.
  const Case cases[] = {
      {"adjacent entries and an empty one", good, {}, ""},
      {"partial overlap", patched({{CArchiveFixture::EntryField(1, 128), data + 4}}), {}, "entries 0 and 1 overlap"},
      {"the same bytes twice", patched({{CArchiveFixture::EntryField(1, 128), data}}), {}, "entries 0 and 1 overlap"},
      {"one inside another",
       patched({{CArchiveFixture::EntryField(0, 132), 16}, {CArchiveFixture::EntryField(1, 128), data + 9},
                {CArchiveFixture::EntryField(1, 132), 2}}),
       {},
       "entries 0 and 1 overlap"},
      {"an empty entry inside another", patched({{CArchiveFixture::EntryField(2, 128), data + 3}}), {}, ""},
      {"many entries over the same bytes", bombBytes, {}, "entries 0 and 1 overlap"},
      {"an entry past the end", patched({{CArchiveFixture::EntryField(1, 132), 9}}), {},
       "entry data runs past the end of the file (entry 1)"},
      {"an offset past the end", patched({{CArchiveFixture::EntryField(2, 128), 0xFFFFFFFFu}}), {},
       "entry data runs past the end of the file (entry 2)"},
      {"more than --max-bytes", good, {"--max-bytes", "15"},
       "entries hold 16 bytes, more than the limit of 15 (--max-bytes)"},
      {"exactly --max-bytes", good, {"--max-bytes", "16"}, ""},
  };
  for (const Case& c : cases) {
    TempDir scratch;
    const stdfs::path pak = scratch.Path() / "in.pak";
    CArchiveFixture::Write(pak, c.bytes);
    const stdfs::path target = scratch.Path() / "out";
    std::vector<std::string> args = {"extract", pak.string(), target.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const PakResult result = RunPak(scratch, args);
    // An empty expectation marks a case that must succeed.
    if (std::string(c.expected).empty()) {
      EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.err;
      // "b" is left unchanged in all the cases that succeed, so its contents serve as the common
      // check.
      EXPECT_EQ(ReadWholeFile(target / "b"), "abcdefgh") << c.what;
      continue;
    }
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(result.err, "corvanex-pak: " + pak.string() + ": " + c.expected + "\n") << c.what;
    EXPECT_FALSE(stdfs::exists(target)) << c.what;  // refused before anything is written
  }
}

// Wrong arguments must give exit code 2 and the usage text, which tells them apart from the code 1
// of a bad or missing archive.
TEST(PakTool, CommandLineErrors) {
  TempDir scratch;
  // None of these files is created, and a missing archive would give 1, so the arguments must be
  // checked before any file is opened. --version belongs to pack and --max-bytes to extract, so
  // list refuses both. Numbers must be digits to the end: "2x", "12k" and "-1" are errors.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"unpack", "a.pak"},
      {"list"},
      {"list", "a.pak", "--key", "short"},
      {"list", "a.pak", "--key"},
      {"list", "a.pak", "--version", "200"},
      {"pack", "dir", "out.pak", "--version", "2x"},
      {"pack", "dir", "out.pak", "--level", "9"},
      {"extract", "a.pak", "out", "--max-bytes", "-1"},
      {"extract", "a.pak", "out", "--max-bytes", "12k"},
      {"list", "a.pak", "--max-bytes", "100"},
  };
  for (const auto& line : lines) {
    const PakResult result = RunPak(scratch, line);
    // The first line has no arguments at all, so line[0] must not be read for it.
    EXPECT_EQ(result.exitCode, 2) << (line.empty() ? "" : line[0]);
    EXPECT_NE(result.err.find("usage: corvanex-pak"), std::string::npos);
  }
}

// The build packs content/ into Resource0.pak beside the game.
TEST(ContentArchive, HoldsEveryContentFileUnderItsStoredName) {
  const stdfs::path pak = stdfs::path(CORVANEX_BINARY_DIR) / "Resource0.pak";
  ASSERT_TRUE(stdfs::is_regular_file(pak));
  TempDir scratch;
  const PakResult list = RunPak(scratch, {"list", pak.string()});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const stdfs::path out = scratch.Path() / "out";
  ASSERT_EQ(RunPak(scratch, {"extract", pak.string(), out.string()}).exitCode, 0);

  const stdfs::path content = stdfs::path(CORVANEX_SOURCE_DIR) / "content";
  std::size_t files = 0;
  // Folders are skipped because the archive has entries for files only.
  for (const auto& entry : stdfs::recursive_directory_iterator(content)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().lexically_relative(content).generic_string();
    // Repeats the tool's naming rule: ASCII capitals move up by 32, so 'A' (65) becomes 'a' (97),
    // and every other byte stays as it is.
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    EXPECT_EQ(ReadWholeFile(out / name), ReadWholeFile(entry.path())) << name;
    ++files;
  }
  // Besides content/, the start-up videos that corvanex-videogen generates, the demo font
  // and colour swatches that corvanex-font makes and the demo models of corvanex-model.
  std::vector<std::string> generated = {"studiologo.bik", "logo.bik", "intro.bik", "productlogo.bik",
                                        "fcenturygothic.dds", "fcenturygothic.dat", "colorwhiteblue.tga",
                                        "coloryellow.tga",
                                        "tree.gdl", "house.gdl", "town.gdl", "banner.gdl", "planeident.gdl", "body.gdl", "spring.gdl"};
  for (const char* figure : {"herowarrior", "heromage", "herovalkyrie", "creaturewolf", "warriorappearance",
                             "townsmith", "towndog", "towngate", "creaturearcher", "battlewarrior", "battlemage", "battlevalkyrie",
                             "battlewolf", "battlearcher", "standardhero", "standardwolves", "npccaptain"}) {
    // Only the model file carries the digit, so "heromage" gives "heromage0.skm", "heromage.ska",
    // "heromage.trk" and "heromage.clips".
    for (const char* suffix : {"0.skm", ".ska", ".trk", ".clips"}) generated.push_back(std::string(figure) + suffix);
  }
  // The standing clips under names of their own: the tracks of the walk copied (the build).
  for (const char* stand : {"creaturewolfstand", "heromagestand"}) {
    // No "0.skm" here, since these names have clips but no model of their own.
    for (const char* suffix : {".ska", ".trk", ".clips"}) generated.push_back(std::string(stand) + suffix);
  }
  for (const char* colour : {"skin", "steel", "red", "blue", "leather", "gold", "white", "wood", "leaf", "roof",
                             "stone", "fur", "dark", "purple"}) {
    generated.push_back(std::string("mdl") + colour + ".tga");
  }
  for (const char* picture : {"guibutton.tga", "guibuttonhover.tga", "guibuttondisabled.tga", "guiround.tga",
                              "guiroundcontour.tga", "guigem.tga", "guigemglow.tga", "guiwindow.tga",
                              "guitooltip.tga", "guislot.tga", "guiselect.tga", "guiitemplace.tga",
                              "guiitemsword.tga", "guiitemshield.tga", "guiitemring.tga", "guiunitback.tga",
                              "ground01.dds", "guimask.bmp",
                              // the world map's loading bars, heads-up icons, compass, dialog picture and
                              // the NPCs' sign
                              "loadwarriorbgnd.tga", "loadwarrioralpha.tga", "loadwarriorbar.tga",
                              "loadmagebgnd.tga", "loadmagealpha.tga", "loadmagebar.tga", "loadvalkyrbgnd.tga",
                              "loadvalkyralpha.tga", "loadvalkyrbar.tga", "hudspellbook.tga", "hudmap.tga",
                              "hudarmy.tga", "hudinventory.tga", "hudnotes.tga", "compassdial.tga",
                              "compassneedle.tga", "bgnddialog.tga", "!npc.dds"})
    generated.push_back(picture);
  for (const char* sound : {"musicmenu", "musicworld", "musicbattle", "ambientwind", "ambientwater", "birdchirp",
                            "step_land1", "step_land2", "step_land3", "step_land4", "water_step1_1",
                            "water_step1_2", "water_step1_3", "water_step1_4", "water_step2_1", "water_step2_2",
                            "water_step2_3", "water_step2_4", "swing1", "swing2", "blowmetal1", "blowmetal2",
                            "blowflesh1", "blowflesh2", "press1", "buttonclick", "buttonhover", "begining",
                            "get_level2_01", "teleport_in", "resurrection", "firestrike"})
    generated.push_back(std::string(sound) + ".wav");
  // The demo continent's terrain data, ground pictures and sound zones (corvanex-terrain) and
  // its horizon files (corvanex-horizon).
  for (const char* suffix : {"_heightmap.nmph", "_mesh.gdl", "reflection_mesh.gdl", "_quadtree.dat",
                             "reflection_quadtree.dat", "_quadtree.dat.arr", "_tesselationradiuses.dat",
                             "_tesselationkoeff.dat", "_tesselationfacesbyboxes.dat", "_tesselationlevels.dat",
                             "_tesselationneighboursmap.dat", "grass.dds", "rock.dds", "sand.dds", "clouds.dds",
                             "mask.tga", "zones.bmp", "_horizone.dat", "reflection_horizone.dat"})
    generated.push_back(std::string("continent1") + suffix);
  // The world editor's name of the continent's effect (tools/terrain/EditTerrain.cmake).
  generated.push_back("continent1edit.fx");
  // The world map's animated water model (corvanex-watergen).
  generated.push_back("water.gdl");
  // The grass tufts of both layers and their colours (corvanex-modelgen, corvanex-font).
  for (const char* tuft : {"grass1tuft", "grass2tuft"}) {
    for (const char* suffix : {"0.gdl", "1.gdl", "2.gdl", ".dds"}) generated.push_back(std::string(tuft) + suffix);
  }
  // The sky's dome and cloud layer and its pictures (corvanex-modelgen, corvanex-skytextures).
  for (const char* sky : {"sky.gdl", "clouds.gdl", "skydawn.tga", "skyday.tga", "skydusk.tga", "skynight.tga",
                          "cloudsdawn.tga", "cloudsday.tga", "cloudsdusk.tga", "cloudsnight.tga", "sunglow.tga",
                          "sunglowlow.tga", "sunrays.tga", "sunrayslow.tga", "flare1.tga", "flare2.tga", "flare3.tga"})
    generated.push_back(sky);
  // The butterflies' flapping models (corvanex-modelgen, corvanex-model).
  for (const char* butterfly : {"butterfly1.gdl", "butterfly2.gdl"}) generated.push_back(butterfly);
  // The world map's border rings, castle and cart (corvanex-modelgen, corvanex-model).
  for (const char* piece : {"continent1borders.gdl", "castle.gdl", "castlegate.gdl", "cart.gdl"}) generated.push_back(piece);
  // The town's gizmo, outline and collision models (corvanex-modelgen, corvanex-model).
  for (const char* piece : {"housegizmo.gdl", "housecontour.gdl", "towncontour.gdl", "towncontourcollision.gdl"})
    generated.push_back(piece);
  // The demo continent's grass data (corvanex-vegetation grass).
  for (const char* grass : {"maskcontinent1grasspresence.bmp", "continent1grasscolor.bmp", "continent1grassmap.dat",
                            "nodegrass1nodes.dat", "nodegrass2nodes.dat", "nodegrass1.dds", "nodegrass2.dds"})
    generated.push_back(grass);
  // Numbers are padded to two digits, from "maskgrasscross02_01.bmp" to "maskgrasscross16_01.bmp",
  // which makes 15 files.
  for (int pattern = 2; pattern <= 16; ++pattern)
    generated.push_back("maskgrasscross" + std::string(pattern < 10 ? "0" : "") + std::to_string(pattern) + "_01.bmp");
  // The forests' tree models, their far planes, stumps and textures, and the forest files
  // corvanex-vegetation grows.
  for (const char* tree : {"fir1", "fir2", "fir3", "birch1", "birch2", "birch3"}) {
    // Three files for each tree, for example "fir1.gdl", "fir1p.gdl" and "fir1stump.gdl".
    for (const char* suffix : {".gdl", "p.gdl", "stump.gdl"}) generated.push_back(std::string(tree) + suffix);
  }
  for (const char* texture : {"treefirbark", "treebirchbark", "treeneedles", "treeleaves", "treecut"})
    generated.push_back(std::string(texture) + ".dds");
  for (const char* forest : {"forestnorth", "foresteast", "forestsouth"}) generated.push_back(std::string(forest) + ".fst");
  // The battle's marker glows and the health bar's skull (corvanex-guiart).
  for (int frame = 0; frame < 12; ++frame) {
    // Pads to three digits, so frame 7 becomes "007" and frame 11 becomes "011". The two-way
    // choice is enough for frame numbers up to 99.
    const std::string number = (frame < 10 ? "00" : "0") + std::to_string(frame);
    for (const char* glow : {"glowmove", "glowattack"}) generated.push_back(glow + number + ".tga");
  }
  generated.push_back("iskull.dds");
  generated.push_back("fireball.tga");  // the fire ball's tile sheet
  generated.push_back("tacticalfogident.gdl");  // the battle's fog ring (corvanex-modelgen)
  // The developer scenes' models (corvanex-modelgen).
  for (const char* model : {"torso.gdl", "sphereident.gdl", "skeleton.gdl"}) generated.push_back(model);
  // The defeat screen's pictures (corvanex-guiart).
  for (const char* picture : {"scryouaredead.tga", "scrilsadead.tga", "scrcorindead.tga", "scraldricdead.tga"})
    generated.push_back(picture);
  // The pictures of the screens built from layout records and the map screen's marks
  // (corvanex-guiart), and the map screen's picture of the continent (corvanex-vegetation).
  for (const char* picture : {"scrvictorybgnd.tga", "scrlegendbgnd.tga", "scrlegendbutton.tga", "scrlegendmask.bmp",
                              "scrlegendclose.tga", "mapmarktown.tga", "mapmarkhero.tga", "mapmarkarmy.tga",
                              "mapcontinent1.tga"})
    generated.push_back(picture);
  // The code-built spell book's page masks and spell pictures (corvanex-guiart) and its book,
  // icon, glow and overlay videos (corvanex-videogen).
  for (const char* picture : {"maskselectpage1fire.bmp", "maskselectpage2water.bmp", "maskselectpage3air.bmp",
                              "maskselectpage4earth.bmp"})
    generated.push_back(picture);
  generated.push_back("spellbook.bik");
  for (const char* spell : {"fire01", "fire04", "water03", "water10", "air03", "air05", "air07"}) {
    // The last suffix has no dot in front, so "fire01" gives "fire01.tga", "fire01.bik" and
    // "fire01glow.bik".
    for (const char* suffix : {".tga", ".bik", "glow.bik"}) generated.push_back(std::string(spell) + suffix);
  }
  for (const char* school : {"fire", "water", "air", "earth"}) {
    for (const char* suffix : {"appearance.bik", "glow.bik"}) generated.push_back(std::string(school) + suffix);
  }
  // The army screen's, the notes book's and the statistics screen's art (corvanex-guiart) and
  // the notes book's video (corvanex-videogen).
  generated.push_back("notes.bik");
  for (const char* picture : {"as_maskselect.bmp", "as_soldier.tga", "as_level1empty.tga", "as_placesdenied.tga",
                              "as_dismisstroop.tga", "as_dismisstroop_s.tga", "as_dismisstroop_n.tga",
                              "as_dismissunit.tga", "as_dismissunit_s.tga", "as_dismissunit_n.tga", "bubbles.bmp",
                              "stat_battleicon.tga", "stat_goldicon.tga", "stat_parameters.tga", "stat_questsicon.tga",
                              "stat_warriorrank0soldier.tga"})
    generated.push_back(picture);
  for (int level = 1; level <= 5; ++level) generated.push_back("as_selectionlevel" + std::to_string(level) + ".tga");
  for (const char* rank : {"0soldier", "1sergeant", "2lieutenant", "3captain", "4colonel", "5general", "6marshal",
                           "7lord", "8king", "9imperor"}) {
    generated.push_back(std::string("as_placesaccessed") + rank + ".tga");
    generated.push_back(std::string("as_twarrior") + rank + ".tga");
    // The lowest rank has no lines picture, so the ten ranks give 10 + 10 + 9 = 29 files. The
    // comparison goes through std::string because comparing the pointers would not compare the
    // text.
    if (std::string(rank) != "0soldier") generated.push_back(std::string("as_lines") + rank + ".tga");
  }
  for (const char* frame : {"000", "014", "046", "058", "092", "104", "138", "150", "184", "195"}) {
    generated.push_back(std::string("notcl") + frame + ".tga");
    generated.push_back(std::string("maskselectnotes") + frame + ".bmp");
  }
  // The world editor's dialog skin (corvanex-guiart) and font (corvanex-font).
  for (const char* editor : {"editorskin.tga", "feditor.dds", "feditor.dat"}) generated.push_back(editor);
  // The listing has one line per entry, so this catches an entry that nobody expects, which the
  // name checks alone would miss. It also fails if a generated name exists in content/ too, since
  // that file would be counted twice.
  EXPECT_EQ(LineCount(list.out), files + generated.size());
  // The tab in front and the newline behind make the whole name match. Without the tab, "logo.bik"
  // would also be found at the end of "studiologo.bik".
  for (const std::string& name : generated) EXPECT_NE(list.out.find("\t" + name + "\n"), std::string::npos) << name;
  // The walk over content/ accepts whatever it finds there, so these three scripts are named
  // outright to make their absence fail the test.
  for (const char* script : {"\tlocaltexts.lua\n", "\tconfig.lua\n", "\tserialize.lua\n"}) {
    EXPECT_NE(list.out.find(script), std::string::npos) << script;
  }
}
