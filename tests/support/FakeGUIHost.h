#pragma once
// The GUI host of tests that build screens by hand: it notes the requests, answers the cancel
// target the test set (none at first) and opens the screen built in code the test set for a
// name (none at first). Made, it installs itself in the GUI's slot (replacing the host
// there); destroyed, it gives the slot back to the host it replaced.
#include <string>
#include <vector>

#include "core/HostSlot.h"
#include "gui/GUIHost.h"

class CFakeGUIHost final : public IGUIHost {
 public:
  CFakeGUIHost() = default;
  CFakeGUIHost(const CFakeGUIHost&) = delete;
  CFakeGUIHost& operator=(const CFakeGUIHost&) = delete;

  void Request(E_GUI_ENGINE_REQUEST request) override { m_Requests.push_back(request); }
  CScene* GetCancelTarget() override { return m_pCancelTarget; }
  CScene* OpenCodeScene(GUIScene* /*opener*/, const std::string& name, bool* owned) override {
    *owned = false;
    return name == m_sCodeSceneName ? m_pCodeScene : nullptr;
  }

  // How many of the requests were this one.
  int Count(E_GUI_ENGINE_REQUEST request) const {
    int count = 0;
    for (E_GUI_ENGINE_REQUEST r : m_Requests) count += r == request ? 1 : 0;
    return count;
  }

  std::vector<E_GUI_ENGINE_REQUEST> m_Requests;
  CScene* m_pCancelTarget = nullptr;
  // The borrowed screen built in code that ChooseScene(m_sCodeSceneName) opens.
  std::string m_sCodeSceneName;
  CScene* m_pCodeScene = nullptr;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<IGUIHost>::CScope m_Scope{this};
};
