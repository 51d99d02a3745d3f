#pragma once
// The grass tufts around the hero: two layers (GrassObject), a dense one of near tufts on a
// 15 x 14 grid and a sparse one on a 6 x 5 grid. The world level gives each layer its tuft
// name, texture and fade distance and both the effect, then creates the layers; a device
// loss deletes them and the reset builds them again.
#include <array>
#include <string>

#include "core/Singleton.h"
#include "render/RenderObject3D.h"

class GrassObject;

class InstancedGrass : public CRenderObject3D, public CSingleton<InstancedGrass> {
 public:
  static constexpr int LAYERS = 2;
  static constexpr int BATCHES = 9;
  static constexpr const char* TECHNIQUE = "TShader_Instancing";
  // The technique that draws a layer's placed tufts (GrassObject::DrawPlaced); an effect
  // without it is drawn batch by batch with TECHNIQUE.
  static constexpr const char* PLACED_TECHNIQUE = "TShader_Placed";

  InstancedGrass();
  ~InstancedGrass() noexcept(false) override;

  void Update(float elapsedMs) override { (void)elapsedMs; }
  // Both layers, all nine batches each, when created and enabled: each layer in one draw
  // of its placed tufts, or, batch by batch, in a draw per quarter (SetPlacedDraws).
  void Render() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

  // Layer 0 or 1 (others are ignored).
  void SetTuftName(int layer, const std::string& name);
  void SetTuftTexture(int layer, const std::string& name);
  void SetFadeDistance(int layer, int distance);
  // Shared by both layers.
  void SetEffectName(const std::string& name);
  // Builds both layers unless they exist. A layer that cannot be built throws; the other
  // is then not kept either.
  void CreateLayers();
  void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  // Whether the layers are drawn placed (the default) or a draw per quarter; both give the
  // same picture (tests and the benchmark compare them).
  void SetPlacedDraws(bool placed) { m_bPlacedDraws = placed; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsCreated() const { return m_bCreated; }
  GrassObject* GetLayer(int layer) const { return layer >= 0 && layer < LAYERS ? m_pLayers[layer] : nullptr; }

  static void StaticInit() {}

 private:
  void DeleteLayers();

  bool m_bCreated = false;
  bool m_bEnabled = false;
  bool m_bPlacedDraws = true;
  std::array<GrassObject*, LAYERS> m_pLayers{};
  std::array<std::string, LAYERS> m_sTuftNames;
  std::array<std::string, LAYERS> m_sTextures;
  std::array<int, LAYERS> m_nFadeDistances{};
  std::string m_sEffectName;
  float m_fBatchCount = 0.0f;
  CCamera* m_pCamera = nullptr;
};
