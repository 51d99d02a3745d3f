#pragma once
// The bar above a battle creature's head: its health in green, yellow or red, a pulsing
// segment at the bar's end previewing a planned blow, and a skull beside the bar when that
// blow would kill. It faces the camera. Sizes, colours and thresholds are the parameters of
// the effect "HealthBar3D"; the quads and the skull's effect are shared by all bars, made by
// the first and released by the last.
#include "platform/D3D9Types.h"
#include "platform/D3DX9Math.h"
#include "render/RenderObject3D.h"

class CEffect;
class CTacticCreature;
class IDirect3DVertexBuffer9;

class CHealthBar3D : public CRenderObject3D {
 public:
  // The effect's numbers, shared by all bars.
  struct ST_SETTINGS {
    float fWidth = 10.0f;
    float fHeight = 1.0f;
    float fHeightOffset = 0.6f;
    DWORD dwGreen = 0xFF00FF00;
    DWORD dwYellow = 0xFFFFFF00;
    DWORD dwRed = 0xFFFF0000;
    DWORD dwDamage = 0xFFFFFFFF;
    DWORD dwDead = 0xFF000000;
    float fYellowThresold = 0.5f;
    float fRedThresold = 0.25f;
  };

  // What one frame of the bar shows of its creature.
  struct ST_STATE {
    D3DXVECTOR3 position{0, 0, 0};
    float boxHeight = 0.0f;
    float healthRatio = 1.0f;
    float liveHealth = 0.0f;
    float preview = 0.0f;  // the health the planned blow takes
    float maxHealth = 0.0f;
  };

  // The pulsing damage segment in view space: x where it starts, its width, its colour,
  // and whether the blow kills (the skull is shown).
  struct ST_CUT {
    float x = 0.0f;
    float width = 0.0f;
    DWORD colour = 0;
    bool kills = false;
  };

  explicit CHealthBar3D(CTacticCreature* creature);
  ~CHealthBar3D() noexcept(false) override;
  CHealthBar3D(const CHealthBar3D&) = delete;
  CHealthBar3D& operator=(const CHealthBar3D&) = delete;

  // Shown ratio = the ratio rounded up to hundredths; bar length = shown ratio x fWidth.
  void SetRatio(float ratio);
  // Green above the yellow threshold, yellow above the red one, red otherwise.
  void UpdateColour();
  // The pulse of every damage preview, 0..1, set each frame by the turn engine.
  static void SetPulse(float factor) { s_fPulse = factor; }
  static float GetPulse() { return s_fPulse; }

  // The bar of its creature, while visible.
  void Render() override;
  // The bar for the given state: what Render draws for the creature.
  void RenderState(const ST_STATE& state);

  float GetShownRatio() const { return m_fShownRatio; }
  float GetBarLength() const { return m_fBarLength; }
  DWORD GetColour() const { return m_dwColour; }
  static int GetLiveBars() { return s_nBars; }
  static const ST_SETTINGS& GetSettings() { return s_Settings; }

  // The maths of the bar, over numbers only.
  static float RoundRatio(float ratio);
  static DWORD ColourFor(float shownRatio, const ST_SETTINGS& settings);
  // The ratio of health to maximum: 0 when the maximum is not above 0 or either is not finite.
  static float HealthRatio(float health, float maxHealth);
  // The damage segment for a bar of the given length starting at barX; the preview is held
  // to the live health.
  static ST_CUT DamageCut(float barX, float barLength, float liveHealth, float preview, float maxHealth, float pulse,
                          const ST_SETTINGS& settings);
  // The settings read from an effect's parameters; missing ones keep the defaults.
  static ST_SETTINGS ReadSettings(CEffect* effect);

 private:
  void MakeShared();
  static void ReleaseShared();

  float m_fShownRatio = 1.0f;
  float m_fBarLength = 0.0f;
  DWORD m_dwColour = 0;
  CTacticCreature* m_pCreature = nullptr;
  D3DXMATRIX m_mHealth;
  D3DXMATRIX m_mFrame;
  D3DXMATRIX m_mTex;
  D3DXMATRIX m_mFrameScale;

  static inline int s_nBars = 0;
  static ST_SETTINGS s_Settings;
  static inline IDirect3DVertexBuffer9* s_pBarQuad = nullptr;
  static inline IDirect3DVertexBuffer9* s_pSkullQuad = nullptr;
  static inline CEffect* s_pSkullEffect = nullptr;
  static inline float s_fPulse = 0.0f;
};
