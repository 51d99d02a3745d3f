/*
 * Turns two text files into a lookup from action names to key codes. LoadActions numbers the names
 * through Enter; LoadBindings resolves each line's first word to such a number and fills the key
 * list at that position. Actions have to be entered before bindings are loaded, because a line
 * with an unknown action is skipped. Slot 0 of the key table belongs to no action, which leaves 0
 * free as the answer for an unknown name.
 */
#include "core/InputActions.h"

#include <fstream>

#include "core/AsciiLower.h"
#include "core/KeyNames.h"

namespace {

constexpr const char* kNameSeparators = " ,;'\"";
// With + and - among the separators, "ctrl+a" splits into "ctrl" and "a", which are stored as two
// separate codes, 244 and 30.
constexpr const char* kKeySeparators = " ,;-+'\"";
// Lines are read up to this many characters; the rest of a longer line is dropped.
constexpr std::size_t kMaxLine = 255;

// The next word of line from pos: separators before it are skipped, and pos moves past
// the separator that ends it. Empty when the line has no more words.
std::string NextWord(const std::string& line, std::size_t& pos, const char* separators) {
  const std::size_t start = line.find_first_not_of(separators, pos);
  if (start == std::string::npos) {
    pos = line.size();
    return std::string();
  }
  std::size_t end = line.find_first_of(separators, start);
  if (end == std::string::npos) end = line.size();
  // Stepping over the separator is optional for the next call, which skips separators anyway, but
  // lets that call use a different set. For " jump, space" the word runs from 1 to 5 and pos
  // becomes 6.
  pos = end < line.size() ? end + 1 : end;
  return line.substr(start, end - start);
}

// The lines of a text file, lower-cased, without their line ends; none when it is missing.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    lines.push_back(AsciiLower(line));
  }
  return lines;
}

const char* const kMouseActions[] = {"mouseleft", "mouseright", "mousemiddle"};

}  // namespace

CInputActions::CInputActions() : m_Keys(1) {}

void CInputActions::Enter(const std::string& name) {
  // m_Keys starts with one list for index 0, so its size stays m_nCount + 1 and the new index
  // matches the list appended below. A repeated name moves to the new index, and no name leads to
  // its former list any more.
  m_Actions[name] = ++m_nCount;
  m_Keys.emplace_back();
}

void CInputActions::LoadActions(const std::string& path) {
  for (const std::string& line : ReadLines(path)) {
    std::size_t pos = 0;
    const std::string name = NextWord(line, pos, kNameSeparators);
    if (!name.empty()) Enter(name);
  }
  for (const char* name : kMouseActions) Enter(name);
}

void CInputActions::LoadBindings(const std::string& path) {
  ResetBindings();
  for (const std::string& line : ReadLines(path)) {
    std::size_t pos = 0;
    const int action = GetActionIndex(NextWord(line, pos, kNameSeparators));
    if (action == 0) continue;
    std::vector<std::uint8_t>& keys = m_Keys[static_cast<std::size_t>(action)];
    // Drops the code 0 left by the reset, or the keys of an earlier line for the same action: the
    // last line wins. An action named without keys ends up with an empty list.
    keys.clear();
    for (std::string word = NextWord(line, pos, kKeySeparators); !word.empty();
         word = NextWord(line, pos, kKeySeparators))
      keys.push_back(CKeyNames::NameToCode(word));
  }
  // Set after the file has been read, so lines for the mouse actions cannot change their codes.
  SetBindingCode(kMouseActions[0], KEY_MOUSE_LEFT);
  SetBindingCode(kMouseActions[1], KEY_MOUSE_RIGHT);
  SetBindingCode(kMouseActions[2], KEY_MOUSE_MIDDLE);
}

void CInputActions::SetBinding(const std::string& action, const std::string& keyName) {
  SetBindingCode(action, CKeyNames::NameToCode(keyName));
}

void CInputActions::SetBindingCode(const std::string& action, std::uint8_t code) {
  const int index = GetActionIndex(action);
  if (index != 0) m_Keys[static_cast<std::size_t>(index)] = {code};
}

void CInputActions::ResetBindings() {
  for (std::vector<std::uint8_t>& keys : m_Keys) keys = {0};
}

int CInputActions::GetActionIndex(const std::string& name) const {
  const auto found = m_Actions.find(AsciiLower(name));
  return found != m_Actions.end() ? found->second : 0;
}

const std::vector<std::uint8_t>& CInputActions::GetKeys(int action) const {
  static const std::vector<std::uint8_t> kNone;
  // The reference returned below points into m_Keys, so entering more actions may invalidate it.
  if (action < 0 || action > m_nCount) return kNone;
  return m_Keys[static_cast<std::size_t>(action)];
}
