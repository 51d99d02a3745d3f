/*
 * Hands the camera's eye and view direction over as deferred listener settings, then applies both
 * with one commit.
 */
#include "sound/ListenerUpdater.h"

#include "core/HostSlot.h"
#include "sound/Sound3D.h"
#include "sound/SoundHost.h"

namespace NSound {

ListenerUpdater::ListenerUpdater() : CUpdateObject() {}

void ListenerUpdater::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 lookAt(0.0f, 0.0f, 1.0f);
  if (!CHostSlot<ISoundHost>::Get().GetListener(eye, lookAt)) return;
  Sound3D::SetListenerPosition(eye, true);
  // The difference is not normalised: eye (0, 5, 0) and look-at (0, 5, 10) give front (0, 0, 10).
  const D3DXVECTOR3 front(lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z);
  Sound3D::SetListenerOrientation(front, D3DXVECTOR3(0.0f, 1.0f, 0.0f), true);
  Sound3D::CommitListener();
}

void ListenerUpdater::FixedUpdate() { Sound3D::UpdateBufferCache(m_fStep); }

}  // namespace NSound
