// Saves whose strings are made to share hash buckets: loading one would walk Lua's chains
// quadratically (in the string table as the loader interns the strings, in a table's hash
// part as the code stores the keys), so such a save is refused before Lua sees it, while
// ordinary saves of the same size load.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameException.h"
#include "script/SaveChunk.h"
#include "script/SaveChunkCode.h"
#include "script/SaveChunkHashes.h"
#include "tests/script/SerializatorTestEnv.h"

namespace {

std::uint32_t Instr(unsigned op, unsigned a, unsigned b, unsigned c) { return op | a << 6 | c << 14 | b << 23; }
std::uint32_t InstrBx(unsigned op, unsigned a, unsigned bx) { return op | a << 6 | bx << 14; }

// Strings of 40 characters, which Lua hashes from the characters at odd places only. The
// number is spelt in the even places (colliding) or in the odd ones (ordinary).
std::string Key(unsigned n, bool colliding) {
  std::string text(40, 'q');
  for (std::size_t place = colliding ? 0 : 1; place < text.size() && n != 0; place += 2, n /= 26)
    text[place] = static_cast<char>('a' + n % 26);
  return text;
}

// The first n strings of 40 characters whose hashes share the low `bits` bits, and differ in
// the bits above them.
std::vector<std::string> SharingLowBits(unsigned n, unsigned bits) {
  std::vector<std::string> keys;
  std::vector<bool> seen(1u << 16, false);
  for (unsigned i = 0; keys.size() < n; ++i) {
    const std::string key = Key(i, false);
    const std::uint32_t h = nScript::LuaStringHash(key);
    if ((h & ((1u << bits) - 1)) != 0 || seen[(h >> bits) & 0xFFFF]) continue;
    seen[(h >> bits) & 0xFFFF] = true;
    keys.push_back(key);
  }
  return keys;
}

// The code of `Serialize = {}` followed by Serialize[key] = 1 for every key of each group,
// each group in a table of its own under Serialize[group number].
nScript::ST_CHUNK_FUNCTION SaveOf(const std::vector<std::vector<std::string>>& groups) {
  using namespace nScript;
  ST_CHUNK_FUNCTION f;
  f.maxStackSize = 3;
  f.varargFlags = 2;
  f.constants.push_back({CC_STRING, false, 0.0, "Serialize"});
  f.constants.push_back({CC_NUMBER, false, 1.0, ""});
  f.code.push_back(Instr(LOP_NEWTABLE, 0, 0, 0));
  for (std::size_t g = 0; g < groups.size(); ++g) {
    f.code.push_back(Instr(LOP_NEWTABLE, 1, 0, 0));
    for (const std::string& key : groups[g]) {
      f.constants.push_back({CC_STRING, false, 0.0, key});
      f.code.push_back(InstrBx(LOP_LOADK, 2, static_cast<unsigned>(f.constants.size() - 1)));
      f.code.push_back(Instr(LOP_SETTABLE, 1, 2, 256 + 1));
    }
    f.constants.push_back({CC_NUMBER, false, static_cast<double>(g + 1), ""});
    f.code.push_back(InstrBx(LOP_LOADK, 2, static_cast<unsigned>(f.constants.size() - 1)));
    f.code.push_back(Instr(LOP_SETTABLE, 0, 2, 1));
  }
  f.code.push_back(InstrBx(LOP_SETGLOBAL, 0, 0));
  f.code.push_back(Instr(LOP_RETURN, 0, 1, 0));
  return f;
}

std::vector<std::string> Keys(unsigned first, unsigned n, bool colliding) {
  std::vector<std::string> keys;
  for (unsigned i = first; i < first + n; ++i) keys.push_back(Key(i, colliding));
  return keys;
}

}  // namespace

// The model: strings that hash alike walk n(n-1)/2 steps, ordinary ones about one a string.
TEST(SerializatorHashTest, CollidingStringsWalkQuadraticallyOrdinaryOnesLinearly) {
  std::vector<std::uint32_t> alike, ordinary;
  for (unsigned i = 0; i < 4000; ++i) {
    alike.push_back(nScript::LuaStringHash(Key(i, true)));
    ordinary.push_back(nScript::LuaStringHash(Key(i, false)));
  }
  EXPECT_EQ(alike.front(), alike.back());
  EXPECT_EQ(nScript::ChainSteps(alike, 32, false), 4000u * 3999u / 2);
  EXPECT_LE(nScript::ChainSteps(ordinary, 32, false), 2 * 4000u);
  EXPECT_LE(nScript::ChainSteps(ordinary, 0, true), 6 * 4000u);
}

