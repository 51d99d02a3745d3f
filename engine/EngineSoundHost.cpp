#include "engine/EngineSoundHost.h"

#include "core/Singleton.h"
#include "render/Camera.h"

bool CEngineSoundHost::GetListener(D3DXVECTOR3& eye, D3DXVECTOR3& lookAt) const {
  const CCamera* camera = CSingleton<CCamera>::m_instance;
  if (camera == nullptr) return false;
  eye = camera->m_vPosition;
  lookAt = camera->m_vLookAt;
  return true;
}
