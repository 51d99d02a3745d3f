#pragma once
// The model viewer's frame read-out: "Frames = <current>(<count>)" under the frame counter,
// written every update while it is shown; Tab shows and hides it.
#include <memory>

#include "core/UpdateObject.h"

class CBaseMeshObject3D;
class CRenderString;

namespace NGdlViewerScene {

class CViewerInfo : public CUpdateObject {
 public:
  // The strings are made for the current text manager; the model may be null (nothing is
  // written then).
  explicit CViewerInfo(CBaseMeshObject3D* model);
  ~CViewerInfo() noexcept(false) override;

  void Update(float elapsedMs) override;
  // Flips the visible flag and shows or hides the string.
  void ToggleVisible();

  bool IsVisible() const { return m_bVisible; }
  CRenderString* GetFrameString() const { return m_pFrameString.get(); }

 private:
  // The frame line at (5, 35), under the frame counter.
  std::unique_ptr<CRenderString> m_pFrameString;
  CBaseMeshObject3D* m_pModel = nullptr;
  bool m_bVisible = true;
  int m_nMaxLod = 0;  // the model's level count minus one
};

}  // namespace NGdlViewerScene
