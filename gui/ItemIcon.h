#pragma once
// An inventory slot showing an artefact picture that can be dragged to another slot. Without
// an item it shows its place picture (when it has one) and answers the cursor only as a drop
// target while a drag runs. While a drag runs, entering the slot shows its selection picture
// and leaving hides it again. A click calls the callback table's OnClick(table, element).
// Lua class "ItemIcon": the Image method set, then InvType, GetItem, SetItem, Select and
// Deselect. ItemIcon.new(x, y, description, item, callbacks, invType, [dragW], [dragH],
// [placeTexture]); description: back, effectBack, size {sx, sy}, sizeSelect {dx, dy, sx, sy},
// select, effectSelect, itemPlace {dx, dy, dw, dh}. The item's picture is the texture
// Artefact[item].FileName.
#include <string>

#include "gui/Dragged.h"
#include "gui/ElementRef.h"
#include "gui/Image.h"

namespace nGUI {

class ItemIcon : public iDragged {
 public:
  using LuaBase = ButtonAlpha;
  static const ST_LUA_METHOD<ItemIcon>* LuaMethods();
  // The hidden item picture of an empty slot.
  static constexpr const char* EMPTY_TEXTURE = "ground01";

  explicit ItemIcon(nScript::TableGet& args);
  ~ItemIcon() noexcept(false) override;

  void Push() override { CLuaClass<ItemIcon>::Push(this); }

  bool HitTest(const D3DXVECTOR2& point, bool setCursor) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void ApplyPosition() override;
  void CancelDrag() override;
  void BeginDrag() override;

  // The item by name ("" empties the slot); the inventory type when one is given.
  void SetItem(const std::string& name);
  // Shows the item picture when the slot holds an item, else the place picture.
  void ShowContents();

  int LuaInvType(nScript::TableGet& args);
  int LuaGetItem(nScript::TableGet& args);
  int LuaSetItem(nScript::TableGet& args);
  int LuaSelect(nScript::TableGet& args);
  int LuaDeselect(nScript::TableGet& args);

  Image* GetItemPicture() const { return m_pItemPicture.Get(); }
  Image* GetPlacePicture() const { return m_pPlacePicture.Get(); }
  Image* GetSelection() const { return m_pSelection.Get(); }

  D3DXVECTOR2 m_vItemOffset{0, 0};
  D3DXVECTOR2 m_vSelectionOffset{0, 0};
  std::string m_sItem;
  std::string m_sInvType;
  D3DXVECTOR2 m_vDragSize{0, 0};

 private:
  CElementRef<Image> m_pSelection;
  CElementRef<Image> m_pItemPicture;
  CElementRef<Image> m_pPlacePicture;
};

// Registers the Lua class "ItemIcon" (the engine's class list calls it).
void RegisterItemIconClass();

}  // namespace nGUI
