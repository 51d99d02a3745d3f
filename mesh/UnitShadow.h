#pragma once
// The shadow of one animated unit: the unit's model is drawn from the direction of light 0
// into a small render texture shared by all unit shadows, and that texture is laid through
// the effect "unitsShadow" on a ground plane under the unit. Each shadow renders into the
// shared texture right before its own plane is drawn, so any number of units can share it.
//
// It lives with the models because it draws one: the model's geometry and box come from
// its mesh object. The shared texture and its drawing helper exist while a shadow lives and
// are rebuilt after a device reset.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/D3DX9Core.h"
#include "platform/D3DX9Math.h"
#include "render/GroundPlane.h"
#include "render/RenderObject.h"

class CBaseMeshObject3D;
class CEffect;
class CRenderObject3D;
class CSimpleAnimation;
class CTexture;

class CUnitShadow : public CRenderObject {
 public:
  // Side of the shared render texture in pixels.
  static constexpr UINT TEXTURE_SIZE = 256;
  // The lowest the light's eye may stand over the unit (a light from near the horizon
  // would stretch the shadow without end).
  static constexpr float MIN_LIGHT_HEIGHT = 35.3553352f;

  // model: what is drawn from the light (its box sizes the shadow); animated: where the
  // unit stands and how it is turned. effectName: the effect the model is drawn with into
  // the shadow texture. The first live shadow makes the shared objects (throws when the
  // device cannot).
  CUnitShadow(CBaseMeshObject3D* model, CRenderObject3D* animated, bool onGround, const std::string& effectName);
  // The same for a unit whose current clip changes: the model is the mesh of whatever clip
  // the slot holds when the shadow is drawn (none while the slot is empty). Without an
  // animated object the clip itself places the shadow.
  CUnitShadow(CSimpleAnimation* const* clipSlot, CRenderObject3D* animated, bool onGround,
              const std::string& effectName);
  // The effect a figure is drawn with into the shadow texture: plain white on the black
  // clear, so the plane under it darkens the ground where the figure stands.
  static constexpr const char* FIGURE_EFFECT = "unitToShadow";
  // The shadow of a figure on the ground, drawn with FIGURE_EFFECT: of whatever clip the
  // slot holds, or of one model. None without a device (tools and logic tests draw
  // nothing).
  static std::unique_ptr<CUnitShadow> ForFigure(CSimpleAnimation* const* clipSlot, CRenderObject3D* figure);
  static std::unique_ptr<CUnitShadow> ForFigure(CBaseMeshObject3D* model, CRenderObject3D* figure);
  // The last live shadow releases the shared objects.
  ~CUnitShadow() noexcept(false) override;
  CUnitShadow(const CUnitShadow&) = delete;
  CUnitShadow& operator=(const CUnitShadow&) = delete;

  // Another model and unit; the shadow is sized again.
  void SetModel(CBaseMeshObject3D* model, CRenderObject3D* animated);
  void SetModel(CSimpleAnimation* const* clipSlot, CRenderObject3D* animated);
  // The model drawn now: the slot's clip's mesh, or the model given.
  CBaseMeshObject3D* GetModel() const;
  // What places the shadow now: the animated object given, else the slot's clip.
  CRenderObject3D* GetAnimated() const;

  // Renders the model into the shared texture (ending and restarting the device's scene
  // around it, the camera put back afterwards), then the plane under the unit. Nothing
  // while the current shadow manager has unit shadows off.
  void Render() override;
  // The shared drawing helper and surface go (the texture cache drops the texture itself).
  void OnLostDevice() override;
  // The first shadow reset after a loss makes them again.
  void OnResetDevice() override;

  float GetShadowSize() const { return m_fShadowSize; }
  const D3DXMATRIX& GetShadowMatrix() const { return m_mShadow; }
  CGroundPlane& GetPlane() { return m_Plane; }

  // The light eye for a light direction: 50 units against it, raised to MIN_LIGHT_HEIGHT.
  static D3DXVECTOR3 LightEye(const D3DXVECTOR3& lightDirection);
  // The matrix that takes the plane's texture coordinates into the shadow texture for a
  // light eye.
  static D3DXMATRIX ShadowMatrix(const D3DXVECTOR3& eye);

  static int GetLiveCount() { return s_nInstances; }
  static CTexture* GetSharedTexture() { return s_pRenderTexture; }
  static IDirect3DSurface9* GetSharedSurface() { return s_pSurface; }
  static CEffect* GetPlaneEffect() { return s_pPlaneEffect; }

 private:
  void Init(bool onGround, const std::string& effectName);
  void Resize();
  static void CreateShared();
  static void CreateTarget();
  static void ReleaseTarget();
  static void ReleaseShared();

  CBaseMeshObject3D* m_pModel = nullptr;
  CSimpleAnimation* const* m_ppClip = nullptr;
  CRenderObject3D* m_pAnimated = nullptr;
  CGroundPlane m_Plane;
  D3DXMATRIX m_mLightProjection;
  D3DXMATRIX m_mShadow;
  float m_fShadowSize = 1.0f;
  std::int64_t m_nLastUpdateFrame = -1;

  static inline ID3DXRenderToSurface* s_pRenderToSurface = nullptr;
  static inline CTexture* s_pRenderTexture = nullptr;
  static inline IDirect3DSurface9* s_pSurface = nullptr;
  static inline CEffect* s_pPlaneEffect = nullptr;
  static inline int s_nInstances = 0;
};
