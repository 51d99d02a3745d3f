#include "script/SaveChunk.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include <lua.hpp>

#include "script/FloatToNumber.h"

namespace nScript {

static_assert(std::endian::native == std::endian::little, "chunks are read and written little-endian");
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "numbers are IEEE single and double");

ST_CHUNK_LAYOUT HostChunkLayout() {
  return ST_CHUNK_LAYOUT{static_cast<std::uint8_t>(sizeof(int)), static_cast<std::uint8_t>(sizeof(std::size_t)), 4,
                         static_cast<std::uint8_t>(sizeof(lua_Number)), 0};
}

std::string ChunkHeader(const ST_CHUNK_LAYOUT& layout) {
  const char bytes[CHUNK_HEADER_SIZE] = {'\x1B', 'L', 'u', 'a', '\x51', 0, 1,
                                         static_cast<char>(layout.sizeInt), static_cast<char>(layout.sizeSizeT),
                                         static_cast<char>(layout.sizeInstruction),
                                         static_cast<char>(layout.sizeNumber), static_cast<char>(layout.integral)};
  return std::string(bytes, CHUNK_HEADER_SIZE);
}

namespace {

bool SupportedLayout(const ST_CHUNK_LAYOUT& layout) {
  return layout.sizeInt == 4 && (layout.sizeSizeT == 4 || layout.sizeSizeT == 8) && layout.sizeInstruction == 4 &&
         (layout.sizeNumber == 4 || layout.sizeNumber == 8) && layout.integral == 0;
}

// Reads the chunk front to back; every read checks the bytes that are left first.
class CChunkReader {
 public:
  CChunkReader(const std::uint8_t* data, std::size_t size, const ST_CHUNK_LAYOUT& layout)
      : m_pData(data), m_nLeft(size), m_Layout(layout) {}

  bool Function(ST_CHUNK_FUNCTION& f, int depth) {
    if (depth > MAX_CHUNK_DEPTH) return Fail("functions nest too deeply");
    if (!String(f.source, f.hasSource)) return false;
    if (!Int(f.lineDefined) || !Int(f.lastLineDefined)) return false;
    if (!Byte(f.upvalues) || !Byte(f.parameters) || !Byte(f.varargFlags) || !Byte(f.maxStackSize)) return false;

    std::size_t n = 0;
    if (!Count(n, m_Layout.sizeInstruction)) return false;
    f.code.resize(n);
    for (std::uint32_t& instruction : f.code) {
      std::memcpy(&instruction, m_pData, 4);
      Skip(4);
    }

    // Lists of records grow as their records are read, so that a count that the bytes
    // cannot back costs no memory up front (nested functions could multiply it).
    if (!Count(n, 1)) return false;  // a constant takes at least its type byte
    for (std::size_t i = 0; i < n; ++i) {
      if (!Constant(f.constants.emplace_back())) return false;
    }
    // A nested function takes at least its fixed fields.
    if (!Count(n, m_Layout.sizeSizeT + 2 * m_Layout.sizeInt + 4)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!Function(f.functions.emplace_back(), depth + 1)) return false;
    }

    if (!Count(n, m_Layout.sizeInt)) return false;
    f.lineInfo.resize(n);
    for (std::int32_t& line : f.lineInfo) Int(line);
    if (!Count(n, m_Layout.sizeSizeT + 2 * m_Layout.sizeInt)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      ST_CHUNK_LOCAL& local = f.locals.emplace_back();
      bool present = false;
      if (!String(local.name, present) || !Int(local.startPc) || !Int(local.endPc)) return false;
    }
    if (!Count(n, m_Layout.sizeSizeT)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      bool present = false;
      if (!String(f.upvalueNames.emplace_back(), present)) return false;
    }
    return true;
  }

  std::size_t Left() const { return m_nLeft; }
  const std::string& Error() const { return m_sError; }
  bool Fail(const char* reason) {
    if (m_sError.empty()) m_sError = reason;
    return false;
  }

