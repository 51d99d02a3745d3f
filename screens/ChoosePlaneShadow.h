#pragma once
// The ground plane under the hero choice stage. Before drawing itself it renders its shadow
// casters (the hero figures), seen from the light, into a 1024 x 1024 texture, and projects
// that texture onto itself: the ground is darker where a figure stands between it and the
// light. The plane is the model "PlaneIdent" (a unit square in x and z, uv (x + 0.5, 0.5 - z))
// scaled to 20 x 20, drawn with a private copy of the shadow effect, whose texture "tShadow"
// is the shadow texture and whose matrix "mShadow" maps the plane's uv into it.
#include <list>

#include "mesh/MeshObject3D.h"
#include "script/Table.h"

class CRenderObject3D;
class CTexture;
class ID3DXRenderToSurface;

class ChoosePlaneShadow : public CMeshObject3D {
 public:
  // The shadow texture's side in pixels.
  static constexpr unsigned SHADOW_SIZE = 1024;
  // The plane's side: its x and z scale, and the width of the light's view.
  static constexpr float PLANE_SIZE = 20.0f;
  // How far the light stands: ligthDir times this.
  static constexpr float LIGHT_DISTANCE = 500.0f;

  // description: "shadowEffect" (the plane's effect) and "ligthDir" {x, y, z}.
  explicit ChoosePlaneShadow(const nScript::Table& description);
  ~ChoosePlaneShadow() noexcept(false) override;

  // The shadow pass (inside the device's scene: it ends it, draws the casters into the
  // shadow texture and begins it again), then the plane with the shadow projected onto it.
  void Render() override;
  // The render-to-surface object goes before a device reset and comes back after it.
  void OnLostDevice() override;
  void OnResetDevice() override;

  // Drawn into the shadow texture in the order added; not owned. Only hero figures
  // (ChooseHero) cast a shadow; other objects are kept but not drawn.
  void AddShadowCaster(CRenderObject3D* caster);

  // The matrix that maps the plane's uv into the shadow texture for a light at `light`
  // (looking at the origin): centre to the origin, turned by pi - theta (theta = the light's
  // heading atan2(x, z) in [0, 2pi)), squeezed along v by |y| / |light|, centre back.
  static D3DXMATRIX ShadowTextureMatrix(const D3DXVECTOR3& light);

  const D3DXVECTOR3& GetLightPosition() const { return m_vLight; }
  CTexture* GetShadowTexture() const { return m_pShadowTexture; }
  ID3DXRenderToSurface* GetRenderToSurface() const { return m_pRenderToSurface; }
  const std::list<CRenderObject3D*>& GetShadowCasters() const { return m_Casters; }

 private:
  void CreateRenderToSurface();
  void RenderShadowPass();

  std::list<CRenderObject3D*> m_Casters;
  CTexture* m_pShadowTexture = nullptr;
  ID3DXRenderToSurface* m_pRenderToSurface = nullptr;
  D3DXVECTOR3 m_vLight{0, 0, 0};
};
