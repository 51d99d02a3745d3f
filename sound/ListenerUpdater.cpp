#include "sound/ListenerUpdater.h"

#include <utility>

#include "sound/Sound3D.h"

namespace NSound {

namespace {

ListenerUpdater::CameraQuery& Query() {
  static ListenerUpdater::CameraQuery s_Query;
  return s_Query;
}

}  // namespace

ListenerUpdater::ListenerUpdater() : CUpdateObject() {}

void ListenerUpdater::Update(float elapsedMs) {
  CUpdateObject::Update(elapsedMs);
  const CameraQuery& query = Query();
  if (!query) return;
  D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 lookAt(0.0f, 0.0f, 1.0f);
  query(eye, lookAt);
  Sound3D::SetListenerPosition(eye, true);
  const D3DXVECTOR3 front(lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z);
  Sound3D::SetListenerOrientation(front, D3DXVECTOR3(0.0f, 1.0f, 0.0f), true);
  Sound3D::CommitListener();
}

void ListenerUpdater::FixedUpdate() { Sound3D::UpdateBufferCache(m_fStep); }

void ListenerUpdater::SetCameraQuery(CameraQuery query) { Query() = std::move(query); }

}  // namespace NSound
