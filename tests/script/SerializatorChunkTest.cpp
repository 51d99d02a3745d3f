// The chunk translator between this build's compiled chunks and the saved-game layout, its
// refusal of malformed chunks, and the check that a save's code only builds tables.
#include "script/SaveChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "script/SaveChunkCode.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

int Append(lua_State*, const void* p, std::size_t n, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
  return 0;
}

// The host chunk of the Lua text.
std::string Compile(lua_State* L, const std::string& text) {
  EXPECT_EQ(luaL_loadbuffer(L, text.data(), text.size(), "=test"), 0) << lua_tostring(L, -1);
  std::string bytes;
  lua_dump(L, Append, &bytes);
  lua_pop(L, 1);
  return bytes;
}

nScript::ST_CHUNK_FUNCTION Parse(lua_State* L, const std::string& text) {
  nScript::ST_CHUNK_FUNCTION f;
  std::string error;
  EXPECT_TRUE(nScript::ReadChunk(Compile(L, text), nScript::HostChunkLayout(), &f, &error)) << error;
  return f;
}

std::string SaveChunkOf(lua_State* L, const std::string& text) {
  std::string save, error;
  EXPECT_TRUE(nScript::HostChunkToSaveChunk(Compile(L, text), &save, &error)) << error;
  return save;
}

template <class T>
void Put(std::string& s, std::size_t at, T value) {
  std::memcpy(&s[at], &value, sizeof value);
}

}  // namespace

TEST(SerializatorChunkTest, HeadersAreTheTwelveBytesOfTheLayout) {
  EXPECT_EQ(nScript::ChunkHeader(nScript::SAVE_CHUNK_LAYOUT), std::string("\x1BLuaQ\x00\x01\x04\x04\x04\x04\x00", 12));
  CScriptEnv env;
  const std::string host = Compile(env.L(), "return 1");
  EXPECT_EQ(host.substr(0, 12), nScript::ChunkHeader(nScript::HostChunkLayout()));
}

// Any function, not only a table, survives the trip to the saved-game layout and back, and
// runs as before: nested functions, upvalues, strings with zeros, numbers, booleans, nil.
TEST(SerializatorChunkTest, ChunksSurviveTheTripThroughTheSavedGameLayout) {
  CScriptEnv env;
  const std::string text =
      "local n = 0 local function add(x) n = n + x return n end "
      "add(2.5) add(-0.75) local s = 'a\\0b' "
      "return n, #s, s:byte(2), (function() return true, nil, 'deep' end)()";
  const std::string save = SaveChunkOf(env.L(), text);
  EXPECT_EQ(save.substr(0, 12), nScript::ChunkHeader(nScript::SAVE_CHUNK_LAYOUT));
  std::string host, error;
  ASSERT_TRUE(nScript::SaveChunkToHostChunk(save, &host, &error)) << error;
  ASSERT_EQ(luaL_loadbuffer(env.L(), host.data(), host.size(), "=back"), 0) << lua_tostring(env.L(), -1);
  lua_call(env.L(), 0, LUA_MULTRET);
  ASSERT_EQ(env.Top(), 6);
  EXPECT_EQ(lua_tonumber(env.L(), 1), 1.75);
  EXPECT_EQ(lua_tonumber(env.L(), 2), 3);
  EXPECT_EQ(lua_tonumber(env.L(), 3), 0);
  EXPECT_TRUE(lua_toboolean(env.L(), 4));
  EXPECT_TRUE(lua_isnil(env.L(), 5));
  EXPECT_STREQ(lua_tostring(env.L(), 6), "deep");
  // The saved form is stripped.
  nScript::ST_CHUNK_FUNCTION f;
  ASSERT_TRUE(nScript::ReadChunk(save, nScript::SAVE_CHUNK_LAYOUT, &f, &error));
  EXPECT_FALSE(f.hasSource);
  EXPECT_TRUE(f.lineInfo.empty() && f.locals.empty() && f.functions.at(0).locals.empty());
}

