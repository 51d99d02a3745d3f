// The built-in compiler: luac's options, and failures that return instead of ending the game.
#include "script/LuacMain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "script/SaveChunk.h"
#include "script/TextChunkLoader.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

class CLuacTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return m_Dir.Dir() + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int Luac(std::vector<std::string> args, std::string* message = nullptr) {
    args.insert(args.begin(), "luac");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return nScript::LuacMain(static_cast<int>(args.size()), argv.data(), message);
  }

  TempDir m_Dir;
};

}  // namespace

TEST_F(CLuacTest, FailuresReturnOneWithTheMessage) {
  Write("broken.lua", "Serialize = {\n  a = ,\n}");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no input files given"},
      {{"-s"}, "no input files given"},
      {{"-o"}, "'-o' needs argument"},
      {{"-x", "a.lua"}, "unrecognized option '-x'"},
      {{Path("missing.lua")}, "cannot open"},
      {{"-o", Path("out"), Path("broken.lua")}, ":2:"},
      {{"-o", Path("no/such/folder/out"), Path("broken.lua")}, ":2:"},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(Luac(c.args, &message), 1) << c.message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  Write("good.lua", "x = 1");
  std::string message;
  EXPECT_EQ(Luac({"-o", Path("no/such/folder/out"), Path("good.lua")}, &message), 1);
  EXPECT_NE(message.find("cannot open"), std::string::npos) << message;
  EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

TEST_F(CLuacTest, CompilesStripsAndCapturesWhatItWrites) {
  Write("a.lua", "local value = 2\nresult = (result or '') .. 'a' .. value");
  ASSERT_EQ(Luac({"-o", Path("a.out"), "-s", Path("a.lua")}), 0);
  const std::string written = Read("a.out");
  EXPECT_EQ(written.substr(0, 12), nScript::ChunkHeader(nScript::HostChunkLayout()));
  EXPECT_EQ(nScript::LuacCapturedBytes(), written);
  nScript::ST_CHUNK_FUNCTION f;
  ASSERT_TRUE(nScript::ReadChunk(written, nScript::HostChunkLayout(), &f, nullptr));
  EXPECT_TRUE(f.lineInfo.empty() && f.locals.empty() && !f.hasSource);

  ASSERT_EQ(Luac({"-o", Path("a.out"), Path("a.lua")}), 0);
  ASSERT_TRUE(nScript::ReadChunk(Read("a.out"), nScript::HostChunkLayout(), &f, nullptr));
  EXPECT_FALSE(f.lineInfo.empty());
  EXPECT_EQ(f.locals.size(), 1u);

  // Parse only: nothing is written or captured.
  std::filesystem::remove(Path("a.out"));
  ASSERT_EQ(Luac({"-p", "-o", Path("a.out"), Path("a.lua")}), 0);
  EXPECT_FALSE(std::filesystem::exists(Path("a.out")));
  EXPECT_TRUE(nScript::LuacCapturedPieces().empty());
  EXPECT_EQ(Luac({"-v"}), 0);
  EXPECT_EQ(Luac({"-l", "-l", "-p", Path("a.lua")}), 0);  // a listing with constants, nothing written
  EXPECT_FALSE(std::filesystem::exists(Path("luac.out")));
}

TEST_F(CLuacTest, SeveralFilesRunInOrderFromOneChunk) {
  Write("a.lua", "local value = 2\nresult = (result or '') .. 'a' .. value");
  Write("b.lua", "result = result .. 'b'");
  ASSERT_EQ(Luac({"-o", Path("ab.out"), Path("a.lua"), "--", Path("b.lua")}), 1);  // "--" ends the options only
  ASSERT_EQ(Luac({"-o", Path("ab.out"), "--", Path("a.lua"), Path("b.lua")}), 0);
  CScriptEnv env;
  const std::string chunk = Read("ab.out");
  ASSERT_EQ(luaL_loadbuffer(env.L(), chunk.data(), chunk.size(), "=ab"), 0) << lua_tostring(env.L(), -1);
  lua_call(env.L(), 0, 0);
  EXPECT_EQ(env.Eval("result"), "a2b");
}

// The output replaces what has its name: a link there is replaced by the chunk, and what it
// points to stays as it was.
TEST_F(CLuacTest, OutputReplacesALinkInsteadOfWritingThroughIt) {
  Write("a.lua", "x = 1");
  Write("victim.txt", "victim");
  std::filesystem::create_symlink(Path("victim.txt"), Path("a.out"));
  ASSERT_EQ(Luac({"-o", Path("a.out"), Path("a.lua")}), 0);
  EXPECT_EQ(Read("victim.txt"), "victim");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Path("a.out"))));
  EXPECT_EQ(Read("a.out"), nScript::LuacCapturedBytes());
}

// The inputs are compiled as the scripts' own text is loaded: a precompiled input is refused
// before Lua reads its counts (this one claims 10^8 constants, 1.6 GB to Lua's reader), and
// a compile past the scripts' time budget or memory cap fails. Each failure names the input
// and writes nothing.
TEST_F(CLuacTest, InputsAreTextCompiledWithinTheScriptsLimits) {
  std::string precompiled = nScript::ChunkHeader(nScript::HostChunkLayout());
  precompiled += std::string(sizeof(std::size_t), '\0');  // no source name
  precompiled += std::string(12, '\0');                   // lines, counts of upvalues and parameters, vararg, stack
  for (std::int32_t count : {0, 100000000}) precompiled.append(reinterpret_cast<const char*>(&count), 4);
  Write("precompiled.out", precompiled);
  Write("hashline.out", "#!/usr/bin/lua\n" + precompiled);
  // Each "and" makes Lua's parser walk the jumps of all before it: about half a minute.
  Write("slow.lua", "x = a" + [] {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += " and a";
    return text;
  }());
  Write("large.lua", "x = {" + [] {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "[" + std::to_string(i) + "] = 's" + std::to_string(i) + "',";
    return text;
  }() + "}");
  const struct {
    const char* input;
    const char* seconds;
    const char* megabytes;
    std::string message;
  } cases[] = {
      {"precompiled.out", nullptr, nullptr, Path("precompiled.out") + ": " + nScript::PRECOMPILED_REFUSED},
      {"hashline.out", nullptr, nullptr, Path("hashline.out") + ": " + nScript::PRECOMPILED_REFUSED},
      {"slow.lua", "0.3", nullptr, Path("slow.lua") + ": ran longer than 0.3 s"},
      {"large.lua", nullptr, "4", Path("large.lua") + ": not enough memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ScopedEnv seconds("CORVANEX_SCRIPT_SECONDS", c.seconds != nullptr ? c.seconds : "");
    const ScopedEnv megabytes("CORVANEX_SCRIPT_MEGABYTES", c.megabytes != nullptr ? c.megabytes : "");
    std::string message;
    EXPECT_EQ(Luac({"-o", Path("out"), Path(c.input)}, &message), 1);
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(std::filesystem::exists(Path("out")));
    EXPECT_TRUE(nScript::LuacCapturedPieces().empty());
  }
  // Within the default limits the large text compiles.
  EXPECT_EQ(Luac({"-o", Path("out"), Path("large.lua")}), 0);
}
