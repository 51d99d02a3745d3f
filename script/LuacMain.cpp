#include "script/LuacMain.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <lua.hpp>

#include "core/SafeFile.h"
#include "script/SaveChunk.h"
#include "script/SaveChunkCode.h"
#include "script/ScriptLimits.h"
#include "script/TextChunkLoader.h"

namespace nScript {
namespace {

std::vector<std::string> g_CapturedPieces;

const char* const USAGE_TEXT =
    "usage: %s [options] [filenames].\n"
    "Available options are:\n"
    "  -        process stdin\n"
    "  -l       list\n"
    "  -o name  output to file 'name' (default is \"luac.out\")\n"
    "  -p       parse only\n"
    "  -s       strip debug information\n"
    "  -v       show version information\n"
    "  --       stop handling options\n";

// A failed run: the message goes to standard error after the program name, and the run
// returns 1 instead of ending the process.
struct SLuacFailure {
  std::string message;
  bool usage;
};

struct ST_LUAC_OPTIONS {
  std::string program = "luac";
  std::string output = "luac.out";
  bool toStdout = false;
  int listing = 0;
  bool dumping = true;
  bool stripping = false;
  int version = 0;
  std::vector<std::string> inputs;  // "-" is standard input
};

ST_LUAC_OPTIONS ParseOptions(int argc, char** argv) {
  ST_LUAC_OPTIONS o;
  if (argc > 0 && argv[0] != nullptr && argv[0][0] != 0) o.program = argv[0];
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i] != nullptr ? argv[i] : "";
    if (arg[0] != '-') break;  // the first input file
    if (std::strcmp(arg, "--") == 0) {
      ++i;
      if (o.version != 0) ++o.version;
      break;
    }
    if (std::strcmp(arg, "-") == 0) break;  // standard input is the first input
    if (std::strcmp(arg, "-l") == 0) {
      ++o.listing;
    } else if (std::strcmp(arg, "-o") == 0) {
      const char* name = i + 1 < argc ? argv[++i] : nullptr;
      if (name == nullptr || name[0] == 0) throw SLuacFailure{"'-o' needs argument", true};
      o.toStdout = std::strcmp(name, "-") == 0;
      o.output = name;
    } else if (std::strcmp(arg, "-p") == 0) {
      o.dumping = false;
    } else if (std::strcmp(arg, "-s") == 0) {
      o.stripping = true;
    } else if (std::strcmp(arg, "-v") == 0) {
      ++o.version;
    } else {
      throw SLuacFailure{std::string("unrecognized option '") + arg + "'", true};
    }
  }
  // Listing or parsing alone without a file works on the default output file.
  if (i == argc && (o.listing != 0 || !o.dumping)) {
    o.dumping = false;
    o.inputs.push_back("luac.out");
  }
  for (; i < argc; ++i) o.inputs.push_back(argv[i] != nullptr ? argv[i] : "");
  return o;
}

struct SStateCloser {
  void operator()(lua_State* L) const { CloseSideState(L); }
};

int AppendPiece(lua_State* /*L*/, const void* piece, std::size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(piece), size);
  return 0;
}

// The function on top of the stack, dumped by Lua and taken apart.
ST_CHUNK_FUNCTION TakeFunction(lua_State* L) {
  std::string bytes;
  lua_dump(L, AppendPiece, &bytes);
  ST_CHUNK_FUNCTION f;
  std::string error;
  if (!ReadChunk(bytes, HostChunkLayout(), &f, &error)) throw SLuacFailure{"cannot dump: " + error, false};
  return f;
}

// One main function that runs the files' functions in order.
ST_CHUNK_FUNCTION Combine(std::vector<ST_CHUNK_FUNCTION> parts) {
  ST_CHUNK_FUNCTION main;
  main.hasSource = true;
  main.source = "=(luac)";
  main.maxStackSize = 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    main.code.push_back(LOP_CLOSURE | (static_cast<std::uint32_t>(i) << 14));          // CLOSURE 0 i
    main.code.push_back(LOP_CALL | (1u << 23) | (1u << 14));                          // CALL 0 1 1
  }
  main.code.push_back(LOP_RETURN | (1u << 23));  // RETURN 0 1
  main.functions = std::move(parts);
  return main;
}

