#include "core/KeywordScanner.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

char g_szKeywordText[KEYWORD_TEXT_SIZE];
float g_fKeywordNumber = 0.0f;
CGameFile g_KeywordFile;
int g_nKeywordBytesLeft = 0;
int g_nKeywordLine = 1;

namespace {

struct ST_KEYWORD {
  std::string_view m_sName;
  int m_nToken;
};

constexpr ST_KEYWORD KEYWORDS[] = {
    {"#classes", TK_CLASSES},
    {"#cameraspeed", TK_CAMERASPEED},
    {"#herospeed", TK_HEROSPEED},
    {"#continent", TK_CONTINENT},
    {"#water", TK_WATER},
    {"#grass", TK_GRASS},
    {"#forest", TK_FOREST},
    {"#subforest", TK_SUBFOREST},
    {"#trees", TK_TREES},
    {"#treesproperties", TK_TREESPROPERTIES},
    {"#treesset", TK_TREESSET},
    {"#objects", TK_OBJECTS},
    {"#icons", TK_ICONS},
    {"#flares", TK_FLARES},
    {"#enemies", TK_ENEMIES},
    {"#enemyarmy", TK_ENEMYARMY},
    {"#heropos", TK_HEROPOS},
    {"#houses", TK_HOUSES},
    {"#gexradius", TK_GEXRADIUS},
    {"#creature", TK_CREATURE},
    {"#type", TK_TYPE},
    {"#level", TK_LEVEL},
    {"#viewdist", TK_VIEWDIST},
    {"#qngex", TK_QNGEX},
    {"#health", TK_HEALTH},
    {"#recovery", TK_RECOVERY},
    {"#attackvalue", TK_ATTACKVALUE},
    {"#defensevalue", TK_DEFENSEVALUE},
    {"#damage", TK_DAMAGE},
    {"#speed", TK_SPEED},
    {"#movedist", TK_MOVEDIST},
    {"#shoot", TK_SHOOT},
    {"#range", TK_RANGE},
    {"#special", TK_SPECIAL},
    {"#cost", TK_COST},
    {"#payment", TK_PAYMENT},
    {"#animation", TK_ANIMATION},
    {"#waitworld", TK_WAITWORLD},
    {"#waittactical", TK_WAITTACTICAL},
    {"#moveworld", TK_MOVEWORLD},
    {"#movetactical", TK_MOVETACTICAL},
    {"#rotkey", TK_ROTKEY},
    {"#attack", TK_ATTACK},
    {"#defense", TK_DEFENSE},
    {"#death", TK_DEATH},
    {"#hero", TK_HERO},
    {"#step", TK_STEP},
    {"#stepside", TK_STEPSIDE},
    {"#walkback", TK_WALKBACK},
    {"#rotate", TK_ROTATE},
    {"#rotateleft", TK_ROTATELEFT},
    {"#angleincrleft", TK_ANGLEINCRLEFT},
    {"#rotateright", TK_ROTATERIGHT},
    {"#angleincrright", TK_ANGLEINCRRIGHT},
    {"#rotatepi", TK_ROTATEPI},
    {"#castfire", TK_CASTFIRE},
    {"#castwater", TK_CASTWATER},
    {"#castearth", TK_CASTEARTH},
    {"#castair", TK_CASTAIR},
    {"#scene", TK_SCENE},
    {"#background", TK_BACKGROUND},
    {"#buttonsmask", TK_BUTTONSMASK},
    {"#buttonsalpha", TK_BUTTONSALPHA},
    {"#images", TK_IMAGES},
    {"#text", TK_TEXT},
    {"#mask", TK_MASK},
    {"#cursors", TK_CURSORS},
    {"#unitwindow", TK_UNITWINDOW},
    {"#inscription", TK_INSCRIPTION},
    {"#delay", TK_DELAY},
    {"#places", TK_PLACES},
    {"#unitwindowcamera", TK_UNITWINDOWCAMERA},
    {"#npc", TK_NPC},
    {"#action", TK_ACTION},
    {"#talk", TK_TALK},
    {"#move", TK_MOVE},
    {"#castles", TK_CASTLES},
    {"#castle", TK_CASTLE},
    {"#texture", TK_TEXTURE},
};

// The longest keyword is "#unitwindowcamera": 16 letters after the "#".
constexpr int MAX_KEYWORD_LETTERS = 16;

// The line being scanned.
int s_nLine = 1;
// Bytes in memory that the hook hands out in place of g_KeywordFile's (KeywordScanMemory),
// and how many are left. A count that no longer matches g_nKeywordBytesLeft means that a
// reader has declared a file since: the memory is then forgotten.
const char* s_pMemory = nullptr;
int s_nMemoryLeft = 0;
std::string s_sSourceName;

bool IsLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '<' || c == '=' || c == '>' ||
         c == '|' || c >= 0xC0;
}
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

