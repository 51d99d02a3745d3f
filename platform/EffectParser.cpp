/*
 * Parses the text of an effect into an EffectDescription: parameters, samplers, shader blocks, and
 * techniques with their passes and states. ParseEffect runs a Parser, which pulls tokens from a
 * Lexer with one token of lookahead and appends each finished declaration to the description.
 * Shader bodies are not split into tokens; the Lexer copies their raw text up to the closing
 * brace. Names that states refer to are looked up after the whole text is read. The first error is
 * thrown as a ParseError with its line, and ParseEffect turns it into a false result and an
 * emptied description.
 */
#include "platform/EffectParser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

namespace {

// Nothing between the throw and ParseEffect catches this, so one parse reports one error.
struct ParseError {
  int line;
  std::string message;
};

// text holds what the parser needs, not the raw spelling: strings come without quotes and with
// escapes resolved, numbers without their suffix.
struct Token {
  enum class Type { End, Ident, Number, String, Punct };
  Type type = Type::End;
  std::string text;
  int line = 1;
  bool Is(char c) const { return type == Type::Punct && text.size() == 1 && text[0] == c; }
  bool IsIdent(std::string_view word) const { return type == Type::Ident && text == word; }
};

// Reads the caller's characters in place, so they must stay valid while the Lexer is used. At the
// end of the text it keeps returning End, so the parser's loops stop with an error on an unclosed
// block.
class Lexer {
 public:
  Lexer(const char* begin, const char* end) : p_(begin), end_(end) {}

  // The reference points at next_, which a later read overwrites. It survives the Next that takes
  // the same token, since that changes only peeked_; callers that need a token for longer copy it.
  const Token& Peek() {
    if (!peeked_) {
      next_ = Read();
      peeked_ = true;
    }
    return next_;
  }

  Token Next() {
    Peek();
    peeked_ = false;
    return next_;
  }

  // The raw text up to the '}' that closes the '{' just read (braces inside GLSL comments do
  // not count). The closing brace is consumed.
  std::string Block(int* firstLine) {
    // The body is copied from p_, and a token read ahead would already have moved p_ into it. The
    // callers take '{' with Expect, which reads nothing beyond the brace.
    if (peeked_) throw ParseError{next_.line, "internal: block after a peeked token"};
    *firstLine = line_;
    // The body starts directly after '{', so firstLine is the brace's own line. If the code begins
    // on the next line, the body starts with that newline and line numbers still match.
    const char* start = p_;
    int depth = 1;
    while (p_ < end_) {
      if (p_[0] == '/' && p_ + 1 < end_ && p_[1] == '/') {
        while (p_ < end_ && *p_ != '\n') ++p_;
        // The newline itself is left for the code below, which counts it.
        continue;
      }
      if (p_[0] == '/' && p_ + 1 < end_ && p_[1] == '*') {
        const int open = line_;
        p_ += 2;
        while (p_ + 1 < end_ && !(p_[0] == '*' && p_[1] == '/')) {
          if (*p_ == '\n') ++line_;
          ++p_;
        }
        // The loop stops on the closing pair or with fewer than two characters left. The second
        // case is an unclosed comment, reported at the line where it opened.
        if (p_ + 1 >= end_) throw ParseError{open, "comment not closed"};
        p_ += 2;
        continue;
      }
      const char c = *p_++;
      if (c == '\n') ++line_;
      if (c == '{') ++depth;
      // For "a { b } c }" the depth goes 1, 2, 1, 0, and the copy ends just before the last brace.
      if (c == '}' && --depth == 0) return std::string(start, p_ - 1);
    }
    throw ParseError{*firstLine, "shader block not closed: '}' missing"};
  }

  int Line() const { return peeked_ ? next_.line : line_; }

 private:
  void SkipSpace() {
    while (p_ < end_) {
      if (*p_ == '\n') {
        ++line_;
        ++p_;
      } else if (std::isspace(static_cast<unsigned char>(*p_))) {
        ++p_;
      } else if (p_[0] == '/' && p_ + 1 < end_ && p_[1] == '/') {
        while (p_ < end_ && *p_ != '\n') ++p_;
      } else if (p_[0] == '/' && p_ + 1 < end_ && p_[1] == '*') {
        const int open = line_;
        p_ += 2;
        while (p_ + 1 < end_ && !(p_[0] == '*' && p_[1] == '/')) {
          if (*p_ == '\n') ++line_;
          ++p_;
        }
        if (p_ + 1 >= end_) throw ParseError{open, "comment not closed"};
        p_ += 2;
      } else {
        return;
      }
    }
  }

