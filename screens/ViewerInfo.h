#pragma once
// The model viewer's frame read-out: "Frames = <current>(<count>)" under the frame counter,
// written every update while it is shown; Tab shows and hides it.
#include <array>
#include <memory>

#include "core/UpdateObject.h"

class CBaseMeshObject3D;
class CRenderString;

namespace NGdlViewerScene {

class CViewerInfo : public CUpdateObject {
 public:
  static constexpr int STRING_COUNT = 5;

  // The strings are made for the current text manager; the model may be null (nothing is
  // written then).
  explicit CViewerInfo(CBaseMeshObject3D* model);
  ~CViewerInfo() noexcept(false) override;

  void Update(float elapsedMs) override;
  // Flips the visible flag and shows or hides every string.
  void ToggleVisible();

  bool IsVisible() const { return m_bVisible; }
  // The frame line (the fifth string).
  CRenderString* GetFrameString() const { return m_Strings[STRING_COUNT - 1].get(); }

 private:
  // Only the fifth string carries text; the others stay empty, as the layout reserves them.
  std::array<std::unique_ptr<CRenderString>, STRING_COUNT> m_Strings;
  CBaseMeshObject3D* m_pModel = nullptr;
  bool m_bVisible = true;
  int m_nMaxLod = 0;  // the model's level count minus one
};

}  // namespace NGdlViewerScene
