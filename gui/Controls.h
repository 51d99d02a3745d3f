#pragma once
// The base of the controls that report to an owner (usually a scene) by event ids: a click,
// the cursor entering and the cursor leaving each call the owner's OnCallBack with the
// control's name and the event's id, when that id is set (not negative). The owner and the
// ids are set by whoever creates the control.
#include <string>

#include "core/CallBackObject.h"
#include "core/GameObject.h"

class CControls : public CGameObject {
 public:
  explicit CControls(CCallBackObject* owner = nullptr) : m_pOwner(owner) {}

  virtual void OnClick() { Send(m_nClickId); }
  virtual void OnEnter() { Send(m_nEnterId); }
  virtual void OnLeave() { Send(m_nLeaveId); }

  CCallBackObject* m_pOwner = nullptr;
  int m_nClickId = -1;
  int m_nEnterId = -1;
  int m_nLeaveId = -1;
  std::string m_sName;
  std::string m_sTag;  // a second name, free for the creator

 private:
  void Send(int id) {
    if (id >= 0 && m_pOwner != nullptr) m_pOwner->OnCallBack(m_sName, id);
  }
};
