#include "render/DrawableBBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/HostSlot.h"
#include "core/Input.h"
#include "render/3DLine.h"
#include "render/Camera.h"
#include "render/EditorHost.h"
#include "render/Frustum.h"
#include "render/RenderDevice.h"
#include "script/LuaGate.h"
#include "script/Table.h"
#include "script/VM.h"

namespace {

// The edges as corner pairs, in the box's edge order: along x, along y, along z.
constexpr int EDGES[12][2] = {{0, 2}, {4, 6}, {1, 3}, {5, 7}, {0, 4}, {2, 6},
                              {1, 5}, {3, 7}, {0, 1}, {2, 3}, {4, 5}, {6, 7}};

constexpr int KEY_LEFT_SHIFT = 42;
constexpr int KEY_RIGHT_SHIFT = 54;

// The colour keys by type: normal and selected.
const char* NormalColourKey(int type) {
  switch (type) {
    case DrawableBBox::EOT_HOUSE:
    case DrawableBBox::EOT_NPC:
    case DrawableBBox::EOT_SAO:
      return "houseColor";
    case DrawableBBox::EOT_TOWN:
      return "townColor";
    case DrawableBBox::EOT_PARTICLES:
    case DrawableBBox::EOT_ARMY:
      return "pspColor";
    default:
      return "objectColor";
  }
}

const char* SelectColourKey(int type) {
  switch (type) {
    case DrawableBBox::EOT_HOUSE:
    case DrawableBBox::EOT_NPC:
    case DrawableBBox::EOT_SAO:
      return "houseSelectColor";
    case DrawableBBox::EOT_TOWN:
    case DrawableBBox::EOT_PARTICLES:
    case DrawableBBox::EOT_ARMY:
      return "townSelectColor";
    default:
      return "objectSelectColor";
  }
}

// One part of a colour: truncated to an integer (numbers beyond the int range give 0, the
// conversion would be undefined), its low 8 bits kept.
DWORD ColourPart(float value) {
  const long whole = value > -2147483648.0f && value < 2147483648.0f ? static_cast<long>(value) : 0;
  return static_cast<DWORD>(whole) & 0xFFu;
}

}  // namespace

DrawableBBox::DrawableBBox() : CRenderObject3D(std::string()) {
  D3DXMatrixIdentity(&m_mCurrent);
  for (int i = 0; i < CORNER_COUNT; ++i) m_LocalCorners[i] = m_WorldCorners[i] = D3DXVECTOR3(0, 0, 0);
}

DrawableBBox::DrawableBBox(CRenderObject3D* owner, const D3DXVECTOR3* corners, int type)
    : CRenderObject3D(std::string(), nullptr, owner), m_pOwner(owner), m_eType(static_cast<E_EDITOR_OBJECT_TYPE>(type)) {
  D3DXMatrixIdentity(&m_mCurrent);
  // The corners stand as given; the extents are their bounds.
  ResetExtents();
  for (int i = 0; i < CORNER_COUNT; ++i) {
    const D3DXVECTOR3 c = corners != nullptr ? corners[i] : D3DXVECTOR3(0, 0, 0);
    m_LocalCorners[i] = c;
    D3DXVec3Minimize(&m_vMin, &m_vMin, &c);
    D3DXVec3Maximize(&m_vMax, &m_vMax, &c);
  }
  TransformCorners();
  if (!IsWorldEditorEnabled()) return;

  m_dwNormalColor = EditorColour(NormalColourKey(type), FALLBACK_COLOUR);
  m_dwSelectColor = EditorColour(SelectColourKey(type), FALLBACK_SELECT_COLOUR);
  m_dwLineColor = m_dwNormalColor;
  if (g_pD3DDevice != nullptr) MakeLines();
  CHostSlot<IEditorHost>::Get().AddBox(this);
  m_bRegistered = true;
}

DrawableBBox::~DrawableBBox() noexcept(false) {
  // A box that joined the editor's list leaves it even when the editor was switched off
  // since: the list must not keep a pointer to a deleted box.
  if (m_bRegistered) CHostSlot<IEditorHost>::Get().RemoveBox(this);
}

DWORD DrawableBBox::EditorColour(const char* key, DWORD fallback) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr || key == nullptr) return fallback;
  nScript::CLuaGate::GetGlobal(L, "Editor");
  const bool isTable = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!isTable) return fallback;
  const nScript::Table editor("Editor");
  if (editor.GetType(key) != LUA_TTABLE) return fallback;
  const nScript::Table triple = editor.GetTable(key);
  DWORD colour = 0;
  for (int i = 1; i <= 3; ++i) {
    if (triple.GetType(i) != LUA_TNUMBER) return fallback;
    colour = colour << 8 | ColourPart(triple.GetNumber(i, 0.0f));
  }
  return colour;
}