  Token Read() {
    SkipSpace();
    Token t;
    t.line = line_;
    // The type is still End and p_ does not move, so each further read gives End again.
    if (p_ >= end_) return t;
    const char c = *p_;
    // The ctype functions are undefined for negative values other than EOF, which a plain char can
    // hold for non-ASCII text, hence the casts.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const char* start = p_;
      while (p_ < end_ && (std::isalnum(static_cast<unsigned char>(*p_)) || *p_ == '_')) ++p_;
      t.type = Token::Type::Ident;
      t.text.assign(start, p_);
      return t;
    }
    // A sign is not part of the token: "-1.5" gives '-' and then "1.5", which Parser::Number
    // joins. A '.' starts a number only before a digit.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && p_ + 1 < end_ && std::isdigit(static_cast<unsigned char>(p_[1])))) {
      const char* start = p_;
      if (c == '0' && p_ + 1 < end_ && (p_[1] == 'x' || p_[1] == 'X')) {
        p_ += 2;
        while (p_ < end_ && std::isxdigit(static_cast<unsigned char>(*p_))) ++p_;
      } else {
        while (p_ < end_ && (std::isdigit(static_cast<unsigned char>(*p_)) || *p_ == '.')) ++p_;
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
          ++p_;
          if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
          while (p_ < end_ && std::isdigit(static_cast<unsigned char>(*p_))) ++p_;
        }
      }
      t.type = Token::Type::Number;
      // Taken before the suffix is skipped, so "1.5f" is kept as "1.5". In a hexadecimal number an
      // f was already read as a digit, so 0x1f keeps its value 31.
      t.text.assign(start, p_);
      // Suffixes of HLSL literals.
      while (p_ < end_ && (*p_ == 'f' || *p_ == 'F' || *p_ == 'h' || *p_ == 'H' || *p_ == 'u' || *p_ == 'U' ||
                           *p_ == 'l' || *p_ == 'L'))
        ++p_;
      return t;
    }
    if (c == '"') {
      ++p_;
      t.type = Token::Type::String;
      while (p_ < end_ && *p_ != '"') {
        if (*p_ == '\n') throw ParseError{line_, "string not closed on its line"};
        if (*p_ == '\\' && p_ + 1 < end_) {
          ++p_;
          // Only n and t are special after a backslash. Other characters stand for themselves, so
          // a quote can be put into the string without ending it.
          t.text += *p_ == 'n' ? '\n' : *p_ == 't' ? '\t' : *p_;
          ++p_;
          continue;
        }
        t.text += *p_++;
      }
      if (p_ >= end_) throw ParseError{t.line, "string not closed"};
      ++p_;
      return t;
    }
    // Relies on ParseEffect ending the text at the first zero byte, since strchr would match a
    // zero with the terminator of its own list.
    if (std::strchr("{}()[]<>=;,:|-+", c) != nullptr) {
      ++p_;
      t.type = Token::Type::Punct;
      t.text.assign(1, c);
      return t;
    }
    throw ParseError{line_, std::string("unexpected character '") + c + "'"};
  }

  const char* p_;
  const char* end_;
  int line_ = 1;
  Token next_;
  bool peeked_ = false;
};

// The shape is rows by columns, and vectors have one row: float3 is 1 by 3 and takes three initial
// values, float3x3 takes nine.
struct TypeInfo {
  const char* name;
  EffectParamType type;
  int rows, columns;
};

