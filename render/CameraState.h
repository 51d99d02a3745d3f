#pragma once
// The camera's transform mode and its value form.
#include "platform/D3DX9Math.h"

// Which view and projection the camera last put on the device.
enum E_CAMERA_MODE {
  CM_NONE = 0,    // nothing known: the next Apply sets the transforms
  CM_2D = 1,      // the virtual 800 x 600 screen, y down
  CM_2D_RES = 2,  // the screen in pixels
  CM_3D = 3,      // the camera's view and perspective projection
};

// What the program remembers of the camera and restores later (saved games among others).
struct ST_CAMERA_STATE {
  // Every member zero.
  ST_CAMERA_STATE();
  ST_CAMERA_STATE(const D3DXVECTOR3& position, const D3DXVECTOR3& tgPosition, const D3DXVECTOR3& rotation,
                  float distance, float fov, float zNear, float zFar, float aspect, bool onGround, float height,
                  bool needTgHeight);

  D3DXVECTOR3 m_vPosition;    // the eye
  D3DXVECTOR3 m_vTgPosition;  // the target the orbit turns around
  D3DXVECTOR3 m_vRotation;    // degrees: x pitch, y yaw, z unused by the view
  float m_fDistance;
  float m_fFov;
  float m_fZNear;
  float m_fZFar;
  float m_fAspect;
  bool m_bOnGround;
  float m_fHeight;
  bool m_bNeedTgHeight;
};
