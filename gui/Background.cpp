/*
 * Gives a picture the screen's size when it has no texture name; otherwise loads the texture and
 * sets the size to zero, meaning the texture's own.
 */
#include "gui/Background.h"

#include "core/Config.h"

namespace nGUI {

Background::Background(const std::string& texture) : CMeshObject2DRes("Default2DAlpha") {
  if (texture.empty()) {
    CRenderObject2DRes::SetSize(g_fScreenWidth, g_fScreenHeight);
  } else {
    LoadTexture(texture, 0);
    SetSize(0.0f, 0.0f);
  }
  UpdateNow();
}

Background::~Background() noexcept(false) = default;

void Background::Render() {
  if (m_pTexture != nullptr) CMeshObject2DRes::Render();
}

}  // namespace nGUI