void DrawableBBox::MakeLines() {
  // Lines need the device and the shared line effect; without them the box draws nothing
  // (and does not try again every frame).
  m_bLinesTried = true;
  D3DXVECTOR3 points[24];
  for (int e = 0; e < 12; ++e) {
    points[2 * e] = m_LocalCorners[EDGES[e][0]];
    points[2 * e + 1] = m_LocalCorners[EDGES[e][1]];
  }
  try {
    m_pEdges = std::make_unique<C3DLine>(points, 12u, m_dwLineColor);
    const D3DXVECTOR3 origin(0, 0, 0);
    const DWORD colours[3] = {0xFF0000u, 0x0000FFu, 0x00FF00u};
    for (int a = 0; a < 3; ++a) {
      D3DXVECTOR3 end(0, 0, 0);
      (&end.x)[a] = AXIS_LENGTH;
      m_pAxes[a] = std::make_unique<C3DLine>(origin, end, colours[a]);
      m_pAxes[a]->SetDepthTest(false);
    }
  } catch (const CGameException&) {
    m_pEdges.reset();
    for (auto& axis : m_pAxes) axis.reset();
  }
}

void DrawableBBox::Update(float elapsedMs) {
  CRenderObject3D::Update(elapsedMs);
  TransformCorners();
  if (!IsWorldEditorEnabled() || !m_bDragging) return;
  const CInput* input = CSingleton<CInput>::m_instance;
  if (input == nullptr) return;
  const bool shift = (input->m_KeyState[KEY_LEFT_SHIFT] & 0x80) != 0 || (input->m_KeyState[KEY_RIGHT_SHIFT] & 0x80) != 0;
  ApplyGizmo(input->GetMouseDX(), input->GetMouseDY(), shift);
}

void DrawableBBox::RenderForOwner() {
  if (s_pMatrixStack != nullptr && s_pMatrixStack->GetTop() != nullptr) {
    m_mCurrent = *s_pMatrixStack->GetTop();
    TransformCorners(m_mCurrent);
  } else {
    TransformCorners();
  }
  if (!IsWorldEditorEnabled() || g_pD3DDevice == nullptr) return;
  const CInput* input = CSingleton<CInput>::m_instance;
  if (input != nullptr && (input->m_KeyState[HIDE_KEY] & 0x80) != 0) return;
  if (!IsInFrustum() || !(DistanceSqToCameraXZ() < DRAW_DISTANCE_SQ)) return;
  DrawLines();
}

void DrawableBBox::DrawLines() {
  if (!m_pEdges && !m_bLinesTried) MakeLines();
  if (!m_pEdges) return;
  ++s_nEdgeDraws;
  // The editor's selection is drawn wherever it stands, over the open window's see-through
  // back too (under its controls, which are drawn after the map): what a pick or a choice in
  // the window selected is seen at once. The other boxes stay off the window.
  if (m_bSelected && CHostSlot<IEditorHost>::Get().IsSelection(this)) {
    DrawLinesNow();
    return;
  }
  DrawOffEditorWindow([this] { DrawLinesNow(); });
}

void DrawableBBox::DrawOffEditorWindow(const std::function<void()>& draw) {
  RECT window{};
  const iEditorDialog* dialog = GetEditorDialog();
  if (dialog == nullptr || g_pD3DDevice == nullptr || !dialog->GetOpenRect(window)) {
    draw();
    return;
  }
  // Drawn in the parts of the screen above, below, left and right of the window.
  const LONG width = g_nScreenWidth, height = g_nScreenHeight;
  const LONG top = std::clamp<LONG>(window.top, 0, height), bottom = std::clamp<LONG>(window.bottom, top, height);
  const LONG left = std::clamp<LONG>(window.left, 0, width), right = std::clamp<LONG>(window.right, left, width);
  const RECT parts[4] = {{0, 0, width, top}, {0, bottom, width, height}, {0, top, left, bottom}, {right, top, width, bottom}};
  DWORD scissorWas = FALSE;
  RECT rectWas{};
  g_pD3DDevice->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissorWas);
  g_pD3DDevice->GetScissorRect(&rectWas);
  g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  for (const RECT& part : parts) {
    if (part.right <= part.left || part.bottom <= part.top) continue;
    g_pD3DDevice->SetScissorRect(&part);
    draw();
  }
  g_pD3DDevice->SetScissorRect(&rectWas);
  g_pD3DDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, scissorWas);
}

void DrawableBBox::DrawLinesNow() {
  m_pEdges->Draw();
  if (!m_bSelected) return;
  for (auto& axis : m_pAxes) axis->Draw();
}

