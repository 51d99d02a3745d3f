#include "script/SaveChunkCode.h"

#include <cstdint>

namespace nScript {

const char* LuaOpcodeName(unsigned opcode) {
  static const char* const NAMES[LOP_COUNT] = {
      "MOVE",   "LOADK", "LOADBOOL", "LOADNIL", "GETUPVAL", "GETGLOBAL", "GETTABLE", "SETGLOBAL",
      "SETUPVAL", "SETTABLE", "NEWTABLE", "SELF", "ADD",   "SUB",     "MUL",     "DIV",
      "MOD",    "POW",   "UNM",      "NOT",     "LEN",      "CONCAT",    "JMP",      "EQ",
      "LT",     "LE",    "TEST",     "TESTSET", "CALL",     "TAILCALL",  "RETURN",   "FORLOOP",
      "FORPREP", "TFORLOOP", "SETLIST", "CLOSE",  "CLOSURE",  "VARARG"};
  return opcode < LOP_COUNT ? NAMES[opcode] : "?";
}

namespace {

constexpr unsigned RK_CONSTANT = 1u << 8;  // an RK operand with this bit names a constant

class CCodeCheck {
 public:
  explicit CCodeCheck(const ST_CHUNK_FUNCTION& f) : m_F(f) {}

  bool Run(std::string& error) {
    if (!m_F.functions.empty()) return Fail(error, "a saved game holds nested functions");
    if (m_F.upvalues != 0 || m_F.parameters != 0) return Fail(error, "a saved game's code takes upvalues or parameters");
    if (m_F.code.empty() || InstrOp(m_F.code.back()) != LOP_RETURN)
      return Fail(error, "a saved game's code does not end with a return");
    for (std::size_t pc = 0; pc < m_F.code.size();) {
      const std::size_t words = Instruction(pc);
      if (words == 0) return Fail(error, "a saved game's code does more than build a table");
      pc += words;
    }
    return true;
  }

 private:
  static bool Fail(std::string& error, const char* reason) {
    error = reason;
    return false;
  }
  bool Register(unsigned r) const { return r < m_F.maxStackSize; }
  bool Constant(unsigned k) const { return k < m_F.constants.size(); }
  bool RK(unsigned x) const { return (x & RK_CONSTANT) != 0 ? Constant(x & ~RK_CONSTANT) : Register(x); }
  bool NumberConstant(unsigned x) const {
    return (x & RK_CONSTANT) != 0 && Constant(x & ~RK_CONSTANT) &&
           m_F.constants[x & ~RK_CONSTANT].type == CC_NUMBER;
  }
  // Lua's "floating point byte" of a table size hint.
  static std::uint64_t SizeHint(unsigned x) {
    const unsigned e = (x >> 3) & 31u;
    return e == 0 ? x : static_cast<std::uint64_t>((x & 7u) + 8u) << (e - 1);
  }

  // A SETLIST whose block number is the next word, not an instruction.
  static bool LongSetList(std::uint32_t i) { return InstrOp(i) == LOP_SETLIST && InstrC(i) == 0; }

  // The words the instruction at pc takes (1, or 2 with a word of data after it), or 0 when
  // it is refused.
  std::size_t Instruction(std::size_t pc) {
    const std::uint32_t i = m_F.code[pc];
    const unsigned a = InstrA(i), b = InstrB(i), c = InstrC(i);
    switch (InstrOp(i)) {
      case LOP_MOVE:
        return Register(a) && Register(b);
      case LOP_LOADK:
        return Register(a) && Constant(InstrBx(i));
      case LOP_LOADBOOL:
        // A set C skips the next instruction, which must exist and must not be one whose
        // data word the skip would land on and run.
        return Register(a) && (c == 0 || (pc + 2 < m_F.code.size() && !LongSetList(m_F.code[pc + 1])));
      case LOP_LOADNIL:
        return a <= b && Register(b);
      case LOP_SETGLOBAL:
        return Register(a) && Constant(InstrBx(i)) && m_F.constants[InstrBx(i)].type == CC_STRING;
      case LOP_SETTABLE:
        return Register(a) && RK(b) && RK(c);
      case LOP_NEWTABLE: {
        // The compiler's hints come from the constructor's items, each of which costs code.
        const std::uint64_t bound = 2 * static_cast<std::uint64_t>(m_F.code.size()) + 16;
        return Register(a) && SizeHint(b) <= bound && SizeHint(c) <= bound;
      }
      case LOP_SETLIST:
        // B values above A go in as block C of 50 items; B 0 (up to the stack top) does not
        // come from a constructor of plain values.
        if (b == 0 || a + b >= m_F.maxStackSize) return 0;
        ++m_nSetLists;
        if (c != 0) return 1;
        // Beyond 511 blocks the compiler writes C 0 and the block number as the next word,
        // which Lua reads as data and never runs. The word must not be the final return, and
        // each block before it has a SETLIST of its own, so its number is at most theirs.
        if (pc + 2 >= m_F.code.size()) return 0;
        return m_F.code[pc + 1] >= 1 && m_F.code[pc + 1] <= m_nSetLists ? 2 : 0;
      case LOP_DIV:
        return Register(a) && NumberConstant(b) && NumberConstant(c);
      case LOP_RETURN:
        return b == 1 && pc + 1 == m_F.code.size();
      default:
        return 0;
    }
  }

  const ST_CHUNK_FUNCTION& m_F;
  std::uint64_t m_nSetLists = 0;  // SETLIST instructions met so far
};

}  // namespace

bool CheckSaveCode(const ST_CHUNK_FUNCTION& main, std::string* error) {
  std::string reason;
  const bool ok = CCodeCheck(main).Run(reason);
  if (!ok && error != nullptr) *error = reason;
  return ok;
}

}  // namespace nScript
