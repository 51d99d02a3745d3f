#pragma once
// The action table of the input: named actions (lower case) with indices from 1 (0 means
// "no action"), each bound to a list of key codes. Actions come from a list file, one
// action name per line; bindings from a binding file, lines of an action name followed by
// key names. The three mouse buttons are the actions "mouseleft", "mouseright" and
// "mousemiddle", bound to the codes 240, 241 and 242.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CInputActions {
 public:
  CInputActions();

  // Enters the first word of every line of the file (separators: blank , ; ' ") as the
  // next action, then the three mouse actions. A missing file enters only those.
  void LoadActions(const std::string& path);
  // ResetBindings; then every line of the file whose first word is a known action gives
  // that action the codes of the further words (separators: blank , ; - + ' "; unknown
  // key names give 255); then the mouse actions get their codes.
  void LoadBindings(const std::string& path);
  // The action's key list becomes the single code of the key name / the code. Names of
  // unknown actions change nothing.
  void SetBinding(const std::string& action, const std::string& keyName);
  void SetBindingCode(const std::string& action, std::uint8_t code);
  // Every action's key list becomes the single code 0.
  void ResetBindings();

  // The index of the action, whatever the case of its letters; 0 when unknown.
  int GetActionIndex(const std::string& name) const;
  int GetActionCount() const { return m_nCount; }
  // The key codes bound to an action index; an empty list for indices out of range.
  const std::vector<std::uint8_t>& GetKeys(int action) const;

 private:
  void Enter(const std::string& name);

  std::unordered_map<std::string, int> m_Actions;
  int m_nCount = 0;
  std::vector<std::vector<std::uint8_t>> m_Keys;  // by action index, 0 to m_nCount
};
