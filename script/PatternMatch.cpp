// Adapted from the pattern matcher of Lua 5.1.5's lstrlib.c, with the depth bound of Lua 5.2.
// Lua is free software under the MIT licence:
// Copyright (C) 1994-2012 Lua.org, PUC-Rio.
#include "script/PatternMatch.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "script/ScriptLimits.h"

namespace nScript {

namespace {

constexpr char ESCAPE = '%';

int Byte(char c) { return static_cast<unsigned char>(c); }

// Whether c belongs to the class letter cl (%a, %d, ...); an upper-case letter is the
// complement of its lower-case class, any other character stands for itself.
bool MatchClass(int c, int cl) {
  bool result = false;
  switch (std::tolower(cl)) {
    case 'a': result = std::isalpha(c) != 0; break;
    case 'c': result = std::iscntrl(c) != 0; break;
    case 'd': result = std::isdigit(c) != 0; break;
    case 'l': result = std::islower(c) != 0; break;
    case 'p': result = std::ispunct(c) != 0; break;
    case 's': result = std::isspace(c) != 0; break;
    case 'u': result = std::isupper(c) != 0; break;
    case 'w': result = std::isalnum(c) != 0; break;
    case 'x': result = std::isxdigit(c) != 0; break;
    case 'z': result = c == 0; break;
    default: return cl == c;
  }
  return std::islower(cl) != 0 ? result : !result;
}

// Whether c belongs to the set that starts with the '[' at p and ends with the ']' at ec.
// A '-' between two characters makes a range unless the ']' follows it.
bool MatchSet(int c, const char* p, const char* ec) {
  bool inside = true;
  if (p[1] == '^') {
    inside = false;
    ++p;
  }
  while (++p < ec) {
    if (*p == ESCAPE) {
      ++p;
      if (MatchClass(c, Byte(*p))) return inside;
    } else if (p[1] == '-' && p + 2 < ec) {
      p += 2;
      if (Byte(p[-2]) <= c && c <= Byte(*p)) return inside;
    } else if (Byte(*p) == c) {
      return inside;
    }
  }
  return !inside;
}

// Whether c matches the single-character class [p, ep).
bool ClassMatch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case ESCAPE: return MatchClass(c, Byte(p[1]));
    case '[': return MatchSet(c, p, ep - 1);
    default: return Byte(*p) == c;
  }
}

// The matcher's work since it last looked at the clock. It is kept across calls: a script
// that calls string.find in a loop, each call a little short of a look, reaches one all the
// same (the time hook counts a call as one instruction). There is one Lua state in the
// program.
std::size_t g_nWorkSinceTimeCheck = 0;

}  // namespace

CPatternMatch::CPatternMatch(lua_State* L, const char* subject, std::size_t size)
    : m_pState(L), m_pSubject(subject), m_pSubjectEnd(subject + size) {}

const char* CPatternMatch::MatchAt(const char* start, const char* pattern) {
  m_nLevel = 0;
  m_nDepth = MAX_DEPTH;
  return Match(start, pattern);
}

const char* CPatternMatch::Match(const char* s, const char* p) {
  if (m_nDepth-- == 0) Raise("pattern too complex");
  // A shallow pattern can still backtrack for ages ("a-a-a-...b").
  CountWork(1);
  const char* result = MatchItems(s, p);
  ++m_nDepth;
  return result;
}