TEST(SerializatorChunkTest, NumbersBecomeFloatsWithoutUndefinedConversions) {
  nScript::ST_CHUNK_FUNCTION f;
  f.maxStackSize = 2;
  f.code = {nScript::LOP_RETURN | (1u << 23)};
  for (double v : {0.1, 1e39, -1e39, std::numeric_limits<double>::quiet_NaN(), 16777217.0, -0.0})
    f.constants.push_back({nScript::CC_NUMBER, false, v, {}});
  std::string save, error;
  ASSERT_TRUE(nScript::WriteChunk(f, nScript::SAVE_CHUNK_LAYOUT, &save, &error));
  nScript::ST_CHUNK_FUNCTION back;
  ASSERT_TRUE(nScript::ReadChunk(save, nScript::SAVE_CHUNK_LAYOUT, &back, &error)) << error;
  ASSERT_EQ(back.constants.size(), 6u);
  EXPECT_EQ(back.constants[0].number, 0.1);  // the float's shortest decimal
  EXPECT_EQ(back.constants[1].number, std::numeric_limits<double>::infinity());
  EXPECT_EQ(back.constants[2].number, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(back.constants[3].number));
  EXPECT_EQ(back.constants[4].number, 16777216.0);
  EXPECT_TRUE(std::signbit(back.constants[5].number));
}

