// The compile step of a save: the text the scripts hand to Serializator:WriteText is compiled
// as script text within the scripts' limits, and a table of any length that fits a save
// loads back, however the text spells its lists.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameException.h"
#include "script/SaveChunk.h"
#include "script/Serializator.h"
#include "script/TextChunkLoader.h"
#include "tests/script/SerializatorTestEnv.h"

namespace {

const char* const SAME_TABLE_NO_NAN = R"(
function sameTable(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do if not sameTable(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end)";

// A writer as a mod might make it: list items without their keys ({1, 2, 3}), the other
// fields with theirs.
const char* const LIST_WRITER = R"(
local write
local function value(out, v)
  if type(v) == "table" then write(out, v)
  elseif type(v) == "number" then out[#out + 1] = string.format("%.17g", v)
  else out[#out + 1] = string.format("%q", v) end
end
function write(out, t)
  out[#out + 1] = "{"
  for _, v in ipairs(t) do
    value(out, v)
    out[#out + 1] = ","
  end
  for k, v in pairs(t) do
    if type(k) ~= "number" or k < 1 or k > #t or k % 1 ~= 0 then
      out[#out + 1] = "["
      value(out, k)
      out[#out + 1] = "]="
      value(out, v)
      out[#out + 1] = ","
    end
  end
  out[#out + 1] = "}"
end
function listWriter(t, path, name)
  local out = {name, " = "}
  write(out, t)
  Serializator:WriteText(path, table.concat(out))
end)";

// The most memory the process has held so far, in kilobytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class CSaveCompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Run(SAME_TABLE_NO_NAN);
    Run(LIST_WRITER);
  }
  void TearDown() override { m_pEnv.reset(); }
  std::string Eval(const std::string& e) const { return m_Env.m_Script.Eval("tostring(" + e + ")"); }
  void Run(const std::string& code) const { m_Env.m_Script.Run(code.c_str()); }
  Serializator& S() { return m_Env.m_Serializator; }

  std::unique_ptr<CSaveGameEnv> m_pEnv = std::make_unique<CSaveGameEnv>();
  CSaveGameEnv& m_Env = *m_pEnv;
};

}  // namespace

// A scripts' writer that hands over a precompiled chunk (this one claims 2 * 10^8 constants:
// 3.2 GB to Lua's own reader) fails the save with the refusal of precompiled chunks before
// anything reads it: the previous save stays whole and the process's memory peak stays where
// it was.
TEST_F(CSaveCompileTest, APrecompiledTextFailsTheSaveUnread) {
  Run("Serialize.v = 1");
  S().Save("game1");
  const std::string before = CSaveGameEnv::ReadFile(m_Env.Saves() + "game1.sav");

  std::string chunk = nScript::ChunkHeader(nScript::HostChunkLayout());
  chunk += std::string(sizeof(std::size_t) + 12, '\0');  // no source name, lines, sizes
  for (std::int32_t count : {0, 200000000}) chunk.append(reinterpret_cast<const char*>(&count), 4);
  lua_State* L = m_Env.m_Script.L();
  lua_pushlstring(L, chunk.data(), chunk.size());
  lua_setglobal(L, "chunk");
  for (const char* text : {"chunk", "'#!/usr/bin/lua\\n' .. chunk"}) {
    SCOPED_TRACE(text);
    Run(std::string("utils.SaveToFileTable = function(t, path) Serializator:WriteText(path, ") + text + ") end");
    const long peak = PeakKilobytes();
    try {
      S().Save("game1");
      ADD_FAILURE() << "saved";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find("'game1'"), std::string::npos) << std::string(e);
      EXPECT_NE(std::string(e).find(nScript::PRECOMPILED_REFUSED), std::string::npos) << std::string(e);
    }
    EXPECT_LT(PeakKilobytes() - peak, 64 * 1024);
    EXPECT_EQ(CSaveGameEnv::ReadFile(m_Env.Saves() + "game1.sav"), before);
    EXPECT_FALSE(std::filesystem::exists(m_Env.Saves() + "game1.sav.tmp"));
  }
  Run("Serialize = {}");
  S().Load("game1");
  EXPECT_EQ(Eval("Serialize.v"), "1");
}

// Long lists load back as they were saved, written by the game's writer (every item with its
// key) or by one that leaves the keys out, whose lists Lua's compiler stores in blocks of 50
// counted in a word of their own beyond 511 blocks (25,550 items).
TEST_F(CSaveCompileTest, LongListsComeBackWhole) {
  for (const char* writer : {"saveToFile", "listWriter"}) {
    for (int items : {30000, 100000}) {
      SCOPED_TRACE(std::string(writer) + " " + std::to_string(items));
      Run("saveToFile = saveToFile or utils.SaveToFileTable utils.SaveToFileTable = " + std::string(writer));
      Run("local list, names = {}, {} for i = 1, " + std::to_string(items) +
          " do list[i] = i * 0.5 end for i = 1, " + std::to_string(items / 10) + " do names[i] = {'n' .. i} end "
          "Serialize = {curContinent = 0, list = list, names = names, tail = {1, 2, 3}} expected = Serialize");
      S().Save("long");
      Run("Serialize = {}");
      S().Load("long");
      EXPECT_EQ(Eval("sameTable(Serialize, expected)"), "true");
      EXPECT_EQ(Eval("#Serialize.list .. ' ' .. Serialize.list[#Serialize.list]"),
                std::to_string(items) + " " + std::to_string(items / 2));
    }
  }
}

// A save's text compiles into one function, which holds at most 262143 constants (each
// different string and number once) and tables nested at most 196 deep. The game's writer
// takes a table up to those limits and refuses one past them before anything is written,
// saying the limit; the previous save stays.
TEST_F(CSaveCompileTest, TheWriterTakesTablesUpToTheCompilersLimitsAndSaysThemBeyond) {
  Run("Serialize = {curContinent = 0, v = 'previous'}");
  S().Save("full");
  const std::string previous = CSaveGameEnv::ReadFile(m_Env.Saves() + "full.sav");
  // "Serialize", "curContinent", 0, "big", "k", and big's 131069 keys and strings.
  const std::string full =
      "local big = {} for i = 1, 131069 do big[i] = 's' .. i end "
      "Serialize = {curContinent = 0, big = big, k = 0} expected = Serialize";
  const struct {
    const char* name;
    std::string table;
    const char* refusal;  // null: saved
  } cases[] = {
      {"262144 constants", full + " Serialize.k2 = 0", "more than the 262143"},
      {"200000 short strings", "local big = {} for i = 1, 200000 do big[i] = 's' .. i end Serialize = {curContinent = 0, big = big}",
       "more than the 262143"},
      {"197 deep", "local t = {} Serialize = {curContinent = 0, t = t} for i = 2, 197 do t.t = {} t = t.t end",
       "nest 197 deep, more than the 196"},
      {"196 deep", "local t = {} Serialize = {curContinent = 0, t = t} for i = 2, 196 do t.t = {} t = t.t end "
                   "expected = Serialize",
       nullptr},
      {"262143 constants", full, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.table);
    if (c.refusal != nullptr) {
      try {
        S().Save("full");
        ADD_FAILURE() << "saved";
      } catch (const CGameException& e) {
        EXPECT_NE(std::string(e).find("'full'"), std::string::npos) << std::string(e);
        EXPECT_NE(std::string(e).find(c.refusal), std::string::npos) << std::string(e);
      }
      EXPECT_EQ(CSaveGameEnv::ReadFile(m_Env.Saves() + "full.sav"), previous);
      continue;
    }
    S().Save("full");
    Run("Serialize = {}");
    S().Load("full");
    EXPECT_EQ(Eval("sameTable(Serialize, expected)"), "true");
  }
}
