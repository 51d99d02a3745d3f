/*
 * Places a town or house, passes its scale on to its children and draws its box in the world
 * editor. ReadPlacement belongs before FinishDecor, which in game mode releases the Lua tables
 * bound by then. ApplyScale and ApplyRotation later carry changed fields on to the children or
 * back into the entry. RenderEditorBox refits the box made by FinishDecor at each draw.
 */
#include "world/TownObject.h"

#include <limits>

#include "render/3DLine.h"
#include "render/CalcBoxCorners.h"
#include "render/DrawableBBox.h"
#include "render/EditorFields.h"
#include "render/EditorMode.h"
#include "render/RenderDevice.h"
#include "render/iHeightMap.h"
#include "script/Table.h"

namespace {

// The box of a town or house without children: 16 wide, 8 high around the object.
constexpr float EMPTY_BOX_HALF = 8.0f;
constexpr float EMPTY_BOX_HEIGHT = 8.0f;

// The bits of i pick the side: bit 0 is z, bit 1 x, bit 2 y. So i = 0 gives (-8, 0, -8) and i = 6
// gives (8, 8, -8).
D3DXVECTOR3 EmptyCorner(int i) {
  return D3DXVECTOR3((i & 2) != 0 ? EMPTY_BOX_HALF : -EMPTY_BOX_HALF, (i & 4) != 0 ? EMPTY_BOX_HEIGHT : 0.0f,
                     (i & 1) != 0 ? EMPTY_BOX_HALF : -EMPTY_BOX_HALF);
}

}  // namespace

TownObject::TownObject(const std::string& name, ScriptableRenderObject3D* parent)
    : ScriptableRenderObject3D(name, nullptr, parent) {}

// Defaulted here because the header only declares C3DLine, and the unique_ptr needs the complete
// class to delete the line.
TownObject::~TownObject() noexcept(false) = default;

unsigned TownObject::MarkerColour(const nScript::Table& colour) {
  unsigned value = 0;
  for (int i = 1; i <= 3; ++i) {
    const float c = colour.GetNumber(i, 0.0f);
    // Out-of-range numbers are not converted (that would be undefined): they give 0.
    const long whole = c > -2147483648.0f && c < 2147483648.0f ? static_cast<long>(c) : 0;
    // The mask wraps instead of clamping: 300 gives 44 and -1 gives 255. {255, 128, 0} makes
    // 16744448.
    value = value * 256 + (static_cast<unsigned>(whole) & 0xFFu);
  }
  return value;
}

// Without a Pos table the position stays as it was and unbound, while a missing Rot sets the turn
// to 0.
void TownObject::ReadPlacement(const nScript::Table& table) {
  m_EditorTable = table;
  if (table.GetType("Pos") == LUA_TTABLE) {
    const nScript::Table pos = table.GetTable("Pos");
    m_vPreviousPosition = m_vPosition;
    m_vPosition = D3DXVECTOR3(pos.GetNumber(1, 0.0f), pos.GetNumber(2, 0.0f), pos.GetNumber(3, 0.0f));
    m_bPositionDirty = true;
    m_PositionTable = pos;
  }
  m_vRotation.y = table.GetNumber("Rot", 0.0f);
  m_bRotationDirty = true;
}

void TownObject::FinishDecor(int boxKind, float lineHeight, const char* colourKey) {
  D3DXVECTOR3 corners[8];
  for (int i = 0; i < 8; ++i) corners[i] = EmptyCorner(i);
  m_pEditorBox = new DrawableBBox(this, corners, boxKind);
  if (!IsWorldEditorEnabled()) {
    ReleaseTables();
    return;
  }
  const nScript::Table editor("Editor");
  const unsigned colour = editor.GetType(colourKey) == LUA_TTABLE ? MarkerColour(editor.GetTable(colourKey)) : 0u;
  m_pLine = std::make_unique<C3DLine>(0.0f, 0.0f, 0.0f, 0.0f, lineHeight, 0.0f, colour);
}

