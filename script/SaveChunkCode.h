#pragma once
// What a saved game's code may do. The text that utils.SaveToFileTable writes is one
// assignment of a table constructor to a global, so its compiled form uses only a handful
// of instructions: make tables, load constants, store fields, set the global, and divide
// constants (how the text spells infinities and NaN). A loaded save is held to exactly that:
// one function with no nested functions and no upvalues, only those instructions, every
// register below the function's stack size, every constant index inside its constant list,
// every skip landing inside the code, table size hints bounded by the code's length, and a
// final return of nothing. A list constructor of more than 511 blocks of 50 items stores a
// block number as a word of data after its SETLIST: the word is skipped, never checked as an
// instruction, must be a block number the code can have reached, and no skip may land on it.
// Such code cannot call anything, loop or reach outside the tables it makes, whatever its
// environment holds; Lua's own check of the code runs after this one.
#include <string>

#include "script/SaveChunk.h"

namespace nScript {

// Lua 5.1's instruction set, in its numbering.
enum E_LUA_OPCODE : unsigned {
  LOP_MOVE, LOP_LOADK, LOP_LOADBOOL, LOP_LOADNIL, LOP_GETUPVAL, LOP_GETGLOBAL, LOP_GETTABLE, LOP_SETGLOBAL,
  LOP_SETUPVAL, LOP_SETTABLE, LOP_NEWTABLE, LOP_SELF, LOP_ADD, LOP_SUB, LOP_MUL, LOP_DIV, LOP_MOD, LOP_POW,
  LOP_UNM, LOP_NOT, LOP_LEN, LOP_CONCAT, LOP_JMP, LOP_EQ, LOP_LT, LOP_LE, LOP_TEST, LOP_TESTSET, LOP_CALL,
  LOP_TAILCALL, LOP_RETURN, LOP_FORLOOP, LOP_FORPREP, LOP_TFORLOOP, LOP_SETLIST, LOP_CLOSE, LOP_CLOSURE,
  LOP_VARARG, LOP_COUNT
};

// The name Lua's listings give the opcode ("?" beyond the set).
const char* LuaOpcodeName(unsigned opcode);

// Fields of an instruction: opcode 6 bits, A 8, C 9, B 9 (Bx = B and C together, 18 bits).
inline unsigned InstrOp(std::uint32_t i) { return i & 0x3Fu; }
inline unsigned InstrA(std::uint32_t i) { return (i >> 6) & 0xFFu; }
inline unsigned InstrC(std::uint32_t i) { return (i >> 14) & 0x1FFu; }
inline unsigned InstrB(std::uint32_t i) { return (i >> 23) & 0x1FFu; }
inline unsigned InstrBx(std::uint32_t i) { return (i >> 14) & 0x3FFFFu; }

// True when the chunk's main function is a table constructor as described above; otherwise
// false with the reason.
bool CheckSaveCode(const ST_CHUNK_FUNCTION& main, std::string* error);

}  // namespace nScript
