#pragma once
// One running copy of a program per user and display. The copy holds a name in the system's
// abstract socket namespace: binding it is atomic (of two copies started together exactly one
// gets it), and the system frees it however the process ends, a crash or a kill included,
// so no stale lock is ever left behind. A child forked by the holder does not hold the name:
// a child that outlives it (a message box's process) cannot block the next start.
#include <string>

class CInstanceLock {
 public:
  enum E_State {
    E_HELD,         // this process holds the name
    E_TAKEN,        // another process holds it: a copy already runs
    E_UNAVAILABLE,  // the system offers no such names: nothing can be told
  };

  explicit CInstanceLock(const std::string& name);
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;
  ~CInstanceLock();  // gives the name back

  E_State GetState() const { return m_State; }

  // The name a program's copy holds: the program, the user, the display the copy opens its
  // window on (both the Wayland and the X display, either may be null) and a scope that sets
  // apart copies started with a different one (empty for none). Screens of one X display
  // (":0" and ":0.0") are one display. Names too long for the system end in a hash of the rest.
  static std::string NameFor(const std::string& program, unsigned uid, const char* waylandDisplay,
                             const char* x11Display, const std::string& scope);
  // The name for this process: its real user and its environment's displays.
  static std::string NameForThisProcess(const std::string& program, const std::string& scope);

 private:
  int m_Socket = -1;
  E_State m_State = E_UNAVAILABLE;
};