// Hostile chunks: every one is refused with a reason, none is read past its end.
TEST(SerializatorChunkTest, MalformedChunksAreRefused) {
  CScriptEnv env;
  const std::string good = SaveChunkOf(env.L(), "Serialize = {a = 'text', b = 2, c = {true}}");
  // Offsets of the main function's fields after the header (4-byte size_t, empty source).
  const std::size_t source = 12, codeCount = source + 4 + 8 + 4;
  const std::size_t constantCount = codeCount + 4 + 4 * static_cast<std::size_t>(good[codeCount]);

  std::vector<std::pair<const char*, std::string>> cases;
  cases.emplace_back("empty", "");
  cases.emplace_back("header only", good.substr(0, 12));
  for (std::size_t at = 4; at < 12; ++at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x0C);
    cases.emplace_back("header byte", s);
  }
  std::string s = good;
  Put<std::int32_t>(s, codeCount, -1);
  cases.emplace_back("negative code count", s);
  s = good;
  Put<std::int32_t>(s, codeCount, 0x7FFFFFFF);
  cases.emplace_back("code count beyond the chunk", s);
  s = good;
  Put<std::int32_t>(s, constantCount, 0x10000000);
  cases.emplace_back("constant count beyond the chunk", s);
  s = good;
  Put<std::uint32_t>(s, source, 0xFFFFFFF0u);
  cases.emplace_back("source longer than the chunk", s);
  s = good;
  s[constantCount + 4] = 9;
  cases.emplace_back("unknown constant type", s);
  ASSERT_EQ(good[constantCount + 4], 4);  // the first constant is a string
  std::uint32_t length = 0;
  std::memcpy(&length, &good[constantCount + 5], 4);
  s = good;
  s[constantCount + 4 + 1 + 4 + length - 1] = 'x';  // its terminating zero
  cases.emplace_back("string without its zero", s);
  cases.emplace_back("trailing bytes", good + std::string(1, '\0'));

  // Functions nested deeper than the bound.
  nScript::ST_CHUNK_FUNCTION deep;
  nScript::ST_CHUNK_FUNCTION* at = &deep;
  for (int i = 0; i <= nScript::MAX_CHUNK_DEPTH; ++i) {
    at->functions.emplace_back();
    at = &at->functions.back();
  }
  std::string deepBytes, error;
  ASSERT_TRUE(nScript::WriteChunk(deep, nScript::SAVE_CHUNK_LAYOUT, &deepBytes, &error));
  cases.emplace_back("nested too deeply", deepBytes);

  for (const auto& [what, bytes] : cases) {
    error.clear();
    EXPECT_FALSE(nScript::ReadChunk(bytes, nScript::SAVE_CHUNK_LAYOUT, nullptr, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // Every cut of a good chunk is refused.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(nScript::ReadChunk(good.substr(0, n), nScript::SAVE_CHUNK_LAYOUT, nullptr, nullptr)) << n;
  }
  EXPECT_TRUE(nScript::ReadChunk(good, nScript::SAVE_CHUNK_LAYOUT, nullptr, nullptr));
}

TEST(SerializatorChunkTest, SaveCodeMayOnlyBuildTables) {
  CScriptEnv env;
  std::string big = "Serialize = {";
  for (int i = 0; i < 400; ++i) big += "k" + std::to_string(i) + " = " + std::to_string(i) + ".5, ";
  big += "list = {1, 2, 3, 'x', true}}";
  const char* const accepted[] = {"Serialize = {}", "Serialize = {a = 1, [2] = 'x', t = {true, false}}",
                                  "Serialize = {x = 1/0, y = -1/0, z = 0/0}", big.c_str()};
  for (const char* text : accepted) {
    std::string error;
    EXPECT_TRUE(nScript::CheckSaveCode(Parse(env.L(), text), &error)) << text << ": " << error;
  }
  const char* const refused[] = {"return 1", "Serialize = os", "os.exit()", "local function f() end",
                                 "for i = 1, 2 do end", "Serialize = {} Serialize.a = 1",
                                 "Serialize = {x = 1 + y}", "Serialize = {...}", "Serialize = #{}",
                                 "Serialize = {('a'):rep(3)}", "while true do end"};
  for (const char* text : refused) {
    std::string error;
    EXPECT_FALSE(nScript::CheckSaveCode(Parse(env.L(), text), &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  // Out-of-range registers and constants, and a size hint no constructor makes.
  nScript::ST_CHUNK_FUNCTION f = Parse(env.L(), "Serialize = {a = 1}");
  for (std::uint32_t patch : {
           std::uint32_t{nScript::LOP_LOADK | (0u << 6) | (200u << 14)},      // constant 200
           std::uint32_t{nScript::LOP_MOVE | (250u << 6)},                    // register 250
           std::uint32_t{nScript::LOP_NEWTABLE | (0u << 6) | (0x1FFu << 23)},  // 2^34 slots
       }) {
    nScript::ST_CHUNK_FUNCTION bad = f;
    bad.code.insert(bad.code.begin(), patch);
    EXPECT_FALSE(nScript::CheckSaveCode(bad, nullptr)) << nScript::LuaOpcodeName(nScript::InstrOp(patch));
  }
}

// A list of more than 511 blocks of 50 items: beyond block 511 the compiler writes SETLIST
// with C 0 and the block number as the next word, which is data. Such code is taken; a
// block number no constructor makes, a skip landing on the word, and a word that would be
// the final return (or missing) are refused.
TEST(SerializatorChunkTest, LongListsStoreTheirBlockNumberAsData) {
  CScriptEnv env;
  std::string text = "Serialize = {";
  for (int i = 0; i < 30000; ++i) text += std::to_string(i % 7) + ",";
  text += "}";
  const nScript::ST_CHUNK_FUNCTION f = Parse(env.L(), text);
  std::string error;
  ASSERT_TRUE(nScript::CheckSaveCode(f, &error)) << error;
  std::size_t at = 0;  // the first SETLIST with its block number in the next word
  while (at < f.code.size() && !(nScript::InstrOp(f.code[at]) == nScript::LOP_SETLIST && nScript::InstrC(f.code[at]) == 0))
    ++at;
  ASSERT_LT(at + 2, f.code.size());
  ASSERT_EQ(f.code[at + 1], 512u);

  const std::uint32_t RETURN = nScript::LOP_RETURN | (1u << 23);
  const std::uint32_t LONG_SETLIST = nScript::LOP_SETLIST | (1u << 23);  // SETLIST 0 1 0
  std::vector<std::pair<const char*, nScript::ST_CHUNK_FUNCTION>> refused;
  nScript::ST_CHUNK_FUNCTION bad = f;
  bad.code[at + 1] = 0;
  refused.emplace_back("block number 0", bad);
  bad.code[at + 1] = 513;
  refused.emplace_back("a block number beyond the blocks before it", bad);
  bad.code[at + 1] = 0xFFFFFFFFu;
  refused.emplace_back("block number 2^32 - 1", bad);
  bad = f;
  bad.code.insert(bad.code.begin() + static_cast<std::ptrdiff_t>(at), nScript::LOP_LOADBOOL | (1u << 23) | (1u << 14));
  refused.emplace_back("a LOADBOOL skipping onto the word", bad);
  bad = f;
  bad.code.resize(at + 1);
  refused.emplace_back("the word missing at the end", bad);
  bad.code.push_back(RETURN);
  refused.emplace_back("the final return as the word", bad);
  // ... even where as many blocks came before as the return's word reads as.
  bad.maxStackSize = 2;
  bad.code.assign(1, nScript::LOP_NEWTABLE);
  bad.code.insert(bad.code.end(), RETURN, nScript::LOP_SETLIST | (1u << 23) | (1u << 14));
  bad.code.push_back(LONG_SETLIST);
  bad.code.push_back(RETURN);
  refused.emplace_back("the final return as the word of the block it reads as", std::move(bad));
  for (const auto& [what, code] : refused) {
    error.clear();
    EXPECT_FALSE(nScript::CheckSaveCode(code, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}
