/*
 * Builds the camera snapshot either zeroed or from explicit values; no value is checked or
 * adjusted.
 */
#include "render/CameraState.h"

// The vectors get explicit zeros because the default constructor of D3DXVECTOR3 leaves its
// components unset.
ST_CAMERA_STATE::ST_CAMERA_STATE()
    : m_vPosition(0, 0, 0),
      m_vTgPosition(0, 0, 0),
      m_vRotation(0, 0, 0),
      m_fDistance(0),
      m_fFov(0),
      m_fZNear(0),
      m_fZFar(0),
      m_fAspect(0),
      m_bOnGround(false),
      m_fHeight(0),
      m_bNeedTgHeight(false) {}

// Five floats stand side by side, so swapped arguments would compile unnoticed.
ST_CAMERA_STATE::ST_CAMERA_STATE(const D3DXVECTOR3& position, const D3DXVECTOR3& tgPosition,
                                 const D3DXVECTOR3& rotation, float distance, float fov, float zNear, float zFar,
                                 float aspect, bool onGround, float height, bool needTgHeight)
    : m_vPosition(position),
      m_vTgPosition(tgPosition),
      m_vRotation(rotation),
      m_fDistance(distance),
      m_fFov(fov),
      m_fZNear(zNear),
      m_fZFar(zFar),
      m_fAspect(aspect),
      m_bOnGround(onGround),
      m_fHeight(height),
      m_bNeedTgHeight(needTgHeight) {}
