#include "screens/StatisticScreenScene.h"

#include <climits>

#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/MaskControlsManager.h"
#include "platform/DIKeyCodes.h"
#include "render/FPSCounter.h"
#include "render/MeshObject2DRes.h"
#include "render/TextManager.h"
#include "render/Texture.h"
#include "world/Hero.h"

namespace {

struct ST_ICON {
  const char* texture;
  float x, y;  // on the layout
};

constexpr std::array<ST_ICON, CStatisticScreenScene::I_COUNT> ICONS{{
    {"Stat_BattleIcon.tga", 360, 336},
    {"Stat_GoldIcon.tga", 360, 200},
    {"Stat_Parameters.tga", 320, 0},
    {"Stat_QuestsIcon.tga", 360, 472},
    {"Stat_WarriorRank0Soldier.tga", 16, 0},
}};

const CCallbackTable<CStatisticScreenScene> CALLBACKS{nullptr};

}  // namespace

CStatisticScreenScene::CStatisticScreenScene() : CCodeScene("StatisticScreen") {
  const D3DXVECTOR2 origin = LayoutOrigin();
  m_fOriginX = origin.x;
  m_fOriginY = origin.y;
}

CStatisticScreenScene::~CStatisticScreenScene() noexcept(false) {
  DeleteOwnedObjects();
  if (m_pCursorTexture != nullptr && --m_pCursorTexture->m_nRefCount == 0) delete m_pCursorTexture;
  for (CTexture*& texture : m_IconTextures) {
    delete texture;
    texture = nullptr;
  }
  delete m_pBackgroundTexture;
  if (CSingleton<CStatisticScreenScene>::m_instance == this) CSingleton<CStatisticScreenScene>::m_instance = nullptr;
}

void CStatisticScreenScene::Build() {
  m_pTextManager = new CTextManager;
  m_pTextManager->SetCurrent();
  m_pFPSCounter = AddFrameCounter(2.0f, 2.0f, "colorYellow.tga");

  // The rank has no upper limit here (the army screen reads any rank as the nearest of
  // 0..9); it only stops short of overflowing.
  CHero* hero = CHero::Instance();
  if (hero->GetLevel() < INT_MAX) hero->SetLevel(hero->GetLevel() + 1);

  // The background covers the screen from its corner (the picture is as large as the
  // largest screen), so nothing of the scene it was opened over shows.
  m_pBackgroundTexture = new CTexture("Bubbles.bmp", 0);
  m_pBackgroundPicture = new CMeshObject2DRes("BackGround");
  m_pBackgroundPicture->SetTexture(m_pBackgroundTexture);
  m_pBackgroundPicture->SetSize(0.0f, 0.0f);
  AddObject(m_pBackgroundPicture);

  m_pMaskManager = new CMaskControlsManager;
  m_pMaskManager->SetMaskOffset(TruncateToInt(m_fOriginX), TruncateToInt(m_fOriginY));
  AddObject(m_pMaskManager);

  m_pCursor = CSingleton<CCursor>::Instance();
  m_pInput = CSingleton<CInput>::Instance();
  m_pCursorTexture = new CCursorTexture("ExitRed");
  ++m_pCursorTexture->m_nRefCount;
  m_pCursor->SetTexture(m_pCursorTexture);

  for (std::size_t i = 0; i < ICONS.size(); ++i) {
    m_IconTextures[i] = new CTexture(ICONS[i].texture, 0);
    auto* picture = new CMeshObject2DRes("Default2DAlpha");
    picture->SetTexture(m_IconTextures[i]);
    picture->SetPosition(ICONS[i].x + m_fOriginX, ICONS[i].y + m_fOriginY);
    picture->SetSize(0.0f, 0.0f);
    AddObject(picture);
    m_Icons[i] = picture;
  }
  AddObject(m_pTextManager);
}

void CStatisticScreenScene::Activate(CScene* previous) {
  CScene::Activate(previous);
  if (m_pCursor != nullptr && m_pCursorTexture != nullptr) m_pCursor->SetTexture(m_pCursorTexture);
}

CScene* CStatisticScreenScene::GetNextScene() { return m_pPrevScene; }

void CStatisticScreenScene::OnCallBack(const std::string& control, int index) { CALLBACKS.Call(*this, index, control); }

void CStatisticScreenScene::OnFrame() {
  if (m_pInput == nullptr) return;
  bool leave = false;
  for (const NInput::E_BC_TYPE button : m_pInput->m_Buttons)
    if (button == NInput::BC_LEFT_DOWN) leave = true;
  for (const NInput::ST_KEY_TYPE& key : m_pInput->m_Keys)
    if (key.key == DIK_ESCAPE && key.isDown != 0) leave = true;
  // Without a scene to go back to, leaving would end the game: the screen stays.
  if (leave && m_pPrevScene != nullptr) Leave();
}

int CStatisticScreenScene::FindCallback(void (CStatisticScreenScene::*handler)(const std::string&)) {
  return CALLBACKS.Find(handler);
}
