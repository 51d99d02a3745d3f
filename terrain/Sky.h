#pragma once
// The sky dome of the world map: the model "sky" drawn with its own copy of the effect
// "Sky" (the reflection with "SkyRefl"), kept under the camera's eye at height 0. The time
// of day gives both effects their "tSkyIn" and "tSkyOut" textures.
//
// With the water first (the default), the sky has the waters in view draw their depth
// before the dome: the dome and the clouds after it are depth-tested, so the pixels the
// water will cover later in the frame are not shaded. The sun's pixel keeps no water depth
// when the sun samples it this frame, so its reference colour stays the sky's.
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
  void Render() override;
  void RenderReflection() override;
  bool AddReflectionKey(CReflectionKey& key) override;

  // Off, the sky draws everywhere and the water its depth only in its own pass (the
  // pictures of both ways agree; the switch lets a test compare them).
  static void SetWaterFirst(bool on) { s_bWaterFirst = on; }
  static bool IsWaterFirst() { return s_bWaterFirst; }

  CEffect* GetReflectionEffect() const { return m_pReflectionEffect; }

 private:
  CEffect* m_pReflectionEffect = nullptr;
  static inline bool s_bWaterFirst = true;
};
