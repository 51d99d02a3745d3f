#pragma once
// What towns and houses share: they draw nothing of their own in the game and only place
// their contents. A scaling is handed down to the children (the own scale stays 1), a turn
// is written back into the entry's "Rot" while bound, the editor box follows the update,
// and in editor mode a coloured marker line stands over the object.
#include <memory>
#include <string>

#include "core/RefPtr.h"
#include "render/ScriptableRenderObject3D.h"

class C3DLine;
class DrawableBBox;

class TownObject : public ScriptableRenderObject3D {
 public:
  TownObject(const std::string& name, ScriptableRenderObject3D* parent);
  ~TownObject() noexcept(false) override;

  // The render object's update (children included), then the editor box's.
  void Update(float elapsedMs) override;
  // Every child's position and scale grow by the scale's x; the own scale returns to 1.
  void ApplyScale() override;
  // The base behaviour, then the turn about y into the entry's "Rot" while bound.
  void ApplyRotation() override;
  bool IsPickable() override { return true; }

  DrawableBBox* GetEditorBox() const override { return m_pEditorBox.Get(); }
  C3DLine* GetMarkerLine() const { return m_pLine.get(); }

  // r * 65536 + g * 256 + b of a colour {r, g, b} (each truncated and kept to 8 bits).
  static unsigned MarkerColour(const nScript::Table& colour);

 protected:
  // Reads "Pos" (bound as the position) and "Rot" of the entry, which becomes the editor table.
  void ReadPlacement(const nScript::Table& table);
  // The editor box of the kind; in editor mode the marker line of the given height in the
  // colour Editor[colourKey]; in game mode the Lua bindings go.
  void FinishDecor(int boxKind, float lineHeight, const char* colourKey);
  // Editor mode: the box over the children's boxes widened by margin, or a small box at the
  // object without children, drawn in the object's own transform.
  void RenderEditorBox(float margin);
  // The place from positionX on (x, height, z), the turn and the scale into their edit
  // boxes of the window: while the object is selected (its changes follow), or when its row
  // has just been shown for the selection of the object or of one of its contents, so that
  // the row never shows another town's or house's values.
  void ShowTransform(int positionX, int turnEdit, int scaleEdit, bool rowShown = false);

  CRefPtr<DrawableBBox> m_pEditorBox;
  std::unique_ptr<C3DLine> m_pLine;
};