// Spelling must match exactly, including case. The table serves declarations and also calls such
// as float4(...) in initializers and state values, so a new row affects both.
constexpr TypeInfo kTypes[] = {
    {"bool", EffectParamType::Bool, 1, 1},      {"BOOL", EffectParamType::Bool, 1, 1},
    {"int", EffectParamType::Int, 1, 1},        {"dword", EffectParamType::Int, 1, 1},
    {"DWORD", EffectParamType::Int, 1, 1},      {"int2", EffectParamType::Int, 1, 2},
    {"int3", EffectParamType::Int, 1, 3},       {"int4", EffectParamType::Int, 1, 4},
    {"float", EffectParamType::Float, 1, 1},    {"half", EffectParamType::Float, 1, 1},
    {"float2", EffectParamType::Float, 1, 2},   {"float3", EffectParamType::Float, 1, 3},
    {"float4", EffectParamType::Float, 1, 4},   {"vector", EffectParamType::Float, 1, 4},
    {"float3x3", EffectParamType::Float, 3, 3}, {"float4x4", EffectParamType::Float, 4, 4},
    {"matrix", EffectParamType::Float, 4, 4},   {"string", EffectParamType::String, 1, 1},
    {"texture", EffectParamType::Texture, 1, 1}, {"texture2D", EffectParamType::Texture, 1, 1},
    {"Texture", EffectParamType::Texture, 1, 1},
};

const TypeInfo* FindType(const std::string& name) {
  for (const TypeInfo& t : kTypes)
    if (name == t.name) return &t;
  return nullptr;
}

bool IsQualifier(const std::string& word) {
  return word == "uniform" || word == "shared" || word == "static" || word == "const" || word == "extern";
}

bool IsSamplerType(const std::string& word) { return word == "sampler" || word == "sampler2D" || word == "sampler_2d"; }


// Recursive descent. Technique, Pass, Shader, Parameter and Sampler are entered after their first
// word was taken and return with their closing token taken. The description must outlive the
// Parser and start empty, because the methods only append to it.
class Parser {
 public:
  Parser(const char* begin, const char* end, EffectDescription* out) : lex_(begin, end), out_(out) {}

  void Run() {
    while (lex_.Peek().type != Token::Type::End) {
      const Token t = lex_.Next();
      if (t.type != Token::Type::Ident) Fail(t, "expected a declaration, found '" + t.text + "'");
      if (t.text == "technique" || t.text == "technique9") {
        Technique(t);
      } else if (t.text == "vertex_shader" || t.text == "pixel_shader") {
        Shader(t, t.text == "vertex_shader" ? EffectShaderBlock::Kind::Vertex : EffectShaderBlock::Kind::Pixel);
      } else if (t.text == "glsl") {
        Expect('{');
        EffectShaderBlock block;
        // These blocks have no name and go into the same list as the named shaders, in the order
        // of the text.
        block.kind = EffectShaderBlock::Kind::Common;
        block.body = lex_.Block(&block.firstLine);
        out_->shaders.push_back(std::move(block));
      } else if (IsQualifier(t.text)) {
        // The qualifier leaves no trace in the description; the next round reads the word after
        // it, so "static const float" is handled as plain float.
        continue;
      } else if (IsSamplerType(t.text)) {
        Sampler(t);
      } else if (const TypeInfo* type = FindType(t.text)) {
        Parameter(t, *type);
      } else {
        Fail(t, "unknown type or keyword '" + t.text + "'");
      }
    }
    Resolve();
  }

 private:
  [[noreturn]] static void Fail(const Token& t, const std::string& message) { throw ParseError{t.line, message}; }
  [[noreturn]] static void Fail(int line, const std::string& message) { throw ParseError{line, message}; }

  static std::string Describe(const Token& t) {
    switch (t.type) {
      case Token::Type::End: return "the end of the file";
      case Token::Type::String: return "\"" + t.text + "\"";
      default: return "'" + t.text + "'";
    }
  }

  void Expect(char c) {
    const Token t = lex_.Next();
    if (!t.Is(c)) Fail(t, std::string("expected '") + c + "', found " + Describe(t));
  }

  // Takes the token only on a match. Optional parts and loop ends rely on a failed test leaving
  // the input as it was.
  bool Accept(char c) {
    if (!lex_.Peek().Is(c)) return false;
    lex_.Next();
    return true;
  }

  // Keywords are not reserved here: any identifier passes, a type name included.
  std::string Name(const char* what) {
    const Token t = lex_.Next();
    if (t.type != Token::Type::Ident) Fail(t, std::string("expected ") + what + ", found " + Describe(t));
    return t.text;
  }

