#pragma once
// The sound host of tests that run the sound system by hand: the listener's place is what
// the test set, none (no camera) until then. Made, it installs itself in the sound's slot
// (replacing the host there); destroyed, it gives the slot back to the host it replaced.
#include "core/HostSlot.h"
#include "sound/SoundHost.h"

class CFakeSoundHost final : public ISoundHost {
 public:
  CFakeSoundHost() = default;
  CFakeSoundHost(const CFakeSoundHost&) = delete;
  CFakeSoundHost& operator=(const CFakeSoundHost&) = delete;

  bool GetListener(D3DXVECTOR3& eye, D3DXVECTOR3& lookAt) const override {
    if (!m_bCamera) return false;
    eye = m_vEye;
    lookAt = m_vLookAt;
    return true;
  }

  void PlaceCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt) {
    m_vEye = eye;
    m_vLookAt = lookAt;
    m_bCamera = true;
  }

  D3DXVECTOR3 m_vEye{0, 0, 0};
  D3DXVECTOR3 m_vLookAt{0, 0, 1};
  bool m_bCamera = false;

 private:
  // Installs the host while it lives; the host it replaced comes back when it goes.
  CHostSlot<ISoundHost>::CScope m_Scope{this};
};
