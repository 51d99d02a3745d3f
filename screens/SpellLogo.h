#pragma once
// The large picture of the selected spell in the code-built spell book, with two animated
// overlays placed with it: the school's "Appearance" video and its "Glow" video. The
// overlays are CSpellLogo objects themselves (without overlays of their own), owned by the
// picture and drawn right after it while it is visible.
#include <memory>
#include <string>

#include "gui/MaskRegion.h"
#include "render/MeshObject2DRes.h"

class CTexture;

class CSpellLogo : public CMeshObject2DRes, public CMaskRegion {
 public:
  // A picture (overlay false): builds both overlays first (no owner; the appearance video
  // with the appearance effect, the glow video with the glow effect), then loads its own
  // picture. An overlay (overlay true): only its own picture (the video) with `effect`.
  // Every picture stands still on frame 0.
  CSpellLogo(CCallBackObject* owner, const std::string& picture, const std::string& appearanceVideo,
             const std::string& glowVideo, const std::string& effect, const std::string& appearanceEffect,
             const std::string& glowEffect, bool overlay);
  ~CSpellLogo() noexcept(false) override;

  // Itself at positions[0], the appearance overlay at positions[1], the glow overlay at
  // positions[2].
  void SetPositions(const D3DXVECTOR2 positions[3]);
  using CMeshObject2DRes::SetPositionV;

  // Its own update, then the overlays'.
  void Update(float elapsedMs) override;
  void FixedUpdate() override;
  // Its own quad, then (while visible) the appearance and the glow overlay.
  void Render() override;

  // Plays its picture once from frame 0 to the last, then the same for both overlays.
  void Restart();

  CSpellLogo* GetAppearance() const { return m_pAppearance.get(); }
  CSpellLogo* GetGlow() const { return m_pGlow.get(); }
  CTexture* GetPicture() const { return m_pPicture.get(); }

  std::unique_ptr<CTexture> m_pPicture;
  std::unique_ptr<CSpellLogo> m_pAppearance;
  std::unique_ptr<CSpellLogo> m_pGlow;
};
