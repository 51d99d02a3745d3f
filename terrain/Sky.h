#pragma once
// The sky dome of the world map: the model "sky" drawn with its own copy of the effect
// "Sky" (the reflection with "SkyRefl"), kept under the camera's eye at height 0. The time
// of day gives both effects their "tSkyIn" and "tSkyOut" textures.
#include <string>

#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "render/ReflRenderObject.h"

class CEffect;

class CSky : public CBaseMeshObject3D, public CReflRenderObject, public CSingleton<CSky> {
 public:
  CSky();
  ~CSky() noexcept(false) override;

  void Update(float elapsedMs) override;
  void RenderReflection() override;

  CEffect* GetReflectionEffect() const { return m_pReflectionEffect; }

 private:
  CEffect* m_pReflectionEffect = nullptr;
};
