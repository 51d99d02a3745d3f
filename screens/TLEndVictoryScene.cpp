#include "screens/TLEndVictoryScene.h"

#include <climits>

#include "core/Config.h"
#include "core/ErrorLog.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "render/FPSCounter.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "screens/2DScene.h"
#include "screens/LayoutValues.h"
#include "script/InterfaceScene.h"
#include "tactic/BattleCalculation.h"

CTLEndVictoryScene::CTLEndVictoryScene(const ArmyList& heroBefore, const ArmyList& enemyBefore,
                                       const ArmyList& heroAfter, const ArmyList& enemyAfter, CScene* previous)
    : CCodeScene(SCENE_NAME) {
  m_pTextManager = new CTextManager;
  m_pTextManager->SetCurrent();
  m_pFrameCounter = AddFrameCounter(2.0f, 2.0f, "colorYellow.tga");

  CaptureBackdropOver(previous);
  AddBackdropPicture();

  m_pInput = CSingleton<CInput>::Instance();
  m_pCursor = CSingleton<CCursor>::Instance();
  m_pCursorTexture = new CCursorTexture("ExitBlue");
  m_pCursor->SetTexture(m_pCursorTexture.Get());
  m_pCursor->SetPosition(g_fScreenWidth * 0.5f, g_fScreenHeight * 0.5f);
  m_pCursor->Show();

  const ST_INTERFACE_SCENE& record = C2DScene::FindRecord(RECORD_NAME);
  m_pBackgroundPicture = nLayoutValues::NewPicture(record.m_sSecondBackground, record.m_sBackground);
  AddObject(m_pBackgroundPicture);
  const D3DXVECTOR2 corner = CentreAtTextureSize(m_pBackgroundPicture);
  m_fBackgroundX = corner.x;
  m_fBackgroundY = corner.y;

  m_HeroLosses = CountLosses(heroBefore, heroAfter);
  m_bHeroLost = !m_HeroLosses.empty();
  m_EnemyLosses = CountLosses(enemyBefore, enemyAfter);
  m_bEnemyLost = !m_EnemyLosses.empty();

  BuildTexts();
  AddObject(m_pTextManager);
}

CTLEndVictoryScene::~CTLEndVictoryScene() noexcept(false) { CTLEndVictoryScene::DeleteOwnedObjects(); }

void CTLEndVictoryScene::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  m_pTextManager->SetCurrent();
}

void CTLEndVictoryScene::OnFrame() {
  bool leave = false;
  for (std::size_t i = 0; i < m_pInput->m_Buttons.GetCount(); ++i)
    if (m_pInput->m_Buttons[i] == NInput::BC_LEFT_DOWN) leave = true;
  for (std::size_t i = 0; i < m_pInput->m_Keys.GetCount(); ++i)
    if (m_pInput->m_Keys[i].isDown != 0 && m_pInput->m_Keys[i].key == 1) leave = true;
  if (leave) Leave();
}

void CTLEndVictoryScene::DeleteOwnedObjects() {
  while (!m_Strings.empty()) m_Strings.pop_back();
  m_Pictures.clear();
  // The cursor lets go of the picture before it goes.
  if (m_pCursorTexture.Get() != nullptr && m_pCursor != nullptr && m_pCursor->GetCursorTexture() == m_pCursorTexture.Get())
    m_pCursor->SetTexture(static_cast<CCursorTexture*>(nullptr));
  m_pCursorTexture.Release();
}

std::map<std::string, std::string> CTLEndVictoryScene::CountLosses(const ArmyList& before, const ArmyList& after) {
  // Counted wide: two troops of one unit add up under its name.
  std::map<std::string, long long> lost;
  for (std::size_t i = 0; i < before.size(); ++i) {
    const long long was = before[i].m_nCount;
    const long long now = i < after.size() ? after[i].m_nCount : 0;
    // Only losses: a troop that grew (creatures brought back) lost nothing.
    if (was > now) lost[before[i].m_sName] += was - now;
  }
  std::map<std::string, std::string> shown;
  for (const auto& [name, count] : lost) shown[name] = std::to_string(count);
  return shown;
}

unsigned CTLEndVictoryScene::ExperienceOf(int total) { return total > 0 ? static_cast<unsigned>(total) >> 1 : 0u; }

