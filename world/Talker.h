#pragma once
// The conversations of the world map: the letterbox, the dialog picture with the speaker's
// portrait, the lines of speech or the answers, and the wait for the player. The dialogue
// lives in Lua (the table Dialog); scripts drive the talker through the Lua global Talker.
// (Being built: the conversations fill this class in.)
#include "core/Event.h"
#include "core/Singleton.h"
#include "render/RenderObject.h"
#include "world/AddInfoEventMsg.h"

class CTextManager;
class ScreenCroper;

class CTalker : public CRenderObject {
 public:
  explicit CTalker(CTextManager* textManager);
  ~CTalker() noexcept(false) override;

  // The talker of the running world level; null while there is none.
  static CTalker* Get() { return s_pInstance; }

  // A conversation is on screen.
  bool IsBusy() const { return m_bBusy; }
  // The letterbox ends and hides; the portrait and the lines go (a screen opens over it).
  void EndView();
  // Raised by OpenScene; the world level listens.
  nEvent::Event<AddInfoEventMsg>& GetInfoEvent() { return m_InfoEvent; }
  // The letterbox, which the world level adds to its scene, owned.
  ScreenCroper* GetCroper() const { return m_pCroper; }

  void Render() override {}

 protected:
  static inline CTalker* s_pInstance = nullptr;
  nEvent::Event<AddInfoEventMsg> m_InfoEvent;
  ScreenCroper* m_pCroper = nullptr;
  bool m_bBusy = false;
};