  // A number token (with its sign, or true/false), in *at when asked. A number too large
  // for a double, or a hexadecimal one beyond 64 bits, is an error at its line.
  double Number(const char* what, Token* at = nullptr) {
    Token t = lex_.Next();
    double sign = 1.0;
    if (t.Is('-') || t.Is('+')) {
      sign = t.Is('-') ? -1.0 : 1.0;
      t = lex_.Next();
    }
    // Stored after the sign is gone, so the text is "5" for "-5"; Signed puts the sign back for
    // messages.
    if (at != nullptr) *at = t;
    if (t.IsIdent("true")) return 1.0;
    if (t.IsIdent("false")) return 0.0;
    if (t.type != Token::Type::Number) Fail(t, std::string("expected ") + what + ", found " + Describe(t));
    double value = 0.0;
    if (t.text.size() > 2 && (t.text[1] == 'x' || t.text[1] == 'X')) {
      // On overflow strtoull returns its largest value, which is also a valid input. Only errno
      // tells the two apart, and success does not clear it.
      errno = 0;
      value = static_cast<double>(std::strtoull(t.text.c_str() + 2, nullptr, 16));
      if (errno == ERANGE) Fail(t, "number " + t.text + " out of range");
    } else {
      value = std::strtod(t.text.c_str(), nullptr);
      // strtod returns infinity for a number too large for a double, such as 1e999.
      if (!std::isfinite(value)) Fail(t, "number " + t.text + " out of range");
    }
    return sign * value;
  }

  // Checks a number against what it becomes, before it is converted: a 32-bit value (from
  // -2^31 for negative ints up to 0xFFFFFFFF for colours; fractions are cut toward zero)
  // or a float.
  static bool FitsDword(double n) { return n >= -2147483648.0 && n <= 4294967295.0; }
  static bool FitsFloat(double n) { return std::fabs(n) <= static_cast<double>(FLT_MAX); }
  // Goes through a signed 64-bit integer because converting a negative double straight to an
  // unsigned type is undefined. -1.0 becomes 0xFFFFFFFF, and -1.5 is first cut to -1. The value
  // must have passed FitsDword.
  static DWORD ToDword(double n) { return static_cast<DWORD>(static_cast<std::int64_t>(n)); }

  // A number as written, with its sign.
  static std::string Signed(double n, const Token& at) { return (n < 0 ? "-" : "") + at.text; }

  // A number for a state that takes 32 bits.
  DWORD DwordValue(const char* what, const Token& stateToken) {
    Token at;
    const double n = Number(what, &at);
    if (!FitsDword(n)) Fail(at, "value " + Signed(n, at) + " out of range for '" + stateToken.text + "'");
    return ToDword(n);
  }

  // Annotations: < type name = value; ... > (kept only as a count).
  int Annotations() {
    if (!Accept('<')) return 0;
    int count = 0;
    // A '>' inside a quoted string does not end the list, because it is part of a String token.
    while (!lex_.Peek().Is('>')) {
      const Token t = lex_.Next();
      if (t.type == Token::Type::End) Fail(t, "annotations not closed: '>' missing");
      // The semicolons are what is counted, so two entries that each end with ';' give 2.
      if (t.Is(';')) ++count;
    }
    lex_.Next();
    return count;
  }

  // Numbers of an initializer: a number, { list } (nested lists flatten) or type(list).
  // Lists nest at most kMaxInitializerDepth deep: each level is a recursive call, and a file
  // of nothing but '{' must end in an error rather than in a stack overflow.
  static constexpr int kMaxInitializerDepth = 32;
  // Appends in reading order: {1, {2, 3}, float2(4, 5)} gives 1, 2, 3, 4, 5. It only collects; the
  // callers compare the count with what they need.
  void Initializer(std::vector<double>* numbers, int depth = 0) {
    if (lex_.Peek().Is('{')) {
      const Token open = lex_.Next();
      // depth starts at 0, so 32 open lists are accepted and the 33rd brace fails.
      if (depth >= kMaxInitializerDepth)
        Fail(open, "initializer lists nested deeper than " + std::to_string(kMaxInitializerDepth) + " levels");
      // Only a list with nothing in it closes here. After a comma another value is required, so
      // {1,} is an error.
      if (Accept('}')) return;
      do {
        Initializer(numbers, depth + 1);
      } while (Accept(','));
      Expect('}');
      return;
    }
    const Token& t = lex_.Peek();
    if (t.type == Token::Type::Ident && FindType(t.text) != nullptr) {
      lex_.Next();
      Expect('(');
      do {
        numbers->push_back(Number("a number"));
      } while (Accept(','));
      Expect(')');
      return;
    }
    numbers->push_back(Number("a value"));
  }

