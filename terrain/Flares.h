#pragma once
// The sun's lens flares: textured quads strung along the line from the screen's centre
// through the sun, each at its position factor along that line and of its size, from the
// world configuration's flare list (WorldLevel.Flares[continent]: {texture, position
// factor, size}). They turn as the sun crosses the screen, fade when the sun is hidden
// (CFlareFade) and vanish when it leaves the screen. The effect "flares" gets the fade as
// "dwFading". The clock of the fade is the system's millisecond counter unless a test
// gives its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/D3D9Device.h"
#include "render/RenderObject.h"
#include "terrain/FlareFade.h"

class CSun;
class CTexture;

class CFlares : public CRenderObject {
 public:
  static constexpr int VERTEX_BYTES = 20;

  explicit CFlares(CSun* sun);
  ~CFlares() noexcept(false) override;

  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  void SetClock(std::function<std::uint32_t()> clock) { m_Clock = std::move(clock); }
  const CFlareFade& GetFade() const { return m_Fade; }
  std::size_t GetFlareCount() const { return m_Flares.size(); }
  // Whether the last Render drew the flares.
  bool WasDrawn() const { return m_bDrawn; }

  static std::uint32_t SystemMilliseconds();

 private:
  struct ST_FLARE {
    CTexture* m_pTexture = nullptr;  // owned
    float m_fPosition = 0.0f;
    float m_fSize = 0.0f;
    IDirect3DVertexBuffer9* m_pVB = nullptr;
  };

  CSun* m_pSun;
  std::vector<ST_FLARE> m_Flares;
  CFlareFade m_Fade;
  std::function<std::uint32_t()> m_Clock = &CFlares::SystemMilliseconds;
  bool m_bDrawn = false;
};