// Which saves the check refuses: strings alike, whether keys of one table or of many, and
// keys that share only a table's buckets (the string table spreads them); ordinary keys in
// the same numbers pass.
TEST(SerializatorHashTest, SavesWhoseKeysShareBucketsAreRefused) {
  std::vector<std::vector<std::string>> manyAlike;
  for (unsigned g = 0; g < 40; ++g) manyAlike.push_back(Keys(g * 50, 50, true));
  std::vector<std::vector<std::string>> sharedTable{Keys(0, 30000, false), SharingLowBits(1200, 10)};
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> groups;
    bool refused;
  } cases[] = {
      {"3000 ordinary keys", {Keys(0, 3000, false)}, false},
      {"3000 keys alike", {Keys(0, 3000, true)}, true},
      {"150 keys alike", {Keys(0, 150, true)}, false},
      {"40 tables of 50 keys, all alike", manyAlike, true},
      {"1200 keys sharing a table's buckets among 30000", sharedTable, true},
      {"30000 ordinary and 1200 more", {Keys(0, 30000, false), Keys(40000, 1200, false)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const nScript::ST_CHUNK_FUNCTION f = SaveOf(c.groups);
    std::string error;
    ASSERT_TRUE(nScript::CheckSaveCode(f, &error)) << error;
    EXPECT_EQ(nScript::CheckSaveHashes(f, &error), !c.refused) << error;
    if (c.refused) {
      EXPECT_NE(error.find("hash buckets"), std::string::npos) << error;
    }
  }
}

// The game refuses such a save as damaged, naming the file, with its Serialize as it was; a
// save of as many ordinary strings loads.
TEST(SerializatorHashTest, TheGameRefusesASaveOfStringsAlike) {
  CSaveGameEnv env;
  env.m_Script.Run("Serialize = {curContinent = 0, v = 'running'} running = Serialize");
  std::string chunk, error;
  for (const bool colliding : {true, false}) {
    SCOPED_TRACE(colliding ? "alike" : "ordinary");
    nScript::ST_CHUNK_FUNCTION f = SaveOf({});
    std::vector<std::string> keys = Keys(0, 3000, colliding);
    // Serialize.curContinent = 0 and the keys in Serialize itself.
    f.code.pop_back();
    f.code.pop_back();
    f.constants.push_back({nScript::CC_STRING, false, 0.0, "curContinent"});
    f.constants.push_back({nScript::CC_NUMBER, false, 0.0, ""});
    const unsigned k = static_cast<unsigned>(f.constants.size());
    f.code.push_back(Instr(nScript::LOP_SETTABLE, 0, 256 + k - 2, 256 + k - 1));
    for (const std::string& key : keys) {
      f.constants.push_back({nScript::CC_STRING, false, 0.0, key});
      f.code.push_back(InstrBx(nScript::LOP_LOADK, 1, static_cast<unsigned>(f.constants.size() - 1)));
      f.code.push_back(Instr(nScript::LOP_SETTABLE, 0, 1, 256 + 1));
    }
    f.code.push_back(InstrBx(nScript::LOP_SETGLOBAL, 0, 0));
    f.code.push_back(Instr(nScript::LOP_RETURN, 0, 1, 0));
    ASSERT_TRUE(nScript::WriteChunk(f, nScript::SAVE_CHUNK_LAYOUT, &chunk, &error)) << error;
    const std::string path = env.Saves() + "crafted.sav";
    std::filesystem::create_directories(env.Saves());
    CSaveGameEnv::WriteFile(path, chunk);
    if (colliding) {
      try {
        env.m_Serializator.Load("crafted");
        ADD_FAILURE() << "loaded";
      } catch (const CGameException& e) {
        EXPECT_NE(std::string(e).find(path), std::string::npos) << std::string(e);
        EXPECT_NE(std::string(e).find("hash buckets"), std::string::npos) << std::string(e);
      }
      EXPECT_EQ(env.m_Script.Eval("tostring(rawequal(Serialize, running))"), "true");
    } else {
      env.m_Serializator.Load("crafted");
      EXPECT_EQ(env.m_Script.Eval("tostring(Serialize['" + keys.back() + "'])"), "1");
    }
  }
}
