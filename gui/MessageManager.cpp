#include "gui/MessageManager.h"

#include <iterator>

#include "core/Config.h"
#include "gui/Message.h"

CMessageManager::CMessageManager() { Reset(); }

CMessageManager::~CMessageManager() noexcept(false) {
  Clear();
  if (g_pMessageManager == this) g_pMessageManager = nullptr;
}

void CMessageManager::Reset() {
  m_Messages.clear();
  g_pMessageManager = this;
  m_vStackPoint = D3DXVECTOR2(g_fScreenWidth * 0.5f, g_fScreenHeight * 0.25f);
}

void CMessageManager::Clear() {
  g_pMessageManager = nullptr;
  std::list<CMessage*> messages;
  messages.swap(m_Messages);
  for (CMessage* message : messages) delete message;
  g_pMessageManager = this;
}

std::list<CMessage*>::iterator CMessageManager::Add(CMessage* message) {
  message->SetPosition(m_vStackPoint.x, m_vStackPoint.y);
  message->UpdateNow();
  for (CMessage* older : m_Messages)
    if (!older->m_bFading) {
      message->Hide();
      break;
    }
  return m_Messages.insert(m_Messages.end(), message);
}

void CMessageManager::ShiftUp() {
  if (m_Messages.size() < 2) return;
  CMessage* oldest = m_Messages.front();
  oldest->SetPosition(oldest->m_vPosition.x, oldest->m_vPosition.y - 2.0f * oldest->GetStringHeight());
  oldest->UpdateNow();
  (*std::next(m_Messages.begin()))->Show();
}