CKeywordBuffer& Buffer() { return *CKeywordBuffer::CurrentOrNew(); }

// The end of the input: a refilled buffer is emptied so that new input starts afresh.
int EndOfInput() {
  CKeywordBuffer& buffer = Buffer();
  if (buffer.m_bRefill) buffer.Flush();
  KeywordWrap();
  return -1;
}

// The code of the longest keyword at the scan position (which holds "#"); 0 when none.
int MatchKeyword(int& length) {
  CKeywordBuffer& buffer = Buffer();
  char letters[MAX_KEYWORD_LETTERS];
  int count = 0;
  while (count < MAX_KEYWORD_LETTERS) {
    const int c = buffer.Peek(1 + count);
    if (c < 'a' || c > 'z') break;
    letters[count++] = static_cast<char>(c);
  }
  const std::string_view after(letters, static_cast<std::size_t>(count));
  int token = 0;
  std::size_t best = 0;
  for (const ST_KEYWORD& keyword : KEYWORDS) {
    const std::string_view name = keyword.m_sName.substr(1);
    if (name.size() > best && after.starts_with(name)) {
      best = name.size();
      token = keyword.m_nToken;
    }
  }
  length = static_cast<int>(best) + 1;
  return token;
}

// The length of the number at the scan position; 0 when none begins there.
int MatchNumber() {
  CKeywordBuffer& buffer = Buffer();
  const int sign = buffer.Peek(0) == '-' ? 1 : 0;
  int end = sign;
  while (IsDigit(buffer.Peek(end))) ++end;
  int length = end > sign ? end : 0;
  if (buffer.Peek(end) == '.' && IsDigit(buffer.Peek(end + 1))) {
    end += 2;
    while (IsDigit(buffer.Peek(end))) ++end;
    length = buffer.Peek(end) == 'f' ? end + 1 : end;
  }
  return length;
}

// The value of a number's text as the C library's atof would give it in the C locale.
double NumberValue(std::string text) {
  if (!text.empty() && text.back() == 'f') text.pop_back();
  double value = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  const std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond a double: too large when a digit before the point is not 0, else too small.
    const std::string_view whole(first, static_cast<std::size_t>(std::find(first, last, '.') - first));
    const bool negative = text[0] == '-';
    const bool large = whole.find_first_of("123456789") != std::string_view::npos;
    value = large ? HUGE_VAL : 0.0;
    if (negative) value = -value;
  }
  return value;
}

// Copies a word into the text buffer, cut to its first KEYWORD_TEXT_SIZE - 1 bytes.
void ReadWord() {
  CKeywordBuffer& buffer = Buffer();
  std::size_t length = 0;
  for (int c = buffer.Peek(0); IsLetter(c) || IsDigit(c) || c == '.'; c = buffer.Peek(0)) {
    if (length < KEYWORD_TEXT_SIZE - 1) g_szKeywordText[length++] = static_cast<char>(c);
    buffer.Advance(1);
  }
  g_szKeywordText[length] = 0;
}

// The rest of a quoted string after its opening quote, cut like a word.
void ReadString() {
  std::size_t length = 0;
  for (;;) {
    const int c = yyinput();
    if (c == '"' || c == 0 || c < 0) break;
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (length < KEYWORD_TEXT_SIZE - 1) g_szKeywordText[length++] = static_cast<char>(c);
  }
  g_szKeywordText[length] = 0;
}

// The rest of a "/*" comment. A "*" takes the byte after it along, and the comment ends
// when that byte is "/"; a zero byte or the end of the input ends it with a complaint.
void SkipBlockComment() {
  for (;;) {
    int c = yyinput();
    if (c == '*') {
      c = yyinput();
      if (c == '/') return;
    }
    if (c == 0 || c < 0) {
      std::fputs("ERROR!", stdout);
      return;
    }
  }
}

void SkipLineComment() {
  CKeywordBuffer& buffer = Buffer();
  for (int c = buffer.Peek(0); c >= 0 && c != '\n'; c = buffer.Peek(0)) buffer.Advance(1);
}

}  // namespace