// Items that need nothing after them are matched in the loop; quantifiers and captures
// match the rest of the pattern through Match, the only recursion.
const char* CPatternMatch::MatchItems(const char* s, const char* p) {
  for (;;) {
    switch (*p) {
      case '(':
        if (p[1] == ')') return StartCapture(s, p + 2, CAPTURE_POSITION);
        return StartCapture(s, p + 1, CAPTURE_OPEN);
      case ')':
        return EndCapture(s, p + 1);
      case '\0':
        return s;
      case '$':
        // Only a '$' that ends the pattern anchors; elsewhere it is a character.
        if (p[1] == '\0') return s == m_pSubjectEnd ? s : nullptr;
        break;
      case ESCAPE:
        if (p[1] == 'b') {
          s = MatchBalance(s, p + 2);
          if (s == nullptr) return nullptr;
          p += 4;
          continue;
        }
        if (p[1] == 'f') {
          p += 2;
          if (*p != '[') Raise("missing '[' after '%f' in pattern");
          const char* ep = ClassEnd(p);
          if (!MatchFrontier(s, p, ep)) return nullptr;
          p = ep;
          continue;
        }
        if (std::isdigit(Byte(p[1])) != 0) {
          s = MatchBackReference(s, Byte(p[1]));
          if (s == nullptr) return nullptr;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    // A single-character class with its quantifier, if any.
    const char* ep = ClassEnd(p);
    const bool matched = s < m_pSubjectEnd && SingleMatch(Byte(*s), p, ep);
    switch (*ep) {
      case '?':
        if (matched) {
          const char* result = Match(s + 1, ep + 1);
          if (result != nullptr) return result;
        }
        p = ep + 1;
        continue;
      case '*':
        return MaxExpand(s, p, ep);
      case '+':
        return matched ? MaxExpand(s + 1, p, ep) : nullptr;
      case '-':
        return MinExpand(s, p, ep);
      default:
        if (!matched) return nullptr;
        ++s;
        p = ep;
        continue;
    }
  }
}

void CPatternMatch::CountWork(std::size_t work) {
  g_nWorkSinceTimeCheck += work;
  if (g_nWorkSinceTimeCheck < WORK_PER_TIME_CHECK) return;
  g_nWorkSinceTimeCheck = 0;
  CheckScriptTime(m_pState);
}

const char* CPatternMatch::ClassEnd(const char* p) {
  const char* start = p;
  switch (*p++) {
    case ESCAPE:
      if (*p == '\0') Raise("malformed pattern (ends with '%')");
      return p + 1;
    case '[':
      if (*p == '^') ++p;
      // The first character after '[' or "[^" belongs to the set even when it is ']'.
      do {
        if (*p == '\0') Raise("malformed pattern (missing ']')");
        if (*(p++) == ESCAPE && *p != '\0') ++p;
      } while (*p != ']');
      // Read again at every attempt, also where no character is tried on it (at the
      // subject's end).
      CountWork(static_cast<std::size_t>(p - start));
      return p + 1;
    default:
      return p;
  }
}

// A set is read through at every character it is tried on: a long one is long work.
bool CPatternMatch::SingleMatch(int c, const char* p, const char* ep) {
  CountWork(static_cast<std::size_t>(ep - p));
  return ClassMatch(c, p, ep);
}

// Greedy: as many repetitions as match, then fewer until the rest matches.
const char* CPatternMatch::MaxExpand(const char* s, const char* p, const char* ep) {
  std::ptrdiff_t count = 0;
  while (s + count < m_pSubjectEnd && SingleMatch(Byte(s[count]), p, ep)) ++count;
  for (; count >= 0; --count) {
    const char* result = Match(s + count, ep + 1);
    if (result != nullptr) return result;
  }
  return nullptr;
}

// Lazy: the fewest repetitions for which the rest matches.
const char* CPatternMatch::MinExpand(const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* result = Match(s, ep + 1);
    if (result != nullptr) return result;
    if (s < m_pSubjectEnd && SingleMatch(Byte(*s), p, ep)) {
      ++s;
    } else {
      return nullptr;
    }
  }
}

const char* CPatternMatch::StartCapture(const char* s, const char* p, std::ptrdiff_t what) {
  if (m_nLevel >= MAX_CAPTURES) Raise("too many captures");
  m_aCaptures[m_nLevel] = {s, what};
  ++m_nLevel;
  const char* result = Match(s, p);
  if (result == nullptr) --m_nLevel;
  return result;
}

const char* CPatternMatch::EndCapture(const char* s, const char* p) {
  const int index = CaptureToClose();
  m_aCaptures[index].nLength = s - m_aCaptures[index].pStart;
  const char* result = Match(s, p);
  if (result == nullptr) m_aCaptures[index].nLength = CAPTURE_OPEN;
  return result;
}

// %1-%9: the same bytes as the closed capture. A position capture has no bytes and never
// matches.
const char* CPatternMatch::MatchBackReference(const char* s, int digit) {
  const SCapture& capture = m_aCaptures[CheckCapture(digit)];
  if (capture.nLength < 0 || m_pSubjectEnd - s < capture.nLength) return nullptr;
  CountWork(static_cast<std::size_t>(capture.nLength));
  if (std::memcmp(capture.pStart, s, static_cast<std::size_t>(capture.nLength)) != 0) return nullptr;
  return s + capture.nLength;
}

// %bxy at p ("xy"): from an x at s to the y that balances it. The scan may run to the
// subject's end at every attempt: its bytes are counted as work.
const char* CPatternMatch::MatchBalance(const char* s, const char* p) {
  if (p[0] == '\0' || p[1] == '\0') Raise("unbalanced pattern");
  if (s >= m_pSubjectEnd || *s != p[0]) return nullptr;
  const char open = p[0];
  const char close = p[1];
  const char* start = s;
  const char* end = nullptr;
  int depth = 1;
  while (++s < m_pSubjectEnd) {
    if (*s == close) {
      if (--depth == 0) {
        end = s + 1;
        break;
      }
    } else if (*s == open) {
      ++depth;
    }
  }
  CountWork(static_cast<std::size_t>(s - start));
  return end;
}

// %f[set] at s: the character before s is outside the set and the one at s inside it; the
// start and the end of the subject count as '\0'.
// (The set's length was counted as ClassEnd found its end.)
bool CPatternMatch::MatchFrontier(const char* s, const char* p, const char* ep) const {
  const char previous = s == m_pSubject ? '\0' : s[-1];
  const char current = s < m_pSubjectEnd ? *s : '\0';
  return !MatchSet(Byte(previous), p, ep - 1) && MatchSet(Byte(current), p, ep - 1);
}

int CPatternMatch::CheckCapture(int digit) const {
  const int index = digit - '1';
  if (index < 0 || index >= m_nLevel || m_aCaptures[index].nLength == CAPTURE_OPEN) Raise("invalid capture index");
  return index;
}

int CPatternMatch::CaptureToClose() const {
  for (int index = m_nLevel - 1; index >= 0; --index) {
    if (m_aCaptures[index].nLength == CAPTURE_OPEN) return index;
  }
  Raise("invalid pattern capture");
}

int CPatternMatch::PushCaptures(const char* start, const char* end) {
  const int count = m_nLevel == 0 && start != nullptr ? 1 : m_nLevel;
  luaL_checkstack(m_pState, count, "too many captures");
  for (int index = 0; index < count; ++index) PushCapture(index, start, end);
  return count;
}

void CPatternMatch::PushCapture(int index, const char* start, const char* end) {
  if (index >= m_nLevel) {
    if (index != 0) Raise("invalid capture index");
    lua_pushlstring(m_pState, start, static_cast<std::size_t>(end - start));
    return;
  }
  const SCapture& capture = m_aCaptures[index];
  if (capture.nLength == CAPTURE_OPEN) Raise("unfinished capture");
  if (capture.nLength == CAPTURE_POSITION) {
    lua_pushinteger(m_pState, capture.pStart - m_pSubject + 1);
  } else {
    lua_pushlstring(m_pState, capture.pStart, static_cast<std::size_t>(capture.nLength));
  }
}

void CPatternMatch::Raise(const char* message) const {
  luaL_error(m_pState, "%s", message);
  // lua_error does not come back: the Lua error unwinds to the nearest protected call.
  std::abort();
}

}  // namespace nScript
