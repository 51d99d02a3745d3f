#include "gui/ScreenCroper.h"

#include "core/Collector.h"
#include "script/Function.h"
#include "script/LuaGate.h"
#include "script/LuaStackGuard.h"
#include "script/VM.h"

namespace {

// Calls GUIScene.WorldLevel:<name>() when the scripts define it.
void CallWorldLevel(const char* name) {
  lua_State* L = nScript::g_pLuaState;
  if (L == nullptr) return;
  lua::CLuaStackGuard guard(L);
  nScript::CLuaGate::GetGlobal(L, "GUIScene");
  if (!lua_istable(L, -1)) return;
  nScript::CLuaGate::GetField(L, -1, "WorldLevel");
  if (!lua_istable(L, -1)) return;
  nScript::CLuaGate::GetField(L, -1, name);
  if (!lua_isfunction(L, -1)) return;
  lua_pushvalue(L, -2);
  nScript::CallFunction(1, 0);
}

}  // namespace

ScreenCroper::ScreenCroper() {
  Hide();
  if (m_pCollector != nullptr) m_pCollector->RemoveObject(this);
}

ScreenCroper::~ScreenCroper() noexcept(false) = default;

void ScreenCroper::Init() {
  for (auto* bar : {&m_pTopBar, &m_pBottomBar}) {
    *bar = std::make_unique<CMeshObject2D>("2DFillBlack");
    (*bar)->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, 0.0f);
  }
  m_pTopBar->SetPosition(0.0f, 0.0f);
  m_pBottomBar->SetPosition(0.0f, SCREEN_HEIGHT);
  m_pTopBar->UpdateNow();
  m_pBottomBar->UpdateNow();
}

void ScreenCroper::Begin(float height) {
  if (IsVisible()) return;
  m_fProgress = 0.0f;
  m_nState = OPENING;
  m_fHeight = height;
  Show();
  CallWorldLevel("HideAll");
}

void ScreenCroper::End() {
  m_nState = CLOSING;
  CallWorldLevel("ShowAll");
}

void ScreenCroper::Update(float elapsedMs) {
  iGUIElement::Update(elapsedMs);
  if (!m_pTopBar || !m_pBottomBar) return;
  const float step = m_fHeight / SLIDE_MS * elapsedMs;
  if (m_nState == OPENING)
    Open(step);
  else if (m_nState == CLOSING)
    Close(step);
  m_pTopBar->UpdateNow();
  m_pBottomBar->UpdateNow();
}

void ScreenCroper::Open(float step) {
  const float top = m_pTopBar->m_vSize.y + step;
  if (top > m_fHeight) {
    m_pTopBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, m_fHeight + 1.0f);
    m_fProgress = 1.0f;
    m_nState = STILL;
  } else {
    m_pTopBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, top);
    m_fProgress = m_fHeight != 0.0f ? top / m_fHeight : 1.0f;
  }
  const float bottom = m_pBottomBar->m_vSize.y + step;
  if (bottom > m_fHeight) {
    m_pBottomBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, m_fHeight + 1.0f);
    m_pBottomBar->SetPosition(0.0f, SCREEN_HEIGHT - m_fHeight);
  } else {
    m_pBottomBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, bottom);
    m_pBottomBar->MoveY(-step);
  }
}

void ScreenCroper::Close(float step) {
  const float top = m_pTopBar->m_vSize.y - step;
  if (top < 0.0f) {
    m_pTopBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, 0.1f);
    m_fProgress = 0.0f;
    m_nState = STILL;
    Hide();
  } else {
    m_pTopBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, top);
    m_fProgress = m_fHeight != 0.0f ? top / m_fHeight : 0.0f;
  }
  const float bottom = m_pBottomBar->m_vSize.y - step;
  if (bottom < 0.0f) {
    m_pBottomBar->SetPosition(0.0f, SCREEN_HEIGHT);
    m_pBottomBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, 0.1f);
  } else {
    m_pBottomBar->CRenderObject2D::SetSize(SCREEN_WIDTH + 1.0f, bottom);
    m_pBottomBar->MoveY(step);
  }
}

void ScreenCroper::Render() {
  if (!IsVisible() || !m_pTopBar || !m_pBottomBar) return;
  m_pBottomBar->Render();
  m_pTopBar->Render();
}
