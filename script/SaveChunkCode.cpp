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
    for (std::size_t pc = 0; pc < m_F.code.size(); ++pc) {
      if (!Instruction(pc)) return Fail(error, "a saved game's code does more than build a table");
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

  bool Instruction(std::size_t pc) const {
    const std::uint32_t i = m_F.code[pc];
    const unsigned a = InstrA(i), b = InstrB(i), c = InstrC(i);
    switch (InstrOp(i)) {
      case LOP_MOVE:
        return Register(a) && Register(b);
      case LOP_LOADK:
        return Register(a) && Constant(InstrBx(i));
      case LOP_LOADBOOL:
        // A set C skips the next instruction, which must exist.
        return Register(a) && (c == 0 || pc + 2 < m_F.code.size());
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
        // B values above A go in; B 0 (up to the stack top) and C 0 (the block number in the
        // next instruction) do not come from a constructor of plain values.
        return b != 0 && c != 0 && a + b < m_F.maxStackSize;
      case LOP_DIV:
        return Register(a) && NumberConstant(b) && NumberConstant(c);
      case LOP_RETURN:
        return b == 1 && pc + 1 == m_F.code.size();
      default:
        return false;
    }
  }

  const ST_CHUNK_FUNCTION& m_F;
};

}  // namespace

bool CheckSaveCode(const ST_CHUNK_FUNCTION& main, std::string* error) {
  std::string reason;
  const bool ok = CCodeCheck(main).Run(reason);
  if (!ok && error != nullptr) *error = reason;
  return ok;
}

}  // namespace nScript
