#pragma once
// The cloud layer of the world map: the model "clouds" under the camera's eye, drawn with
// its own copy of the effect "clouds" (the reflection with "CloudsRefl"). The effect gives
// the drift speeds "fCloudsSpeed" and "fCloudsSpeedScale" and the matrix "mScale"; every
// fixed step moves the texture animation "mAnim" and the scale animation along v, each
// wrapping at 1. The time of day gives both effects "tCloudsIn" and "tCloudsOut".
#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "platform/D3DX9Math.h"
#include "render/ReflRenderObject.h"

class CEffect;

class CClouds : public CBaseMeshObject3D, public CReflRenderObject, public CSingleton<CClouds> {
 public:
  CClouds();
  ~CClouds() noexcept(false) override;

  void Update(float elapsedMs) override;
  void Render() override;
  void FixedUpdate() override;
  void RenderReflection() override;

  CEffect* GetReflectionEffect() const { return m_pReflectionEffect; }
  const D3DXMATRIX& GetAnimation() const { return m_mAnim; }

 private:
  D3DXMATRIX m_mAnim;
  D3DXMATRIX m_mScaleAnim;
  float m_fSpeed = 0.0f;
  float m_fScaleSpeed = 0.0f;
  D3DXMATRIX m_mScale;
  CEffect* m_pReflectionEffect = nullptr;
};
