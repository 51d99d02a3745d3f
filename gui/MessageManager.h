#pragma once
// The queue of on-screen messages: one message at a time is read at the stack point (the
// middle of the screen's width, a quarter down); a newer message waits hidden until every
// older one has started to fade, and when one starts fading the oldest moves up by twice its
// string height and the next is shown. Scenes put the manager into their collector without
// owning it; it draws nothing itself.
#include <list>

#include "core/Singleton.h"
#include "core/UpdateObject.h"
#include "platform/D3DX9Math.h"

class CMessage;

class CMessageManager : public CUpdateObject, public CSingleton<CMessageManager> {
 public:
  // Also becomes the manager that messages register with.
  CMessageManager();
  ~CMessageManager() noexcept(false) override;

  // Forgets every message (they are not deleted), registers itself and sets the stack point.
  void Reset();
  // Deletes every live message; they find no manager to unlink from meanwhile.
  void Clear();
  // Places the message at the stack point, hides it while an older one is not fading yet,
  // and appends it.
  std::list<CMessage*>::iterator Add(CMessage* message);
  void Remove(std::list<CMessage*>::iterator node) { m_Messages.erase(node); }
  // A message started fading: the oldest moves up, the next one shows.
  void ShiftUp();

  std::list<CMessage*> m_Messages;
  D3DXVECTOR2 m_vStackPoint{0, 0};
};

// The manager that messages register with (null while it clears its list).
inline CMessageManager* g_pMessageManager = nullptr;
