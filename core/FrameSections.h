#pragma once
// Names the parts of a frame's drawing for a profiler. Code that draws a part worth timing
// on its own (a pass into a texture, a shadow pass) brackets it with a CFrameSections
// scope; a profiler installs a listener that hears each part's begin and end. Without a
// listener (the game's case) a scope costs one test of a pointer.
class CFrameSections {
 public:
  // Called with the part's name, true at its begin and false at its end.
  using Listener = void (*)(const char* part, bool begin, void* user);

  // Installs the listener (null: none) and the pointer handed back to it.
  static void SetListener(Listener listener, void* user) {
    s_pListener = listener;
    s_pUser = user;
  }

  explicit CFrameSections(const char* part) : m_pPart(part) {
    if (s_pListener != nullptr) s_pListener(m_pPart, true, s_pUser);
  }
  ~CFrameSections() {
    if (s_pListener != nullptr) s_pListener(m_pPart, false, s_pUser);
  }
  CFrameSections(const CFrameSections&) = delete;
  CFrameSections& operator=(const CFrameSections&) = delete;

 private:
  static inline Listener s_pListener = nullptr;
  static inline void* s_pUser = nullptr;
  const char* m_pPart;
};