  // Samplers and ordinary parameters share one list, so a sampler cannot reuse a parameter's name.
  void AddParam(EffectParam param, const Token& at) {
    for (const EffectParam& p : out_->params)
      if (p.name == param.name) Fail(at, "parameter '" + param.name + "' declared twice");
    out_->params.push_back(std::move(param));
  }

  void Parameter(const Token& typeToken, const TypeInfo& type) {
    EffectParam p;
    p.type = type.type;
    p.rows = type.rows;
    p.columns = type.columns;
    p.line = typeToken.line;
    // A copy, because later reads overwrite the lexer's token while errors further down still need
    // the line of the name.
    const Token nameToken = lex_.Peek();
    p.name = Name("a parameter name");
    if (Accept('[')) {
      const double n = Number("an array length");
      // Tested as a double, so 2.5 is refused rather than cut to 2. The limit also bounds the
      // product below: 4096 elements of 4 by 4 make 65536 values, which fits an int.
      if (n < 1 || n > 4096 || n != std::floor(n)) Fail(nameToken, "bad array length for '" + p.name + "'");
      p.elements = static_cast<int>(n);
      Expect(']');
    }
    if (Accept(':')) p.semantic = Name("a semantic");
    p.annotations = Annotations();
    if (Accept('=')) {
      if (p.type == EffectParamType::String) {
        const Token s = lex_.Next();
        if (s.type != Token::Type::String) Fail(s, "expected a string for '" + p.name + "', found " + Describe(s));
        p.text = s.text;
      } else if (p.type == EffectParamType::Texture) {
        Fail(nameToken, "a texture parameter takes no initial value");
      } else {
        Initializer(&p.numbers);
        // max counts a parameter without an array length as one element. A single number fills the
        // whole parameter: "float4 a[2] = 0.5" needs 1 * 4 * 2 = 8 values and gets 0.5 eight
        // times, while three numbers for it are an error.
        const std::size_t count = static_cast<std::size_t>(p.rows * p.columns * std::max(p.elements, 1));
        if (p.numbers.size() == 1 && count > 1) p.numbers.assign(count, p.numbers[0]);
        if (p.numbers.size() != count)
          Fail(nameToken, "'" + p.name + "' needs " + std::to_string(count) + " initial values, has " +
                              std::to_string(p.numbers.size()));
        // Ints keep 32 bits, floats must be floats; bools only compare with zero.
        const auto& n = p.numbers;
        const bool fits = p.type == EffectParamType::Int     ? std::all_of(n.begin(), n.end(), FitsDword)
                          : p.type == EffectParamType::Float ? std::all_of(n.begin(), n.end(), FitsFloat)
                                                             : true;
        if (!fits) Fail(nameToken, "an initial value of '" + p.name + "' is out of range");
      }
    }
    const Token end = lex_.Next();
    if (!end.Is(';')) Fail(end, "expected ';' after parameter '" + p.name + "', found " + Describe(end));
    AddParam(std::move(p), nameToken);
  }

  void Sampler(const Token& typeToken) {
    EffectParam p;
    p.type = EffectParamType::Sampler;
    p.line = typeToken.line;
    const Token nameToken = lex_.Peek();
    p.name = Name("a sampler name");
    if (Accept(':')) p.semantic = Name("a semantic");
    p.annotations = Annotations();
    if (Accept('=')) {
      const Token kw = lex_.Next();
      if (!kw.IsIdent("sampler_state")) Fail(kw, "expected sampler_state, found " + Describe(kw));
      Expect('{');
      // The last state needs its ';' too. A state given twice is not merged; both entries are kept
      // in order.
      while (!Accept('}')) {
        const Token stateName = lex_.Next();
        if (stateName.type != Token::Type::Ident)
          Fail(stateName, "expected a sampler state, found " + Describe(stateName));
        const EffectStateInfo* info = FindSamplerState(stateName.text);
        if (info == nullptr) Fail(stateName, "unknown sampler state '" + stateName.text + "'");
        Expect('=');
        EffectState state;
        state.info = info;
        state.line = stateName.line;
        state.value = Value(*info, stateName);
        Expect(';');
        p.samplerStates.push_back(std::move(state));
      }
    }
    // The semicolon is optional here but must be taken when present, because Run accepts only
    // identifiers between declarations.
    Accept(';');
    AddParam(std::move(p), nameToken);
  }