void List(const ST_CHUNK_FUNCTION& f, bool isMain, bool full) {
  std::printf("\n%s <%s:%d,%d> (%zu instructions)\n", isMain ? "main" : "function",
              f.hasSource ? f.source.c_str() : "?", f.lineDefined, f.lastLineDefined, f.code.size());
  std::printf("%d%s params, %d slots, %d upvalues, %zu locals, %zu constants, %zu functions\n", f.parameters,
              f.varargFlags != 0 ? "+" : "", f.maxStackSize, f.upvalues, f.locals.size(), f.constants.size(),
              f.functions.size());
  for (std::size_t pc = 0; pc < f.code.size(); ++pc) {
    const std::uint32_t i = f.code[pc];
    const int line = pc < f.lineInfo.size() ? f.lineInfo[pc] : 0;
    std::printf("\t%zu\t[%d]\t%-9s\t%u %u %u\n", pc + 1, line, LuaOpcodeName(InstrOp(i)), InstrA(i), InstrB(i),
                InstrC(i));
  }
  if (full) {
    std::printf("constants (%zu):\n", f.constants.size());
    for (std::size_t k = 0; k < f.constants.size(); ++k) {
      const ST_CHUNK_CONSTANT& c = f.constants[k];
      if (c.type == CC_STRING) std::printf("\t%zu\t\"%s\"\n", k + 1, c.text.c_str());
      else if (c.type == CC_NUMBER) std::printf("\t%zu\t%.14g\n", k + 1, c.number);
      else if (c.type == CC_BOOLEAN) std::printf("\t%zu\t%s\n", k + 1, c.boolean ? "true" : "false");
      else std::printf("\t%zu\tnil\n", k + 1);
    }
  }
  for (const ST_CHUNK_FUNCTION& nested : f.functions) List(nested, false, full);
}

void WriteOutput(const ST_LUAC_OPTIONS& o, const ST_CHUNK_FUNCTION& main) {
  std::string bytes;
  std::string error;
  if (!WriteChunk(main, HostChunkLayout(), &bytes, &error)) throw SLuacFailure{"cannot dump: " + error, false};
  // The writer keeps a copy of each piece before writing it.
  g_CapturedPieces.push_back(bytes);
  if (o.toStdout) {
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (!written || std::fflush(stdout) != 0) throw SLuacFailure{"cannot write " + o.output, false};
    return;
  }
  // The output replaces whatever has its name; a link there is not written through.
  if (!WriteFreshFile(o.output, bytes, false, &error)) throw SLuacFailure{error, false};
}

int Run(int argc, char** argv, std::string& program) {
  const ST_LUAC_OPTIONS o = ParseOptions(argc, argv);
  program = o.program;
  if (o.version != 0) {
    std::printf("%s  %s\n", LUA_RELEASE, LUA_COPYRIGHT);
    if (o.inputs.empty()) return 0;
  }
  if (o.inputs.empty()) throw SLuacFailure{"no input files given", true};

  // The inputs are the scripts' output (a save's text): they are compiled as the scripts'
  // own chunks are loaded, text only and within the scripts' memory cap and time budget.
  std::unique_ptr<lua_State, SStateCloser> state(NewSideState(ScriptLimitsFromEnvironment()));
  if (!state) throw SLuacFailure{"not enough memory for state", false};
  lua_State* L = state.get();
  std::vector<ST_CHUNK_FUNCTION> parts;
  for (const std::string& input : o.inputs) {
    const char* name = input == "-" ? nullptr : input.c_str();
    const int status = LoadTextFile(L, name, CheckSideStateTime);
    if (status != 0) {
      const char* text = lua_tostring(L, -1);
      std::string message = text != nullptr ? text : "cannot load " + input;
      // Lua's own messages name the file; these do not.
      if (status == LUA_ERRMEM || status == LUA_ERRRUN || message == PRECOMPILED_REFUSED)
        message = (name != nullptr ? input : std::string("stdin")) + ": " + message;
      throw SLuacFailure{message, false};
    }
    parts.push_back(TakeFunction(L));
    lua_pop(L, 1);
  }
  ST_CHUNK_FUNCTION main = parts.size() == 1 ? std::move(parts.front()) : Combine(std::move(parts));
  if (o.stripping) StripChunk(main);
  if (o.listing != 0) List(main, true, o.listing > 1);
  if (o.dumping) WriteOutput(o, main);
  return 0;
}

}  // namespace

int LuacMain(int argc, char** argv, std::string* message) {
  LuacClearCapture();
  std::string program = argc > 0 && argv[0] != nullptr && argv[0][0] != 0 ? argv[0] : "luac";
  try {
    return Run(argc, argv, program);
  } catch (const SLuacFailure& failure) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), failure.message.c_str());
    if (failure.usage) std::fprintf(stderr, USAGE_TEXT, program.c_str());
    if (message != nullptr) *message = failure.message;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: not enough memory\n", program.c_str());
    if (message != nullptr) *message = "not enough memory";
  }
  return 1;
}

const std::vector<std::string>& LuacCapturedPieces() { return g_CapturedPieces; }

std::string LuacCapturedBytes() {
  std::string joined;
  for (const std::string& piece : g_CapturedPieces) joined += piece;
  return joined;
}

void LuacClearCapture() {
  g_CapturedPieces.clear();
  g_CapturedPieces.shrink_to_fit();
}

}  // namespace nScript
