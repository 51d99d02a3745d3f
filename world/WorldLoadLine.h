#pragma once
// The progress bar of the world level's loading screen: a background picture and a bar in the
// colours of the hero's class, both drawn with the effect "WorldLoadLine". The effect names
// the three pictures of each class in its strings and holds the two rectangles (800 x 600
// units); the bar's picture is a strip of 32 bands, one per progress step, which the matrix
// mShift selects (v scaled by 1/32 and moved by progress/32).
#include <memory>

#include "render/MeshObject2D.h"

class CTexture;

class WorldLoadLine : public CMeshObject2D {
 public:
  static constexpr float BANDS = 32.0f;
  // Pass 0 draws the bar, pass 1 the background.
  static constexpr unsigned BAR_PASS = 0;
  static constexpr unsigned BACKGROUND_PASS = 1;

  // heroType 0 warrior, 1 mage, 2 valkyrie; any other binds no pictures.
  explicit WorldLoadLine(int heroType);
  ~WorldLoadLine() noexcept(false) override;

  void Render() override;

  void SetProgress(int progress) { m_nProgress = progress; }
  int GetProgress() const { return m_nProgress; }
  // The texture transform of the current progress.
  D3DXMATRIX ShiftMatrix() const;

  std::unique_ptr<CTexture> m_pBackground;
  std::unique_ptr<CTexture> m_pAlpha;
  std::unique_ptr<CTexture> m_pBar;
  int m_nProgress = 0;
  float m_fX = 0.0f, m_fY = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
  float m_fXB = 0.0f, m_fYB = 0.0f, m_fWidthB = 0.0f, m_fHeightB = 0.0f;

 private:
  // The quad at that rectangle through the current pass.
  void DrawQuad(unsigned pass, float x, float y, float w, float h);
  // The texture named by the effect's string, bound to the texture parameter.
  std::unique_ptr<CTexture> Bind(const char* stringParameter, const char* textureParameter);
};