 private:
  void Skip(std::size_t n) {
    m_pData += n;
    m_nLeft -= n;
  }
  bool Byte(std::uint8_t& value) {
    if (m_nLeft < 1) return Fail("the chunk ends early");
    value = *m_pData;
    Skip(1);
    return true;
  }
  bool Int(std::int32_t& value) {
    if (m_nLeft < 4) return Fail("the chunk ends early");
    std::memcpy(&value, m_pData, 4);
    Skip(4);
    return true;
  }
  bool SizeT(std::uint64_t& value) {
    if (m_nLeft < m_Layout.sizeSizeT) return Fail("the chunk ends early");
    value = 0;
    std::memcpy(&value, m_pData, m_Layout.sizeSizeT);
    Skip(m_Layout.sizeSizeT);
    return true;
  }
  // A count of items each taking at least `itemSize` bytes: it must be non-negative and the
  // items must fit in what is left.
  bool Count(std::size_t& n, std::size_t itemSize) {
    std::int32_t count = 0;
    if (!Int(count)) return false;
    if (count < 0) return Fail("a negative count");
    if (static_cast<std::uint64_t>(count) > m_nLeft / itemSize) return Fail("a count larger than the chunk");
    n = static_cast<std::size_t>(count);
    return true;
  }
  // Lua's strings: a length (0 for none), then that many bytes, the last of them a zero.
  bool String(std::string& text, bool& present) {
    std::uint64_t length = 0;
    if (!SizeT(length)) return false;
    present = length != 0;
    text.clear();
    if (length == 0) return true;
    if (length > m_nLeft) return Fail("a string longer than the chunk");
    if (m_pData[length - 1] != 0) return Fail("a string without its terminating zero");
    text.assign(reinterpret_cast<const char*>(m_pData), static_cast<std::size_t>(length - 1));
    Skip(static_cast<std::size_t>(length));
    return true;
  }
  bool Constant(ST_CHUNK_CONSTANT& k) {
    std::uint8_t type = 0;
    if (!Byte(type)) return false;
    switch (type) {
      case CC_NIL:
        k.type = CC_NIL;
        return true;
      case CC_BOOLEAN: {
        std::uint8_t value = 0;
        if (!Byte(value)) return false;
        k.type = CC_BOOLEAN;
        k.boolean = value != 0;
        return true;
      }
      case CC_NUMBER:
        k.type = CC_NUMBER;
        if (m_nLeft < m_Layout.sizeNumber) return Fail("the chunk ends early");
        if (m_Layout.sizeNumber == 4) {
          float value = 0.0f;
          std::memcpy(&value, m_pData, 4);
          k.number = FloatToNumber(value);
        } else {
          std::memcpy(&k.number, m_pData, 8);
        }
        Skip(m_Layout.sizeNumber);
        return true;
      case CC_STRING: {
        bool present = false;
        k.type = CC_STRING;
        if (!String(k.text, present)) return false;
        if (!present) return Fail("a string constant without a string");
        return true;
      }
      default:
        return Fail("a constant of an unknown type");
    }
  }

  const std::uint8_t* m_pData;
  std::size_t m_nLeft;
  ST_CHUNK_LAYOUT m_Layout;
  std::string m_sError;
};

class CChunkWriter {
 public:
  CChunkWriter(std::string& out, const ST_CHUNK_LAYOUT& layout) : m_Out(out), m_Layout(layout) {}

  bool Function(const ST_CHUNK_FUNCTION& f) {
    if (!String(f.source, f.hasSource)) return false;
    Int(f.lineDefined);
    Int(f.lastLineDefined);
    for (std::uint8_t b : {f.upvalues, f.parameters, f.varargFlags, f.maxStackSize}) m_Out.push_back(static_cast<char>(b));
    if (!Count(f.code.size())) return false;
    for (std::uint32_t instruction : f.code) m_Out.append(reinterpret_cast<const char*>(&instruction), 4);
    if (!Count(f.constants.size())) return false;
    for (const ST_CHUNK_CONSTANT& k : f.constants) {
      if (!Constant(k)) return false;
    }
    if (!Count(f.functions.size())) return false;
    for (const ST_CHUNK_FUNCTION& nested : f.functions) {
      if (!Function(nested)) return false;
    }
    if (!Count(f.lineInfo.size())) return false;
    for (std::int32_t line : f.lineInfo) Int(line);
    if (!Count(f.locals.size())) return false;
    for (const ST_CHUNK_LOCAL& local : f.locals) {
      if (!String(local.name, true)) return false;
      Int(local.startPc);
      Int(local.endPc);
    }
    if (!Count(f.upvalueNames.size())) return false;
    for (const std::string& name : f.upvalueNames) {
      if (!String(name, true)) return false;
    }
    return true;
  }

  const std::string& Error() const { return m_sError; }