void TownObject::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  if (m_pEditorBox) m_pEditorBox->Update(elapsedMs);
}

void TownObject::ApplyScale() {
  // Only x counts. With x = 2, a child at (10, 0, 5) with scale 1 goes to (20, 0, 10) with scale
  // 2.
  const float factor = m_vScale.x;
  for (CRenderObject3D* child : GetChildren()) {
    child->m_vPosition *= factor;
    child->m_vScale *= factor;
    child->m_bPositionDirty = child->m_bScaleDirty = true;
  }
  // Reset before the base call, so that neither it nor a later ApplyScale applies the same factor
  // again.
  m_vScale = D3DXVECTOR3(1, 1, 1);
  CRenderObject3D::ApplyScale();
}

void TownObject::ApplyRotation() {
  ScriptableRenderObject3D::ApplyRotation();
  if (IsBound(m_EditorTable)) m_EditorTable.SetNumber("Rot", m_vRotation.y);
}

void TownObject::RenderEditorBox(float margin) {
  if (!IsWorldEditorEnabled() || !m_pEditorBox || s_pMatrixStack == nullptr) return;
  s_pMatrixStack->Push();
  s_pMatrixStack->MultMatrixLocal(&m_mWorld);
  D3DXMATRIX inverse, world;
  GetWorldMatrix(world);
  // Without the y translation the inverse leaves the object's own height out, so the children's
  // corners keep their world heights under a turn about y.
  world._42 = 0.0f;
  D3DXMatrixInverse(&inverse, nullptr, &world);
  if (!GetChildren().empty()) {
    // The limits start inverted, so the first corner replaces both.
    const float big = std::numeric_limits<float>::max();
    D3DXVECTOR3 low(big, big, big), high(-big, -big, -big);
    for (CRenderObject3D* child : GetChildren()) {
      auto* owned = dynamic_cast<ScriptableRenderObject3D*>(child);
      if (owned == nullptr) continue;
      D3DXVECTOR3 corners[8];
      owned->GetModelBoxCorners(corners);
      for (const D3DXVECTOR3& c : corners) {
        D3DXVECTOR3 local;
        D3DXVec3TransformCoord(&local, &c, &inverse);
        D3DXVec3Minimize(&low, &low, &local);
        D3DXVec3Maximize(&high, &high, &local);
      }
    }
    const D3DXVECTOR3 widen(margin, margin, margin);
    // When no child was a ScriptableRenderObject3D, low is still above high and the box keeps its
    // former extents.
    if (low.x <= high.x) m_pEditorBox->SetExtents(low - widen, high + widen);
  } else {
    const float ground = iHeightMap::GetTerrainHeight(world._41, world._43) + m_vPosition.y;
    m_pEditorBox->SetExtents(D3DXVECTOR3(-EMPTY_BOX_HALF, ground, -EMPTY_BOX_HALF),
                             D3DXVECTOR3(EMPTY_BOX_HALF, ground + EMPTY_BOX_HEIGHT, EMPTY_BOX_HALF));
  }
  if (g_pD3DDevice != nullptr) g_pD3DDevice->SetTransform(D3DTS_WORLD, s_pMatrixStack->GetTop());
  m_pEditorBox->RenderForOwner();
  s_pMatrixStack->Pop();
}

void TownObject::ShowTransform(int positionX, int turnEdit, int scaleEdit, bool rowShown) {
  iEditorDialog* dialog = rowShown ? GetEditorDialog() : CEditorFields::ForSelected(m_pEditorBox.Get());
  if (dialog == nullptr) return;
  CEditorFields::SetVector(*dialog, positionX, m_vPosition);
  CEditorFields::SetNumber(*dialog, turnEdit, m_vRotation.y);
  CEditorFields::SetNumber(*dialog, scaleEdit, m_vScale.x);
}
