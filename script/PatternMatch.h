#pragma once
// One subject string matched against Lua patterns, as Lua 5.1's string library matches
// them, with one addition: the matcher recurses at most MAX_DEPTH calls deep and raises the
// Lua error "pattern too complex" beyond that (the bound Lua 5.2 added). Lua 5.1's own
// matcher recurses once per quantified item or capture with no limit, so a long pattern such
// as string.rep("a?", 1000000) exhausts the C stack and ends the process; pcall cannot catch
// that. PatternMatcher gives the scripts the library functions built on this class.
//
// The pattern is read up to its first '\0' (a pattern ends there in Lua 5.1), and must be
// followed by one, as every Lua string is. The subject may hold any bytes. Malformed
// patterns raise Lua 5.1's own errors ("malformed pattern (missing ']')", "invalid capture
// index", ...).
//
// Matching runs inside the script's time budget: every piece of work (a matching call, a
// byte of the subject scanned by %b or compared by a back-reference, a byte of a set read
// from the pattern, each time it is read) is counted, and the clock is looked at once the count reaches
// WORK_PER_TIME_CHECK, so a long match ends with the time error as a long loop in Lua does.
#include <cstddef>

#include <lua.hpp>

namespace nScript {

class CPatternMatch {
 public:
  // Captures one match holds at most ("too many captures" beyond), as in the library.
  static constexpr int MAX_CAPTURES = LUA_MAXCAPTURES;
  // Nested matching calls one attempt may make, as Lua 5.2's MAXCCALLS.
  static constexpr int MAX_DEPTH = 200;

  // The subject's bytes stay owned by the caller (a string on the Lua stack).
  CPatternMatch(lua_State* L, const char* subject, std::size_t size);

  const char* Subject() const { return m_pSubject; }
  const char* SubjectEnd() const { return m_pSubjectEnd; }

  // The end of a match of the pattern starting exactly at start (a position in the subject,
  // up to its end), or nullptr. Forgets the captures of any earlier attempt.
  const char* MatchAt(const char* start, const char* pattern);

  // Pushes the captures of the last successful MatchAt and returns their number. With no
  // captures in the pattern the whole match [start, end) stands for them, unless start is
  // nullptr (string.find's results, where the positions are pushed instead).
  int PushCaptures(const char* start, const char* end);
  // Pushes capture index (0-based) of the last match; index 0 of a pattern without captures
  // is the whole match [start, end).
  void PushCapture(int index, const char* start, const char* end);

  // Counts work done for the match outside the matcher (a replacement text read), in
  // bytes; looks at the time budget when the count comes round (raising its error).
  void CountWork(std::size_t work);

  // Units of work between two looks at the clock: a matching call or a byte read is a few
  // nanoseconds, the clock some tens of them.
  static constexpr std::size_t WORK_PER_TIME_CHECK = std::size_t{1} << 16;

 private:
  struct SCapture {
    const char* pStart;
    // The length, or CAPTURE_OPEN while the capture is not closed, or CAPTURE_POSITION.
    std::ptrdiff_t nLength;
  };
  static constexpr std::ptrdiff_t CAPTURE_OPEN = -1;
  static constexpr std::ptrdiff_t CAPTURE_POSITION = -2;

  // Counts one level of depth around MatchItems.
  const char* Match(const char* s, const char* p);
  // Matches the pattern items from p on at s.
  const char* MatchItems(const char* s, const char* p);
  // Past the single-character class at p (a character, '.', %x or a set [...]); counts a
  // set's length.
  const char* ClassEnd(const char* p);
  // Whether c matches the single-character class [p, ep); counts the class's length.
  bool SingleMatch(int c, const char* p, const char* ep);
  const char* MaxExpand(const char* s, const char* p, const char* ep);
  const char* MinExpand(const char* s, const char* p, const char* ep);
  const char* StartCapture(const char* s, const char* p, std::ptrdiff_t what);
  const char* EndCapture(const char* s, const char* p);
  const char* MatchBackReference(const char* s, int digit);
  const char* MatchBalance(const char* s, const char* p);
  bool MatchFrontier(const char* s, const char* p, const char* ep) const;
  int CheckCapture(int digit) const;
  int CaptureToClose() const;
  [[noreturn]] void Raise(const char* message) const;

  lua_State* m_pState;
  const char* m_pSubject;
  const char* m_pSubjectEnd;
  int m_nLevel = 0;
  int m_nDepth = MAX_DEPTH;
  SCapture m_aCaptures[MAX_CAPTURES] = {};
};

}  // namespace nScript