  void Shader(const Token& keyword, EffectShaderBlock::Kind kind) {
    EffectShaderBlock block;
    block.kind = kind;
    const Token nameToken = lex_.Peek();
    block.name = Name("a shader name");
    // A vertex and a pixel shader may not share a name either, since the test covers both kinds.
    for (const EffectShaderBlock& s : out_->shaders)
      if (s.kind != EffectShaderBlock::Kind::Common && s.name == block.name)
        Fail(nameToken, "shader '" + block.name + "' declared twice");
    Expect('{');
    block.body = lex_.Block(&block.firstLine);
    (void)keyword;
    out_->shaders.push_back(std::move(block));
  }

  void Technique(const Token& keyword) {
    EffectTechnique technique;
    technique.line = keyword.line;
    if (lex_.Peek().type == Token::Type::Ident) technique.name = lex_.Next().text;
    technique.annotations = Annotations();
    Expect('{');
    while (!Accept('}')) {
      const Token t = lex_.Next();
      if (!t.IsIdent("pass")) Fail(t, "expected 'pass' or '}' in technique, found " + Describe(t));
      technique.passes.push_back(Pass(t));
    }
    // A pass may be empty, but a technique without passes is refused.
    if (technique.passes.empty()) Fail(keyword, "technique '" + technique.name + "' has no pass");
    out_->techniques.push_back(std::move(technique));
  }

  EffectPass Pass(const Token& keyword) {
    EffectPass pass;
    pass.line = keyword.line;
    if (lex_.Peek().type == Token::Type::Ident) pass.name = lex_.Next().text;
    pass.annotations = Annotations();
    Expect('{');
    while (!Accept('}')) {
      const Token stateName = lex_.Next();
      if (stateName.type != Token::Type::Ident)
        Fail(stateName, "expected a state or '}' in pass, found " + Describe(stateName));
      const EffectStateInfo* info = FindPassState(stateName.text);
      if (info == nullptr) Fail(stateName, "unknown state '" + stateName.text + "'");
      EffectState state;
      state.info = info;
      state.line = stateName.line;
      if (Accept('[')) {
        if (!info->indexed) Fail(stateName, "state '" + stateName.text + "' takes no index");
        const double index = Number("an index");
        Expect(']');
        // The first index that is not allowed: stage states take 0 to 7, transforms only 0, light
        // enables 0 to 65535 and the other indexed states 0 to 15.
        const double limit = info->target == EffectStateTarget::Stage              ? 8
                             : info->target == EffectStateTarget::Transform        ? 1
                             : info->target == EffectStateTarget::LightEnable      ? 65536
                                                                                   : 16;
        // A fraction such as 1.5 fails the floor test, so the conversion below loses nothing.
        if (index < 0 || index >= limit || index != std::floor(index))
          Fail(stateName, "index out of range for '" + stateName.text + "'");
        state.index = static_cast<DWORD>(index);
      }
      Expect('=');
      state.value = Value(*info, stateName);
      const Token end = lex_.Next();
      if (!end.Is(';')) Fail(end, "expected ';' after state '" + stateName.text + "', found " + Describe(end));
      pass.states.push_back(std::move(state));
    }
    return pass;
  }

