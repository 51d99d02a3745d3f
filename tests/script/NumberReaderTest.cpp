// The scripts' read of numbers ("*n"): what the library's fscanf-based read gives on
// ordinary input, value and what it leaves in the file, and a bounded numeral.
#include "script/NumberReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/script/LibraryOutcome.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/TempDir.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the file at path (the chunk's argument) with the formats, then the rest.
std::string ReadOutcome(lua_State* L, const std::string& path, const std::string& reads) {
  return LibraryOutcome(L, "local f = assert(io.open('" + path + "', 'rb')) local r = {" + reads +
                               "} local rest = f:read('*a') f:close() return r[1], r[2], r[3], r[4], rest");
}

}  // namespace

// Each input read as a number (then as a line, then as numbers in a row) gives in the game's
// state what the library's read gives: the values, and the text left in the file.
TEST(NumberReader, ReadsAsTheLibraryDoes) {
  const TempDir folder;
  const std::string path = folder.Dir() + "input.txt";
  CScriptEnv env;
  const CLibraryState library;
  const std::string inputs[] = {
      "", "   ", "42", "  42", "\n\t\v\f\r 42", "-42", "+42", "- 42", "3.25", ".5", "5.", ".", "-.", "+.5",
      // Exponents, with and without digits.
      "1e10", "1E-3", "1e+", "1e", "1ex", "1e+x", "1e-5x", "0e", "1.5e3.2", ".e1", "e1", "1e400", "-1e400", "1e-400",
      // Hexadecimal.
      "0x1F", "0X1p4", "0x", "0xg", "0x.8", "0x1P", "0x1p+", "-0x10", "0x0x", "0xp1", "0x1p99999", "0XaBc",
      // Words.
      "nan", "NaN", "-nan", "nan(123)", "nana", "na", "n", "inf", "-Inf", "infinity", "INFINITY", "infin", "infx",
      "i", "+inf", "-infinity!",
      // Followed by text, and several in a row.
      "12abc", "1 2 3", "1,2", "abc", "--1", "+-1", "1..2", "0", "00012", "08", "+", "-", std::string("1\0" "2", 3),
      "7\n8\nline", "1e2 -3.5e-1 0x10 nan inf x", "  -0  +0. ", std::string(150, '9'), "0." + std::string(150, '0') + "1",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    WriteFile(path, input);
    for (const char* reads : {"f:read('*n')", "f:read('*n', '*l')", "f:read('*n', '*n', '*n', '*n')",
                              "f:read('*number', '*a')", "f:read('*n'), f:read(1)"}) {
      SCOPED_TRACE(reads);
      // The game's lines keep their zero bytes (LineReader.h), the library's end there.
      if (input.find('\0') != std::string::npos && std::string(reads).find("*l") != std::string::npos) continue;
      EXPECT_EQ(ReadOutcome(env.L(), path, reads), ReadOutcome(library.L(), path, reads));
    }
  }
}

// io.read reads numbers through the same reader (here from a file made the default input).
TEST(NumberReader, IoReadReadsNumbersToo) {
  const TempDir folder;
  const std::string path = folder.Dir() + "input.txt";
  WriteFile(path, " 12 0x1p-1 word");
  CScriptEnv env;
  EXPECT_EQ(LibraryOutcome(env.L(), "io.input('" + path + "') local a, b, c = io.read('*n', '*n', '*n') "
                                        "local rest = io.read('*a') io.input(io.stdin) return a, b, c, rest"),
            "ok 12 0.5 nil \"word\"");
}

// A numeral of MAX_NUMERAL characters is read; one longer is no number, however long (the
// library's fscanf keeps all of it in memory of its own, and gives inf), and the reader
// stops taking characters at the bound.
TEST(NumberReader, ReadsNumeralsUpToTheBound) {
  const TempDir folder;
  const std::string path = folder.Dir() + "input.txt";
  CScriptEnv env;
  const std::string longest(nScript::MAX_NUMERAL, '7');
  const struct {
    std::string input;
    std::string outcome;
  } cases[] = {
      {longest, "ok " + LibraryOutcome(env.L(), "return " + longest).substr(3) + " \"\""},
      {"-" + longest.substr(1) + "x", "ok " + LibraryOutcome(env.L(), "return -" + longest.substr(1)).substr(3) + " \"x\""},
      {longest + "7", "ok nil \"7\""},
      {"1." + std::string(nScript::MAX_NUMERAL, '0') + "2", "ok nil \"002\""},
      {std::string(nScript::MAX_NUMERAL, '1') + ".5", "ok nil \".5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    WriteFile(path, c.input);
    EXPECT_EQ(LibraryOutcome(env.L(), "local f = assert(io.open('" + path +
                                          "')) local n = f:read('*n') local rest = f:read('*a') f:close() return n, rest"),
              c.outcome);
  }
}
