#include "tools/guiart/EditorSkin.h"

#include "gui/DXUTSkinLayout.h"
#include "tools/guiart/Canvas.h"

namespace {

using nDXUTSkin::ST_SKIN_RECT;

void Face(CCanvas& c, const ST_SKIN_RECT& r, std::uint32_t top, std::uint32_t bottom) {
  c.VerticalGradient(r.left, r.top, r.right, r.bottom, top, bottom);
  c.Bevel(r.left, r.top, r.right, r.bottom, 2, 0xFFD0D8E8u, 0xFF20242Cu);
}

}  // namespace

std::vector<ST_GUI_FILE> MakeEditorSkin() {
  CCanvas c(nDXUTSkin::SIZE, nDXUTSkin::SIZE, 0u);
  // Buttons: a blue-grey face, lighter at the top.
  Face(c, nDXUTSkin::BUTTON, 0xFF6A7890u, 0xFF3A4458u);
  // Fields of combo boxes: near white with a dark rim, so black text reads on them.
  c.FillRect(nDXUTSkin::FIELD.left, nDXUTSkin::FIELD.top, nDXUTSkin::FIELD.right, nDXUTSkin::FIELD.bottom,
             0xFFF0F0F0u);
  c.Frame(nDXUTSkin::FIELD.left, nDXUTSkin::FIELD.top, nDXUTSkin::FIELD.right, nDXUTSkin::FIELD.bottom,
          nDXUTSkin::FIELD_RIM, 0xFF404040u);
  // The check box: a light square in a dark frame; the tick: two strokes, the rest clear.
  const ST_SKIN_RECT& box = nDXUTSkin::CHECK_BOX;
  c.FillRect(box.left + 4, box.top + 4, box.right - 4, box.bottom - 4, 0xFFE8E8E8u);
  c.Frame(box.left + 4, box.top + 4, box.right - 4, box.bottom - 4, 2, 0xFF303030u);
  const ST_SKIN_RECT& tick = nDXUTSkin::CHECK_MARK;
  for (int i = 0; i < 8; ++i) c.Disc(tick.left + 9.0f + i, tick.top + 15.0f + i, 2.0f, 0xFF103010u);
  for (int i = 0; i < 14; ++i) c.Disc(tick.left + 16.0f + i * 0.8f, tick.top + 22.0f - i * 1.1f, 2.0f, 0xFF103010u);
  // The radio button: a ring on a light disc; the dot, the rest clear.
  const ST_SKIN_RECT& ring = nDXUTSkin::RADIO_BOX;
  c.Disc(ring.left + 16.0f, ring.top + 16.0f, 12.0f, 0xFFE8E8E8u);
  c.Ring(ring.left + 16.0f, ring.top + 16.0f, 10.0f, 12.0f, 0xFF303030u);
  const ST_SKIN_RECT& dot = nDXUTSkin::RADIO_DOT;
  c.Disc(dot.left + 16.0f, dot.top + 16.0f, 6.0f, 0xFF103010u);
  // The drop button: a face with a downward arrow.
  const ST_SKIN_RECT& drop = nDXUTSkin::DROP_BUTTON;
  Face(c, drop, 0xFF6A7890u, 0xFF3A4458u);
  for (int row = 0; row < 8; ++row)  // widest at the top, a point at the bottom
    c.FillRect(drop.left + 8 + row, drop.top + 12 + row, drop.left + 24 - row, drop.top + 13 + row, 0xFFFFFFFFu);
  // The open list: near white with a thin dark rim.
  const ST_SKIN_RECT& list = nDXUTSkin::DROP_LIST;
  c.FillRect(list.left, list.top, list.right, list.bottom, 0xFFF8F8F8u);
  c.Frame(list.left, list.top, list.right, list.bottom, 1, 0xFF404040u);
  return {{"EditorSkin.tga", c.Tga()}};
}
