#pragma once
// A mask screen's button that is always drawn: in normal mode it shows its normal texture,
// swapped for the hover texture while the cursor is over its region; out of normal mode
// (only with an alternative texture) the alternative texture stays shown. Each swap starts
// the texture's frames from the first and sizes the quad to the texture.
#include <memory>
#include <string>

#include "gui/MaskControl.h"
#include "render/MeshObject2DRes.h"
#include "render/Texture.h"

class CMaskButtonExt : public CMaskControl, public CMeshObject2DRes {
 public:
  // An empty alternative name: no alternative texture.
  CMaskButtonExt(CCallBackObject* owner, const std::string& effectName, const std::string& normalTexture,
                 const std::string& hoverTexture, const std::string& altTexture);
  ~CMaskButtonExt() noexcept(false) override;

  void OnEnter() override;
  void OnLeave() override;
  // Only with an alternative texture: normal mode shows the normal texture, else the
  // alternative one.
  void SetNormalMode(bool normal);

  std::unique_ptr<CTexture> m_pHoverTexture;
  std::unique_ptr<CTexture> m_pNormalTexture;
  std::unique_ptr<CTexture> m_pAltTexture;
  bool m_bNormalMode = true;

 private:
  void ShowTexture(CTexture* texture);
};