 private:
  void Int(std::int32_t value) { m_Out.append(reinterpret_cast<const char*>(&value), 4); }
  bool Count(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      m_sError = "a count too large for the chunk";
      return false;
    }
    Int(static_cast<std::int32_t>(n));
    return true;
  }
  bool String(const std::string& text, bool present) {
    const std::uint64_t length = present ? static_cast<std::uint64_t>(text.size()) + 1 : 0;
    if (m_Layout.sizeSizeT == 4 && length > 0xFFFFFFFFull) {
      m_sError = "a string too long for the chunk";
      return false;
    }
    m_Out.append(reinterpret_cast<const char*>(&length), m_Layout.sizeSizeT);
    if (present) m_Out.append(text.c_str(), text.size() + 1);
    return true;
  }
  bool Constant(const ST_CHUNK_CONSTANT& k) {
    m_Out.push_back(static_cast<char>(k.type));
    switch (k.type) {
      case CC_NIL:
        return true;
      case CC_BOOLEAN:
        m_Out.push_back(k.boolean ? 1 : 0);
        return true;
      case CC_NUMBER:
        if (m_Layout.sizeNumber == 4) {
          const float value = ToFloat(k.number);
          m_Out.append(reinterpret_cast<const char*>(&value), 4);
        } else {
          m_Out.append(reinterpret_cast<const char*>(&k.number), 8);
        }
        return true;
      case CC_STRING:
        return String(k.text, true);
    }
    m_sError = "a constant of an unknown type";
    return false;
  }
  // Rounds to the nearest float; beyond the float range an infinity, never undefined.
  static float ToFloat(double value) {
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
  }

  std::string& m_Out;
  ST_CHUNK_LAYOUT m_Layout;
  std::string m_sError;
};

void SetError(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
}

}  // namespace

bool ReadChunk(const std::uint8_t* data, std::size_t size, const ST_CHUNK_LAYOUT& layout, ST_CHUNK_FUNCTION* main,
               std::string* error) {
  if (!SupportedLayout(layout)) {
    SetError(error, "an unsupported chunk layout");
    return false;
  }
  if (data == nullptr || size < CHUNK_HEADER_SIZE) {
    SetError(error, size == 0 ? "the file is empty" : "the chunk is shorter than its header");
    return false;
  }
  const std::string header = ChunkHeader(layout);
  if (std::memcmp(data, header.data(), CHUNK_HEADER_SIZE) != 0) {
    SetError(error, std::memcmp(data, "\x1BLua", 4) == 0 ? "a compiled chunk of another layout or version"
                                                         : "not a compiled Lua chunk");
    return false;
  }
  CChunkReader reader(data + CHUNK_HEADER_SIZE, size - CHUNK_HEADER_SIZE, layout);
  ST_CHUNK_FUNCTION function;
  if (!reader.Function(function, 0)) {
    SetError(error, reader.Error());
    return false;
  }
  if (reader.Left() != 0) {
    SetError(error, "bytes after the end of the chunk");
    return false;
  }
  if (main != nullptr) *main = std::move(function);
  return true;
}

bool ReadChunk(const std::string& bytes, const ST_CHUNK_LAYOUT& layout, ST_CHUNK_FUNCTION* main, std::string* error) {
  return ReadChunk(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), layout, main, error);
}

bool WriteChunk(const ST_CHUNK_FUNCTION& main, const ST_CHUNK_LAYOUT& layout, std::string* bytes, std::string* error) {
  if (!SupportedLayout(layout)) {
    SetError(error, "an unsupported chunk layout");
    return false;
  }
  std::string out = ChunkHeader(layout);
  CChunkWriter writer(out, layout);
  if (!writer.Function(main)) {
    SetError(error, writer.Error());
    return false;
  }
  *bytes = std::move(out);
  return true;
}

void StripChunk(ST_CHUNK_FUNCTION& function) {
  function.hasSource = false;
  function.source.clear();
  function.lineInfo.clear();
  function.locals.clear();
  function.upvalueNames.clear();
  for (ST_CHUNK_FUNCTION& nested : function.functions) StripChunk(nested);
}

bool HostChunkToSaveChunk(const std::string& host, std::string* save, std::string* error) {
  ST_CHUNK_FUNCTION main;
  if (!ReadChunk(host, HostChunkLayout(), &main, error)) return false;
  StripChunk(main);
  return WriteChunk(main, SAVE_CHUNK_LAYOUT, save, error);
}

bool SaveChunkToHostChunk(const std::string& save, std::string* host, std::string* error) {
  ST_CHUNK_FUNCTION main;
  if (!ReadChunk(save, SAVE_CHUNK_LAYOUT, &main, error)) return false;
  return WriteChunk(main, HostChunkLayout(), host, error);
}

}  // namespace nScript