  // The value of a state: a parameter in <> or (), a named sampler or shader, numbers, or value
  // names joined with '|'.
  EffectValue Value(const EffectStateInfo& info, const Token& stateToken) {
    EffectValue v;
    const EffectValueKind kind = info.kind;
    // Angle brackets are accepted for every kind of state; whether the parameter exists and fits
    // is left to CheckState.
    if (Accept('<')) {
      v.form = EffectValue::Form::Parameter;
      v.name = Name("a parameter name");
      Expect('>');
      return v;
    }
    const Token& peek = lex_.Peek();
    // Parentheses enclose a parameter name for these kinds only. For the others the '(' reaches
    // the code below and ends in an error.
    if (peek.Is('(') && (kind == EffectValueKind::TextureRef || kind == EffectValueKind::Matrix ||
                         kind == EffectValueKind::SamplerRef)) {
      lex_.Next();
      v.form = EffectValue::Form::Parameter;
      v.name = Name("a parameter name");
      Expect(')');
      return v;
    }
    if (peek.type == Token::Type::Ident && (peek.text == "NULL" || peek.text == "null") &&
        (kind == EffectValueKind::Shader || kind == EffectValueKind::TextureRef)) {
      lex_.Next();
      v.form = EffectValue::Form::Null;
      return v;
    }
    switch (kind) {
      case EffectValueKind::Shader: {
        Token t = lex_.Next();
        if (t.IsIdent("compile")) {
          // The profile is read and dropped and the parentheses must be empty, so "compile p
          // main()" gives the same value as "main".
          Name("a shader profile");
          t = lex_.Next();
          if (t.type != Token::Type::Ident) Fail(t, "expected a shader name, found " + Describe(t));
          Expect('(');
          Expect(')');
        }
        if (t.type != Token::Type::Ident) Fail(t, "expected a shader name, found " + Describe(t));
        v.form = EffectValue::Form::Name;
        v.name = t.text;
        return v;
      }
      case EffectValueKind::SamplerRef:
        v.form = EffectValue::Form::Name;
        v.name = Name("a sampler name");
        return v;
      case EffectValueKind::TextureRef:
      case EffectValueKind::Matrix:
        v.form = EffectValue::Form::Parameter;
        v.name = Name("a parameter name");
        return v;
      case EffectValueKind::Float4:
      case EffectValueKind::Colour:
        // A colour has two forms: four floats, kept in v.vector, or one 32-bit number in v.number.
        // Unlike in Parameter, a single number in braces is not spread over the four.
        if (peek.Is('{') || (peek.type == Token::Type::Ident && FindType(peek.text) != nullptr)) {
          std::vector<double> numbers;
          Initializer(&numbers);
          if (numbers.size() != 4) Fail(stateToken, "'" + stateToken.text + "' needs four numbers");
          if (!std::all_of(numbers.begin(), numbers.end(), FitsFloat))
            Fail(stateToken, "a number out of range for '" + stateToken.text + "'");
          v.form = EffectValue::Form::Float4;
          for (int i = 0; i < 4; ++i) v.vector[i] = static_cast<float>(numbers[static_cast<std::size_t>(i)]);
          return v;
        }
        if (kind == EffectValueKind::Float4) Fail(stateToken, "'" + stateToken.text + "' needs four numbers");
        v.number = DwordValue("a colour", stateToken);
        return v;
      case EffectValueKind::Float: {
        Token at;
        const double n = Number("a number", &at);
        // Checked while still a double, because converting a value beyond the range of float is
        // undefined. v.number is a DWORD, so the float is passed through D3DFloatToDword.
        if (!FitsFloat(n)) Fail(at, "value " + Signed(n, at) + " out of range for '" + stateToken.text + "'");
        v.number = D3DFloatToDword(static_cast<float>(n));
        return v;
      }
      default:
        break;
    }
    // Numbers and value names, or-ed together.
    DWORD total = 0;
    do {
      // t stays readable after the Next below; the Accept at the end of the loop is what
      // overwrites it.
      const Token& t = lex_.Peek();
      if (t.type == Token::Type::Ident) {
        lex_.Next();
        DWORD value = 0;
        // Dword states use the Bool names. ZBuffer states try their own names first and then the
        // Bool ones; the remaining kinds know only their own.
        const EffectValueKind lookup = kind == EffectValueKind::Dword ? EffectValueKind::Bool : kind;
        if (!FindStateValue(lookup, t.text, &value) &&
            !((kind == EffectValueKind::ZBuffer) && FindStateValue(EffectValueKind::Bool, t.text, &value)))
          Fail(t, "unknown value '" + t.text + "' for '" + stateToken.text + "'");
        total |= value;
      } else {
        // Numbers and names can be mixed, and 1 | 4 gives 5.
        total |= DwordValue("a value", stateToken);
      }
    } while (Accept('|'));
    v.number = total;
    return v;
  }

