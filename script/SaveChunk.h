#pragma once
// Compiled Lua chunks between this build's own layout and the layout of saved games.
//
// A saved game holds a compiled Lua 5.1 chunk whose header says: 4-byte int, 4-byte size_t,
// 4-byte instruction and 4-byte numbers (single-precision floats). The Lua linked here
// counts with doubles and an 8-byte size_t, so what lua_dump writes differs in the width
// of every length and every number constant. ReadChunk takes a chunk of either layout
// apart into ST_CHUNK_FUNCTION records, WriteChunk puts it together in either layout.
//
// Chunks come from files, so the reader trusts nothing: the header must be exactly the 12
// bytes of the layout, every count and length must fit in the bytes that are left,
// functions nest at most MAX_CHUNK_DEPTH deep, and the chunk must end where its main
// function ends. Anything else is refused with a message; nothing is read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nScript {

struct ST_CHUNK_LAYOUT {
  std::uint8_t sizeInt;
  std::uint8_t sizeSizeT;
  std::uint8_t sizeInstruction;
  std::uint8_t sizeNumber;  // 4: float, 8: double
  std::uint8_t integral;    // 0: numbers are not integral
};

// The layout of saved games.
constexpr ST_CHUNK_LAYOUT SAVE_CHUNK_LAYOUT{4, 4, 4, 4, 0};
// The layout of this build's lua_dump.
ST_CHUNK_LAYOUT HostChunkLayout();

constexpr std::size_t CHUNK_HEADER_SIZE = 12;
constexpr int MAX_CHUNK_DEPTH = 200;

// The 12 header bytes of a layout: ESC "Lua", 0x51, 0 (official), 1 (little-endian), the
// four sizes and the integral flag.
std::string ChunkHeader(const ST_CHUNK_LAYOUT& layout);

// Lua 5.1 constant types as the chunk stores them.
enum E_CHUNK_CONSTANT : std::uint8_t { CC_NIL = 0, CC_BOOLEAN = 1, CC_NUMBER = 3, CC_STRING = 4 };

struct ST_CHUNK_CONSTANT {
  E_CHUNK_CONSTANT type = CC_NIL;
  bool boolean = false;
  double number = 0.0;
  std::string text;
};

struct ST_CHUNK_LOCAL {
  std::string name;
  std::int32_t startPc = 0;
  std::int32_t endPc = 0;
};

// One function prototype, as the chunk lays it out.
struct ST_CHUNK_FUNCTION {
  bool hasSource = false;  // false: no source name stored (a nested function's is its parent's)
  std::string source;
  std::int32_t lineDefined = 0;
  std::int32_t lastLineDefined = 0;
  std::uint8_t upvalues = 0;
  std::uint8_t parameters = 0;
  std::uint8_t varargFlags = 0;
  std::uint8_t maxStackSize = 0;
  std::vector<std::uint32_t> code;
  std::vector<ST_CHUNK_CONSTANT> constants;
  std::vector<ST_CHUNK_FUNCTION> functions;
  // Debug information.
  std::vector<std::int32_t> lineInfo;
  std::vector<ST_CHUNK_LOCAL> locals;
  std::vector<std::string> upvalueNames;
};

// Takes a chunk of the layout apart. False (with the reason in *error) for anything but a
// whole, well-formed chunk.
bool ReadChunk(const std::uint8_t* data, std::size_t size, const ST_CHUNK_LAYOUT& layout, ST_CHUNK_FUNCTION* main,
               std::string* error);
bool ReadChunk(const std::string& bytes, const ST_CHUNK_LAYOUT& layout, ST_CHUNK_FUNCTION* main, std::string* error);

// Puts the chunk together in the layout. Numbers written as floats are rounded to the
// nearest float (beyond the float range: an infinity of the same sign). False (with the
// reason) only when a length does not fit the layout's size_t.
bool WriteChunk(const ST_CHUNK_FUNCTION& main, const ST_CHUNK_LAYOUT& layout, std::string* bytes, std::string* error);

// Drops the debug information of the function and of every nested one: source name, line
// information, local and upvalue names.
void StripChunk(ST_CHUNK_FUNCTION& function);

// lua_dump's chunk to the saved-game layout (stripped) and back. Float constants read from a
// saved game become the double of their shortest decimal form (0.1f gives 0.1).
bool HostChunkToSaveChunk(const std::string& host, std::string* save, std::string* error);
bool SaveChunkToHostChunk(const std::string& save, std::string* host, std::string* error);

}  // namespace nScript