const char* KeywordName(int token) {
  for (const ST_KEYWORD& keyword : KEYWORDS) {
    if (keyword.m_nToken == token) return keyword.m_sName.data();
  }
  return nullptr;
}

int yylex() {
  for (;;) {
    CKeywordBuffer& buffer = Buffer();
    g_nKeywordLine = s_nLine;
    const int c = buffer.Peek(0);
    if (c < 0) {
      EndOfInput();
      return TK_END;
    }
    if (c == '{' || c == '}') {
      buffer.Advance(1);
      return c == '{' ? TK_LBRACE : TK_RBRACE;
    }
    if (IsLetter(c)) {
      ReadWord();
      return TK_WORD;
    }
    if (c == '"') {
      buffer.Advance(1);
      ReadString();
      return TK_WORD;
    }
    if (c == '#') {
      int length = 0;
      const int token = MatchKeyword(length);
      buffer.Advance(token != 0 ? length : 1);
      if (token != 0) return token;
      continue;
    }
    if (c == '-' || c == '.' || IsDigit(c)) {
      const int length = MatchNumber();
      if (length > 0) {
        g_fKeywordNumber = static_cast<float>(NumberValue(std::string(buffer.m_pBase + buffer.m_nPos, length)));
        buffer.Advance(length);
        return TK_NUMBER;
      }
    }
    if (c == '/' && buffer.Peek(1) == '/') {
      SkipLineComment();
      continue;
    }
    if (c == '/' && buffer.Peek(1) == '*') {
      buffer.Advance(2);
      SkipBlockComment();
      continue;
    }
    // Blanks, line breaks and every byte that starts no token.
    if (c == '\n') ++s_nLine;
    buffer.Advance(1);
  }
}

int yyinput() {
  CKeywordBuffer& buffer = Buffer();
  const int c = buffer.Peek(0);
  if (c < 0) return EndOfInput();
  buffer.Advance(1);
  if (c == '\n') ++s_nLine;
  return c;
}

void yyrestart(std::FILE* stream) {
  CKeywordBuffer* buffer = CKeywordBuffer::CurrentOrNew();
  buffer->m_pStream = stream;
  buffer->m_bRefill = true;
  buffer->Flush();
}

int KeywordInput(char* buffer, int maxSize) {
  if (g_nKeywordBytesLeft <= 0 || maxSize <= 0 || buffer == nullptr) return 0;
  if (s_pMemory != nullptr && s_nMemoryLeft != g_nKeywordBytesLeft) s_pMemory = nullptr;
  const int wanted = std::min(g_nKeywordBytesLeft, maxSize);
  g_nKeywordBytesLeft -= wanted;
  int got = 0;
  if (s_pMemory != nullptr) {
    std::memcpy(buffer, s_pMemory, static_cast<std::size_t>(wanted));
    s_pMemory += wanted;
    s_nMemoryLeft -= wanted;
    got = wanted;
  } else if (g_KeywordFile.IsOpen()) {
    got = std::max(g_KeywordFile.Read(buffer, wanted), 0);
  }
  // A file shorter than it was said to be ends the input with the bytes it had.
  if (got < wanted) g_nKeywordBytesLeft = 0;
  if (g_nKeywordBytesLeft == 0) s_pMemory = nullptr;
  buffer[got] = 0;
  for (int i = 0; i < got; ++i) {
    if (buffer[i] != '#') continue;
    for (++i; i < got && IsAsciiLetter(buffer[i]); ++i) buffer[i] = static_cast<char>(buffer[i] | 0x20);
    --i;
  }
  return got;
}

int KeywordWrap() { return 1; }

const std::string& KeywordSourceName() { return s_sSourceName; }

void KeywordScanFile() {
  s_pMemory = nullptr;
  CKeywordBuffer::UseOwn()->Flush();
  s_nLine = 1;
  g_nKeywordLine = 1;
  s_sSourceName = g_KeywordFile.m_sName;
  g_nKeywordBytesLeft = g_KeywordFile.IsOpen() ? static_cast<int>(std::min<unsigned>(g_KeywordFile.GetSize(), INT_MAX)) : 0;
}

void KeywordScanMemory(const char* bytes, int length, const std::string& name) {
  KeywordScanFile();
  s_sSourceName = name;
  g_nKeywordBytesLeft = bytes != nullptr ? std::max(length, 0) : 0;
  s_pMemory = g_nKeywordBytesLeft > 0 ? bytes : nullptr;
  s_nMemoryLeft = g_nKeywordBytesLeft;
}

void KeywordFatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(2);
}
