#pragma once
// A position read from the configuration scripts, with whether it stands on the ground
// (its height then comes from the terrain instead of the script).
struct ST_CFG_POS {
  // May throw: records below it hold Lua handles, whose release can.
  virtual ~ST_CFG_POS() noexcept(false) = default;

  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fZ = 0.0f;
  bool m_bOnGround = false;
};