void DrawableBBox::TransformCorners() {
  D3DXMATRIX world;
  if (m_pOwner == nullptr) {
    D3DXMatrixIdentity(&world);
  } else if (m_pOwner->GetParent() != nullptr) {
    // A child is drawn through its town's and house's transforms pushed onto the ground:
    // its box stands there too, not at the height of the bare matrices (which can lie
    // under the terrain), so that picks and the frustum test meet what is drawn.
    m_pOwner->GetWorldMatrixOnGround(world);
  } else {
    m_pOwner->GetWorldMatrix(world);
  }
  TransformCorners(world);
}

void DrawableBBox::TransformCorners(const D3DXMATRIX& world) {
  for (int i = 0; i < CORNER_COUNT; ++i) D3DXVec3TransformCoord(&m_WorldCorners[i], &m_LocalCorners[i], &world);
}

bool DrawableBBox::IsInFrustum() const { return s_pFrustum == nullptr || s_pFrustum->IsBoxVisible(m_WorldCorners); }

float DrawableBBox::DistanceSqToCameraXZ() const {
  if (s_pCamera == nullptr) return 0.0f;
  const D3DXVECTOR3 middle = (m_WorldCorners[0] + m_WorldCorners[CORNER_COUNT - 1]) * 0.5f;
  const float dx = middle.x - s_pCamera->m_vPosition.x;
  const float dz = middle.z - s_pCamera->m_vPosition.z;
  return dx * dx + dz * dz;
}

void DrawableBBox::ResetExtents() {
  m_vMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  m_vMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void DrawableBBox::GrowExtents(const D3DXVECTOR3& point) { GrowExtents(&point, 1); }

void DrawableBBox::GrowExtents(const D3DXVECTOR3* points, int count) {
  if (points == nullptr) return;
  for (int i = 0; i < count; ++i) {
    D3DXVec3Minimize(&m_vMin, &m_vMin, &points[i]);
    D3DXVec3Maximize(&m_vMax, &m_vMax, &points[i]);
  }
  UpdateEdges();
}

void DrawableBBox::SetExtents(const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
  m_vMin = min;
  m_vMax = max;
  UpdateEdges();
}

void DrawableBBox::UpdateEdges() {
  for (int i = 0; i < CORNER_COUNT; ++i) {
    m_LocalCorners[i] = D3DXVECTOR3((i & 2) != 0 ? m_vMax.x : m_vMin.x, (i & 4) != 0 ? m_vMax.y : m_vMin.y,
                                    (i & 1) != 0 ? m_vMax.z : m_vMin.z);
  }
  TransformCorners();
  if (!m_pEdges) return;
  D3DXVECTOR3 points[24];
  for (int e = 0; e < 12; ++e) {
    points[2 * e] = m_LocalCorners[EDGES[e][0]];
    points[2 * e + 1] = m_LocalCorners[EDGES[e][1]];
  }
  m_pEdges->SetSegments(points);
}

float DrawableBBox::GetDiagonalSq() const {
  const D3DXVECTOR3 d = m_WorldCorners[CORNER_COUNT - 1] - m_WorldCorners[0];
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

void DrawableBBox::Select(bool notifyOwner) {
  m_bSelected = true;
  SetLineColor(m_dwSelectColor);
  if (notifyOwner && m_pOwner != nullptr) m_pOwner->EditorSelect();
}

void DrawableBBox::Deselect(bool notifyOwner) {
  if (notifyOwner && m_pOwner != nullptr) m_pOwner->EditorDeselect();
  m_bSelected = false;
  SetLineColor(m_dwNormalColor);
}

void DrawableBBox::SetLineColor(DWORD colour) {
  m_dwLineColor = colour;
  if (m_pEdges) m_pEdges->SetColor(colour);
}

CRenderObject3D* DrawableBBox::GetTown() const {
  if (m_pOwner == nullptr) return nullptr;
  switch (m_eType) {
    case EOT_HOUSE:
      return m_pOwner->GetParent();
    case EOT_TOWN:
      return m_pOwner;
    case EOT_OBJECT:
    case EOT_NPC:
    case EOT_SAO:
    case EOT_TREE:
    case EOT_SKM:
    case EOT_PARTICLES:
    case EOT_ARMY: {
      CRenderObject3D* house = m_pOwner->GetParent();
      return house != nullptr ? house->GetParent() : nullptr;
    }
  }
  return nullptr;
}

CRenderObject3D* DrawableBBox::GetHouse() const {
  if (m_pOwner == nullptr) return nullptr;
  if (m_eType == EOT_HOUSE) return m_pOwner;
  if (m_eType == EOT_TOWN || m_eType < EOT_OBJECT || m_eType > EOT_ARMY) return nullptr;
  return m_pOwner->GetParent();
}

CRenderObject3D* DrawableBBox::GetStaticObject() const { return m_eType == EOT_OBJECT ? m_pOwner : nullptr; }
