#pragma once
// A mask screen's button whose picture (a textured quad in screen pixels) shows only while
// the cursor is over its region; entering starts the picture's frames from the first.
#include <string>

#include "gui/MaskControl.h"
#include "render/MeshObject2DRes.h"

class CMaskButton : public CMaskControl, public CMeshObject2DRes {
 public:
  CMaskButton(CCallBackObject* owner, const std::string& effectName, const std::string& textureName);

  void OnEnter() override;
  void OnLeave() override;
  void Render() override;

  bool m_bHovered = false;
};