unsigned CTLEndVictoryScene::GoldOf(int total) { return total > 0 ? static_cast<unsigned>(total) / 5u : 0u; }

CRenderString* CTLEndVictoryScene::AddString(const std::string& text, const ST_TEXT_DESC& desc, float dy) {
  if (m_Strings.size() >= MAX_STRINGS) {
    if (!m_bStringsFull)
      WriteErrorLog(std::string("The screen \"") + RECORD_NAME + "\" shows its first " + std::to_string(MAX_STRINGS) +
                    " strings only\n");
    m_bStringsFull = true;
    return nullptr;
  }
  const float y = nLayoutValues::Offset(nLayoutValues::Offset(desc.m_fY) + dy);
  m_Strings.push_back(std::make_unique<CRenderString>(
      nLayoutValues::Offset(desc.m_fX), y, nLayoutValues::Size(desc.m_fSize), text, desc.m_sFont,
      nLayoutValues::Alignment(desc.m_cColor), 2, desc.m_sText, 1.0f, false, false));
  return m_Strings.back().get();
}

void CTLEndVictoryScene::BuildTexts() {
  const ST_INTERFACE_SCENE& record = C2DScene::FindRecord(RECORD_NAME);
  m_Strings.clear();
  m_bStringsFull = false;
  m_Strings.reserve(MAX_STRINGS);
  AddTextLines(record);
  AddRewardLines(record);
  AddLossLines(record);
  AddImages(record);
  MoveAllBy(m_Strings, m_fBackgroundX, m_fBackgroundY);
  MoveAllBy(m_Pictures, m_fBackgroundX, m_fBackgroundY);
}

void CTLEndVictoryScene::AddTextLines(const ST_INTERFACE_SCENE& record) {
  for (const ST_TEXT_ENTRY& entry : record.m_Texts) AddString(entry.m_sName, entry.m_Text);
}

void CTLEndVictoryScene::AddRewardLines(const ST_INTERFACE_SCENE& record) {
  const CBattleCalculation* calculation = CSingleton<CBattleCalculation>::m_instance;
  const int total = calculation != nullptr ? calculation->m_nScore : 0;
  for (const ST_INSCRIPTION& entry : record.m_Inscriptions) {
    AddString(entry.m_sName, entry.m_First);
    std::string value = entry.m_sText;
    if (entry.m_sName == "Experience") value = std::to_string(ExperienceOf(total));
    else if (entry.m_sName == "Gold") value = std::to_string(GoldOf(total));
    AddString(value, entry.m_Second);
  }
}

void CTLEndVictoryScene::AddLossLines(const ST_INTERFACE_SCENE& record) {
  bool first = true;
  for (const ST_PLACE& place : record.m_Places) {
    // The first place lists the enemy's losses, every later one the hero's.
    const bool lost = first ? m_bEnemyLost : m_bHeroLost;
    const std::map<std::string, std::string>& losses = first ? m_EnemyLosses : m_HeroLosses;
    first = false;
    if (!lost) {
      AddString(place.m_sText, place.m_Third);
      continue;
    }
    const float nameStep = nLayoutValues::Offset(place.m_fFirst), countStep = nLayoutValues::Offset(place.m_fSecond);
    float row = 0.0f;
    for (const auto& [name, count] : losses) {
      AddString(name, place.m_First, row * nameStep);
      AddString(count, place.m_Second, row * countStep);
      row += 1.0f;
    }
  }
}

void CTLEndVictoryScene::AddImages(const ST_INTERFACE_SCENE& record) {
  m_Pictures.clear();
  for (const ST_IMAGE_RECT& image : record.m_Images.m_Entries) {
    std::unique_ptr<CMeshObject2DRes> picture(nLayoutValues::NewPicture(record.m_Images.m_sName, image.m_sName));
    picture->SetPosition(nLayoutValues::Offset(image.m_fX), nLayoutValues::Offset(image.m_fY));
    picture->SetSize(nLayoutValues::Size(image.m_fW), nLayoutValues::Size(image.m_fH));
    AddObjectNotOwned(picture.get());
    m_Pictures.push_back(std::move(picture));
  }
}
