#pragma once
// The sun of the world map: a sprite facing the camera at a fixed offset from the eye (the
// reverse of the first light's direction times the distance), drawn with the effect "sun"
// (its reflection with "sunrefl"). It watches its own pixel of the back buffer: it samples
// the pixel's colour as the reference every lock-time fixed steps (and near the screen's
// edges at every drawing), and GetSunState compares the pixel drawn since with it. A colour
// further than the threshold from the reference means something stands before the sun.
#include <cstdint>

#include "core/Singleton.h"
#include "platform/D3D9Device.h"
#include "platform/D3DX9Math.h"
#include "render/ReflRenderObject.h"
#include "render/RenderObject.h"

class CEffect;

class CSun : public CRenderObject, public CReflRenderObject, public CSingleton<CSun> {
 public:
  enum E_SUN_STATE { SS_VISIBLE = 0, SS_HIDDEN = 1, SS_OFF_SCREEN = 2 };
  static constexpr int VERTEX_COUNT = 8;
  static constexpr int VERTEX_BYTES = 24;
  // How far inside every screen edge the pixel must lie for its sample to be kept.
  static constexpr int EDGE_MARGIN = 4;

  CSun();
  ~CSun() noexcept(false) override;

  // Pixel (0, 0), on screen, sampling at the next drawing; the effects "sun" and "sunrefl";
  // the device resources. A second call keeps what the first made.
  void SetUp();

  void Update(float elapsedMs) override;
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;
  void FixedUpdate() override;
  void RenderReflection() override;

  void SetDistance(float distance);
  void SetDirection(const D3DXVECTOR3& direction);
  void SetSize(float size) { m_fSize = size; }
  void SetThreshold(std::uint32_t threshold) { m_dwThreshold = threshold; }
  void SetLockTime(std::uint32_t steps) { m_dwLockTime = steps; }
  void GetOffset(float& x, float& y, float& z) const;

  // SS_OFF_SCREEN when the last drawing found the sun off screen; else the pixel read from
  // the back buffer against the reference: SS_HIDDEN or SS_VISIBLE.
  int GetSunState();
  // Whether any of the blue, green and red bytes of current lies outside the reference's
  // byte plus or minus the threshold (bounds clamped to 0..255).
  static bool Differs(const std::uint8_t reference[3], const std::uint8_t current[3], std::uint32_t threshold);

  const D3DXVECTOR3& GetProjected() const { return m_vProjected; }
  int GetPixelX() const { return m_nPixelX; }
  int GetPixelY() const { return m_nPixelY; }
  CEffect* GetReflectionEffect() const { return m_pReflectionEffect; }

 private:
  // Draws the sprite with the current effect (steps shared with the reflection).
  void DrawSprite();
  // Reads the blue, green and red bytes of the sun's pixel; false when it cannot.
  bool ReadPixel(std::uint8_t out[3]);
  D3DXVECTOR3 Eye() const;

  D3DXVECTOR3 m_vOffset{0, 0, 0};
  float m_fDistance = 0.0f;
  float m_fSize = 1.0f;
  IDirect3DVertexBuffer9* m_pVB = nullptr;
  IDirect3DSurface9* m_pBackBuffer = nullptr;
  D3DXVECTOR3 m_vProjected{0, 0, 0};
  int m_nPixelX = 0;
  int m_nPixelY = 0;
  std::uint8_t m_Reference[3] = {};
  int m_nScreenState = SS_VISIBLE;
  std::uint32_t m_dwThreshold = 0;
  CEffect* m_pReflectionEffect = nullptr;
  bool m_bSample = true;
  std::uint32_t m_dwLockTime = 0;
  static inline std::uint32_t s_nSteps = 0;  // fixed steps since the last sampling
};
