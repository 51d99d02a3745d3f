#pragma once
// The slot through which a lower layer reaches the one object that answers its questions
// about the layers above it (its "host"). The lower layer declares an abstract host
// interface; a higher layer (the engine, or a test) implements it and installs it here:
//
//   struct ITerrainHost { static constexpr const char* HOST_NAME = "terrain host"; ... };
//   CHostSlot<ITerrainHost>::Install(&host);   // at start-up
//   CHostSlot<ITerrainHost>::Get().IsInBattle();  // in the lower layer
//   CHostSlot<ITerrainHost>::Remove(&host);    // at shutdown
//
// A stand-in that lives for a while (a test's fake host inside an environment that installed
// its own) takes the slot with a CScope: made, it installs the host and keeps the one it
// replaced; gone, it puts that one back.
//
// The slot does not own its host. Asking for a host that is not installed is an error of
// the program's set-up, not a state to branch on: Get throws a CGameException that names
// the host (THost::HOST_NAME). An answer such as "there is no hero" belongs to the host.
#include <string>

#include "core/GameException.h"

template <class THost>
class CHostSlot {
 public:
  // Installs the host, replacing the one installed before (the last installer wins).
  static void Install(THost* host) { s_pHost = host; }
  // Removes the host if it is the one installed; another installer's host stays.
  static void Remove(const THost* host) {
    if (s_pHost == host) s_pHost = nullptr;
  }
  static bool IsInstalled() { return s_pHost != nullptr; }
  // The installed host; throws when there is none.
  static THost& Get() {
    if (s_pHost == nullptr) THROW_GAME_EXCEPTION(std::string("The ") + THost::HOST_NAME + " is not installed");
    return *s_pHost;
  }

 private:
  static inline THost* s_pHost = nullptr;

 public:
  // Installs a host while it lives and then gives the slot back to the host it replaced
  // (none when the slot was empty). When another host was installed over it meanwhile, that
  // one stays: the scope puts back only what it took. Scopes end in the reverse order of their
  // making, as members and locals do.
  class CScope {
   public:
    explicit CScope(THost* host) : m_pHost(host), m_pReplaced(s_pHost) { s_pHost = host; }
    ~CScope() {
      if (s_pHost == m_pHost) s_pHost = m_pReplaced;
    }
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;

   private:
    THost* m_pHost;
    THost* m_pReplaced;
  };
};