  // The pointer goes into out_->params, where another AddParam could invalidate it. CheckState
  // runs after the last parameter was added.
  const EffectParam* FindParam(const std::string& name) const {
    for (const EffectParam& p : out_->params)
      if (p.name == name) return &p;
    return nullptr;
  }

  const EffectShaderBlock* FindShader(const std::string& name, EffectShaderBlock::Kind kind) const {
    for (const EffectShaderBlock& s : out_->shaders)
      if (s.kind == kind && s.name == name) return &s;
    return nullptr;
  }

  // Names used by states must exist with a fitting type (shaders may be declared later).
  void CheckState(const EffectState& s) const {
    const EffectValueKind kind = s.info->kind;
    const std::string& name = s.value.name;
    if (s.value.form == EffectValue::Form::Name) {
      if (kind == EffectValueKind::SamplerRef) {
        const EffectParam* p = FindParam(name);
        if (p == nullptr || p->type != EffectParamType::Sampler) Fail(s.line, "'" + name + "' is not a sampler");
      } else if (kind == EffectValueKind::Shader) {
        // The block must be of the kind the state sets: a pixel_shader with the right name does
        // not satisfy a vertex shader state.
        const auto wanted = s.info->target == EffectStateTarget::VertexShader ? EffectShaderBlock::Kind::Vertex
                                                                               : EffectShaderBlock::Kind::Pixel;
        if (FindShader(name, wanted) == nullptr)
          Fail(s.line, std::string("no ") + (wanted == EffectShaderBlock::Kind::Vertex ? "vertex" : "pixel") +
                           "_shader named '" + name + "'");
      }
      return;
    }
    // The remaining forms hold no name, so there is nothing to look up.
    if (s.value.form != EffectValue::Form::Parameter) return;
    const EffectParam* p = FindParam(name);
    if (p == nullptr) Fail(s.line, "no parameter named '" + name + "'");
    bool fits = true;
    switch (kind) {
      case EffectValueKind::TextureRef: fits = p->type == EffectParamType::Texture; break;
      case EffectValueKind::SamplerRef: fits = p->type == EffectParamType::Sampler; break;
      case EffectValueKind::Matrix: fits = p->type == EffectParamType::Float && p->rows == 4 && p->columns == 4; break;
      case EffectValueKind::Float4: fits = p->type == EffectParamType::Float && p->rows == 1 && p->columns == 4; break;
      // Value accepts <name> for a shader state as well, and it is refused here.
      case EffectValueKind::Shader: fits = false; break;
      default:
        // One row keeps matrices out, while vectors pass with any number of columns.
        fits = (p->type == EffectParamType::Float || p->type == EffectParamType::Int ||
                p->type == EffectParamType::Bool) && p->rows == 1;
        break;
    }
    if (!fits) Fail(s.line, "parameter '" + name + "' does not fit state '" + s.info->name + "'");
  }

  // Sampler states are stored inside their parameter and so need a loop of their own, before the
  // states of the passes.
  void Resolve() const {
    for (const EffectParam& p : out_->params)
      for (const EffectState& s : p.samplerStates) CheckState(s);
    for (const EffectTechnique& t : out_->techniques)
      for (const EffectPass& pass : t.passes)
        for (const EffectState& s : pass.states) CheckState(s);
    if (out_->techniques.empty()) Fail(lex_.Line(), "the effect has no technique");
  }

  mutable Lexer lex_;
  EffectDescription* out_;
};

}  // namespace

bool ParseEffect(const char* text, std::size_t size, EffectDescription* out, std::string* errors) {
  *out = EffectDescription{};
  // The text ends at the first zero byte or after size characters, whichever comes first, so a
  // buffer without a terminator works too.
  const char* end = static_cast<const char*>(std::memchr(text, '\0', size));
  if (end == nullptr) end = text + size;
  try {
    Parser(text, end, out).Run();
    return true;
  } catch (const ParseError& e) {
    if (errors != nullptr) *errors += "(line " + std::to_string(e.line) + "): " + e.message + "\n";
    *out = EffectDescription{};
    return false;
  }
}
