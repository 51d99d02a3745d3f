#include "gui/ItemIcon.h"

#include "gui/DragDroper.h"
#include "gui/ItemIconDragDroper.h"
#include "gui/LuaArgs.h"
#include "script/ScriptListener.h"
#include "script/TableGive.h"

namespace nGUI {

namespace {

// Artefact[name].FileName.
std::string ArtefactTexture(const std::string& name) {
  return nScript::Table("Artefact").GetTable(name.c_str()).GetString("FileName");
}

}  // namespace

ItemIcon::ItemIcon(nScript::TableGet& args) : iDragged(args) {
  const nScript::Table description = IsArgOf(args, 3, LUA_TTABLE) ? args.GetTable(3) : nScript::Table();
  if (Image* selection = LayOutIcon(description, m_vSelectionOffset)) m_pSelection.Set(selection);
  const float w = m_vSize.x, h = m_vSize.y;
  const float x = m_vPosition.x, y = m_vPosition.y;

  const nScript::Table place = TableField(description, "itemPlace");
  m_vItemOffset = D3DXVECTOR2(NumberField(place, "dx"), NumberField(place, "dy"));
  const float pw = w + NumberField(place, "dw");
  const float ph = h + NumberField(place, "dh");
  const std::string placeTexture = StringArg(args, 9, "");
  if (!placeTexture.empty())
    m_pPlacePicture.Set(
        new Image(x + m_vItemOffset.x, y + m_vItemOffset.y, pw, ph, placeTexture, Image::DEFAULT_EFFECT));
  m_sItem = StringArg(args, 4, "");
  m_pItemPicture.Set(new Image(x + m_vItemOffset.x, y + m_vItemOffset.y, pw, ph,
                               m_sItem.empty() ? std::string(EMPTY_TEXTURE) : ArtefactTexture(m_sItem),
                               Image::DEFAULT_EFFECT));
  ShowContents();
  m_sInvType = StringArg(args, 6, "");
  if (!m_Callbacks.IsEmpty() && m_Callbacks.IsFunction("OnClick"))
    nEvent::AddScriptListener(m_ClickListeners, m_Callbacks.GetFunction("OnClick"));
  m_vDragSize = D3DXVECTOR2(NumberArg(args, 7, w), NumberArg(args, 8, w));
  UpdateNow();
}

// The parts go with the icon (each only once: the scene may have deleted one already).
ItemIcon::~ItemIcon() noexcept(false) {
  delete m_pSelection.Get();
  delete m_pItemPicture.Get();
  delete m_pPlacePicture.Get();
}

void ItemIcon::ShowContents() {
  Image* item = m_pItemPicture.Get();
  Image* place = m_pPlacePicture.Get();
  if (item != nullptr) m_sItem.empty() ? item->Hide() : item->Show();
  if (place != nullptr) m_sItem.empty() ? place->Show() : place->Hide();
}

void ItemIcon::SetItem(const std::string& name) {
  m_sItem = name;
  Image* item = m_pItemPicture.Get();
  if (!m_sItem.empty() && item != nullptr) item->LoadTexture(ArtefactTexture(m_sItem), 0);
  ShowContents();
}

bool ItemIcon::HitTest(const D3DXVECTOR2& point, bool setCursor) {
  if (m_sItem.empty() && s_pDragObject == nullptr) return false;
  return iDragged::HitTest(point, setCursor);
}

void ItemIcon::OnMouseEnter() {
  iDragged::OnMouseEnter();
  Image* selection = m_pSelection.Get();
  if (s_pDragObject != nullptr && selection != nullptr) selection->Show();
}

void ItemIcon::OnMouseLeave() {
  iDragged::OnMouseLeave();
  Image* selection = m_pSelection.Get();
  if (s_pDragObject != nullptr && selection != nullptr) selection->Hide();
}

void ItemIcon::ApplyPosition() {
  iDragged::ApplyPosition();
  for (auto [part, offset] : {std::pair{m_pSelection.Get(), m_vSelectionOffset}, std::pair{m_pItemPicture.Get(), m_vItemOffset},
                              std::pair{m_pPlacePicture.Get(), m_vItemOffset}}) {
    if (part == nullptr) continue;
    part->SetPositionV(m_vPosition + offset);
    part->UpdateNow();
  }
}

void ItemIcon::CancelDrag() {
  iDragged::CancelDrag();
  ShowContents();
}

void ItemIcon::BeginDrag() {
  Image* item = m_pItemPicture.Get();
  if (item == nullptr) return;
  StartDrag(new ItemIconDragDroper(this, item, m_vDragSize));
}

int ItemIcon::LuaInvType(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << m_sInvType;
  return out.m_nCount;
}

int ItemIcon::LuaGetItem(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  if (m_sItem.empty())
    out << static_cast<nScript::iScriptable*>(nullptr);
  else
    out << m_sItem;
  return out.m_nCount;
}

int ItemIcon::LuaSetItem(nScript::TableGet& args) {
  if (HasArg(args, 2)) m_sInvType = RequireString(args, 2);
  SetItem(StringArg(args, 1, ""));
  return 0;
}

int ItemIcon::LuaSelect(nScript::TableGet& /*args*/) {
  if (Image* selection = m_pSelection.Get()) selection->Show();
  return 0;
}

int ItemIcon::LuaDeselect(nScript::TableGet& /*args*/) {
  if (Image* selection = m_pSelection.Get()) selection->Hide();
  return 0;
}

const ST_LUA_METHOD<ItemIcon>* ItemIcon::LuaMethods() {
  static const ST_LUA_METHOD<ItemIcon> methods[] = {{"InvType", &ItemIcon::LuaInvType},
                                                    {"GetItem", &ItemIcon::LuaGetItem},
                                                    {"SetItem", &ItemIcon::LuaSetItem},
                                                    {"Select", &ItemIcon::LuaSelect},
                                                    {"Deselect", &ItemIcon::LuaDeselect},
                                                    {nullptr, nullptr}};
  return methods;
}

void RegisterItemIconClass() { CLuaClass<ItemIcon>::Register("ItemIcon"); }

}  // namespace nGUI
