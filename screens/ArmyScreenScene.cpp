#include "screens/ArmyScreenScene.h"

#include <algorithm>
#include <charconv>

#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/GUIScene.h"
#include "gui/MaskButtonExt.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskRegion.h"
#include "gui/MaskTexture.h"
#include "core/Input.h"
#include "core/TruncateToInt.h"
#include "render/FPSCounter.h"
#include "render/MeshObject2DRes.h"
#include "render/TextManager.h"
#include "render/Texture.h"
#include "world/Hero.h"

namespace {

struct ST_RANK {
  const char* name;
  std::uint16_t access;  // bit k: place k open
  int heroPlace;         // the highest open place
};

constexpr std::array<ST_RANK, CArmyScreenScene::RANK_COUNT> RANKS{{
    {"0Soldier", 0x0001, 0},
    {"1Sergeant", 0x0013, 4},
    {"2Lieutenant", 0x0093, 7},
    {"3Captain", 0x0097, 7},
    {"4Colonel", 0x00B7, 7},
    {"5General", 0x02B7, 9},
    {"6Marshal", 0x02BF, 9},
    {"7Lord", 0x02FF, 9},
    {"8King", 0x03FF, 9},
    {"9Imperor", 0x07FF, 10},
}};

struct ST_PLACE_ROW {
  float x, y;  // layout pixels; the picture stands 10 pixels up and left of it
  int level;   // selection level 1..5
};

constexpr std::array<ST_PLACE_ROW, CArmyScreenScene::PLACE_COUNT> PLACES{{
    {52, 496, 1}, {140, 496, 1}, {228, 496, 1}, {316, 496, 1},
    {84, 392, 2}, {180, 392, 2}, {276, 392, 2},
    {124, 280, 3}, {228, 280, 3},
    {172, 160, 4},
    {164, 16, 5},
}};

// The dismiss buttons: mask byte, picture position on the layout, texture name.
constexpr int DISMISS_TROOP_BYTE = 50;
constexpr int DISMISS_UNIT_BYTE = 60;

const CCallbackTable<CArmyScreenScene> CALLBACKS{
    &CArmyScreenScene::OnPlaceClick,     &CArmyScreenScene::OnControlEnter, &CArmyScreenScene::SetDefaultCursor,
    nullptr,                             nullptr,                           &CArmyScreenScene::SetExitCursor,
    &CArmyScreenScene::SetDefaultCursor, &CArmyScreenScene::OnClose,
};

// A control's identifier is its name as a decimal number; -1 for a name that is none.
int ControlId(const std::string& name) {
  int value = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size() || value < 0) return -1;
  return value;
}

}  // namespace

CArmyScreenScene::CArmyScreenScene() : CCodeScene("ArmyScreen") {
  const D3DXVECTOR2 origin = LayoutOrigin();
  m_fOriginX = origin.x;
  m_fOriginY = origin.y;
}

CArmyScreenScene::~CArmyScreenScene() noexcept(false) {
  DeleteRankPictures();
  // The per-activation and lasting pictures go while the textures they show still exist.
  delete m_pSelectionPicture;
  m_pSelectionPicture = nullptr;
  DeleteOwnedObjects();
  for (CMaskRegion*& region : m_PlaceRegions) {
    delete region;
    region = nullptr;
  }
  delete m_pExitRegion;
  for (CCursorTexture* cursor : {m_pCursorUse, m_pCursorDefault, m_pCursorExit})
    if (cursor != nullptr && --cursor->m_nRefCount == 0) delete cursor;
  delete m_pMask;
  for (CTexture*& texture : m_SelectionTextures) {
    delete texture;
    texture = nullptr;
  }
  delete m_pSoldierTexture;
  delete m_pEmptyLevelTexture;
  delete m_pDeniedTexture;
  if (CSingleton<CArmyScreenScene>::m_instance == this) CSingleton<CArmyScreenScene>::m_instance = nullptr;
}

void CArmyScreenScene::Build() {
  m_pTextManager = new CTextManager;
  m_pTextManager->SetCurrent();
  m_pFPSCounter = AddFrameCounter(2.0f, 2.0f, "colorYellow.tga");
  m_pBackground = AddBackdropPicture();

  m_pMaskManager = new CMaskControlsManager;
  AddObject(m_pMaskManager);
  m_pCursor = CSingleton<CCursor>::Instance();
  m_pInput = CSingleton<CInput>::Instance();
  m_pCursorUse = NewHeldCursorPicture("Use");
  m_pCursorDefault = NewHeldCursorPicture("Default");
  m_pCursorExit = NewHeldCursorPicture("ExitBlue");
  m_pMask = new CMaskTexture("AS_maskSelect.bmp");
  m_pMaskManager->SetMask(m_pMask);
  m_pMaskManager->SetMaskOffset(TruncateToInt(m_fOriginX), TruncateToInt(m_fOriginY));

  const int placeClick = FindCallback(&CArmyScreenScene::OnPlaceClick);
  const int enter = FindCallback(&CArmyScreenScene::OnControlEnter);
  const int leave = FindCallback(&CArmyScreenScene::SetDefaultCursor);
  for (int k = 0; k < PLACE_COUNT; ++k) {
    auto* region = new CMaskRegion(this);
    m_PlaceRegions[static_cast<std::size_t>(k)] = region;
    m_pMaskManager->SetControl(region, GetPlaceMaskByte(k));
    region->m_nClickId = placeClick;
    region->m_nEnterId = enter;
    region->m_nLeaveId = leave;
    region->m_sName = std::to_string(k);
  }

  const int none = FindCallback(nullptr);
  auto makeButton = [&](const std::string& name, int maskByte, float y, int id) {
    auto* button = new CMaskButtonExt(this, "AS", name + ".tga", name + "_s.tga", name + "_n.tga");
    AddObject(button);
    m_pMaskManager->SetControl(button, maskByte);
    button->SetPosition(692.0f + m_fOriginX, y + m_fOriginY);
    button->CControls::m_sName = std::to_string(id);
    button->m_nClickId = none;
    button->m_nEnterId = enter;
    button->m_nLeaveId = leave;
    return button;
  };
  m_pDismissTroop = makeButton("AS_DismissTroop", DISMISS_TROOP_BYTE, 420.0f, DISMISS_TROOP_ID);
  m_pDismissUnit = makeButton("AS_DismissUnit", DISMISS_UNIT_BYTE, 496.0f, DISMISS_UNIT_ID);

  m_pExitRegion = new CMaskRegion(this);
  m_pMaskManager->SetControl(m_pExitRegion, 0);
  m_pExitRegion->m_nClickId = FindCallback(&CArmyScreenScene::OnClose);
  m_pExitRegion->m_nEnterId = FindCallback(&CArmyScreenScene::SetExitCursor);
  m_pExitRegion->m_nLeaveId = leave;

  for (int level = 1; level <= 5; ++level)
    m_SelectionTextures[static_cast<std::size_t>(level - 1)] =
        new CTexture("AS_SelectionLevel" + std::to_string(level) + ".tga", 0);
  for (int k = 0; k < PLACE_COUNT; ++k) {
    const ST_PLACE_ROW& row = PLACES[static_cast<std::size_t>(k)];
    SPlace& place = m_Places[static_cast<std::size_t>(k)];
    place.x = row.x - 10.0f + m_fOriginX;
    place.y = row.y - 10.0f + m_fOriginY;
    place.selection = m_SelectionTextures[static_cast<std::size_t>(row.level - 1)];
  }

  m_pSelectionPicture = new CMeshObject2DRes("Default2DAlpha");
  m_pSoldierTexture = new CTexture("AS_Soldier.tga", 0);
  m_pEmptyLevelTexture = new CTexture("AS_Level1Empty.tga", 0);
  m_pSoldierPicture = new CMeshObject2DRes("Default2DAlpha");
  AddObject(m_pSoldierPicture);
  m_pSoldierPicture->SetTexture(m_pSoldierTexture);
  m_pSoldierPicture->SetPosition(292.0f + m_fOriginX, 16.0f + m_fOriginY);
  m_pSoldierPicture->SetSize(0.0f, 0.0f);
  m_pDeniedTexture = new CTexture("AS_PlacesDenied.tga", 0);
  m_pDeniedPicture = new CMeshObject2DRes("Default2DAlpha");
  AddObject(m_pDeniedPicture);
  m_pDeniedPicture->SetTexture(m_pDeniedTexture);
  m_pDeniedPicture->SetPosition(32.0f + m_fOriginX, 0.0f + m_fOriginY);
  m_pDeniedPicture->SetSize(0.0f, 0.0f);

  // Last, so that the frame counter's text is drawn over the pictures.
  AddObject(m_pTextManager);
}

void CArmyScreenScene::Activate(CScene* previous) {
  CScene::Activate(previous);
  // The places are laid over the map. Opened from a window over the map (the army window),
  // the screen shows the map's picture that window shows behind itself, not the window:
  // one window at a time. Opened from the map itself, the map is captured.
  if (!ShowsMapBehind(previous)) CaptureBackdropOver(previous);
  // An activation without GetNextScene in between must not leave the old pictures behind.
  DeleteRankPictures();
  SelectPlace(static_cast<std::uint8_t>(GetHeroPlace()));
  ShowCursor(m_pCursorDefault);

  const int rank = GetCurrentRank();
  const std::string name = GetRankName(rank);
  if (rank != 0)
    m_pLinesPicture = AddRankPicture("AS_Lines" + name + ".tga", 32.0f + m_fOriginX, m_fOriginY, m_pLinesTexture);
  m_pAccessedPicture =
      AddRankPicture("AS_PlacesAccessed" + name + ".tga", 32.0f + m_fOriginX, m_fOriginY, m_pAccessedTexture);
  if (m_pSelectionPicture != nullptr) AddObjectNotOwned(m_pSelectionPicture);
  const SPlace& hero = m_Places[static_cast<std::size_t>(GetHeroPlace())];
  m_pHeroPicture = AddRankPicture("AS_TWarrior" + name + ".tga", hero.x, hero.y, m_pHeroTexture);
}

bool CArmyScreenScene::ShowsMapBehind(CScene* previous) {
  const auto* window = dynamic_cast<const GUIScene*>(previous);
  return window != nullptr && window->m_bCapture && window->m_pBackBufferPicture != nullptr;
}

CScene* CArmyScreenScene::GetNextScene() {
  DeleteRankPictures();
  GiveBackBackdrop();
  return m_pPrevScene;
}

void CArmyScreenScene::OnCallBack(const std::string& control, int index) { CALLBACKS.Call(*this, index, control); }

void CArmyScreenScene::SelectPlace(std::uint8_t place) {
  if (!IsPlaceAccessible(place)) return;
  m_nSelectedPlace = place;
  const SPlace& selected = m_Places[place];
  if (m_pSelectionPicture != nullptr) {
    m_pSelectionPicture->SetTexture(selected.selection);
    m_pSelectionPicture->SetPosition(selected.x, selected.y);
    m_pSelectionPicture->SetSize(0.0f, 0.0f);
  }
  if (m_pSoldierPicture != nullptr) {
    m_pSoldierPicture->SetTexture(place == GetHeroPlace() ? m_pSoldierTexture : m_pEmptyLevelTexture);
    m_pSoldierPicture->SetSize(0.0f, 0.0f);
  }
}

int CArmyScreenScene::GetHeroPlace() const { return GetHeroPlaceOfRank(GetCurrentRank()); }

bool CArmyScreenScene::IsPlaceAccessible(int place) const {
  if (place < 0 || place >= PLACE_COUNT) return false;
  return (GetAccessMask(GetCurrentRank()) >> place & 1u) != 0;
}

int CArmyScreenScene::ClampRank(int rank) { return std::clamp(rank, 0, RANK_COUNT - 1); }

const char* CArmyScreenScene::GetRankName(int rank) { return RANKS[static_cast<std::size_t>(ClampRank(rank))].name; }

std::uint16_t CArmyScreenScene::GetAccessMask(int rank) {
  return RANKS[static_cast<std::size_t>(ClampRank(rank))].access;
}

int CArmyScreenScene::GetHeroPlaceOfRank(int rank) { return RANKS[static_cast<std::size_t>(ClampRank(rank))].heroPlace; }

int CArmyScreenScene::GetCurrentRank() { return ClampRank(CHero::Instance()->GetLevel()); }

D3DXVECTOR2 CArmyScreenScene::GetPlaceTablePosition(int place) {
  if (place < 0 || place >= PLACE_COUNT) return D3DXVECTOR2(0.0f, 0.0f);
  const ST_PLACE_ROW& row = PLACES[static_cast<std::size_t>(place)];
  return D3DXVECTOR2(row.x, row.y);
}

void CArmyScreenScene::OnPlaceClick(const std::string& control) {
  const int id = ControlId(control);
  if (id >= 0 && id < PLACE_COUNT) SelectPlace(static_cast<std::uint8_t>(id));
}

void CArmyScreenScene::OnControlEnter(const std::string& control) {
  const int id = ControlId(control);
  const bool use = id >= DISMISS_TROOP_ID || IsPlaceAccessible(id);
  ShowCursor(use ? m_pCursorUse : m_pCursorDefault);
}

void CArmyScreenScene::SetDefaultCursor(const std::string& /*control*/) { ShowCursor(m_pCursorDefault); }

void CArmyScreenScene::SetExitCursor(const std::string& /*control*/) { ShowCursor(m_pCursorExit); }

void CArmyScreenScene::OnClose(const std::string& /*control*/) { Leave(); }

void CArmyScreenScene::OnFrame() {
  if (m_pInput != nullptr && IsEscapePressed(*m_pInput)) Leave();
}

int CArmyScreenScene::FindCallback(void (CArmyScreenScene::*handler)(const std::string&)) {
  return CALLBACKS.Find(handler);
}

CMaskRegion* CArmyScreenScene::GetPlaceRegion(int place) const {
  return place >= 0 && place < PLACE_COUNT ? m_PlaceRegions[static_cast<std::size_t>(place)] : nullptr;
}

void CArmyScreenScene::ShowCursor(CCursorTexture* texture) {
  if (m_pCursor != nullptr && texture != nullptr) m_pCursor->SetTexture(texture);
}

void CArmyScreenScene::DeleteRankPictures() {
  // Deleting a picture takes it out of the scene's list.
  for (CMeshObject2DRes** picture : {&m_pLinesPicture, &m_pAccessedPicture, &m_pHeroPicture}) {
    delete *picture;
    *picture = nullptr;
  }
  for (CTexture** texture : {&m_pLinesTexture, &m_pAccessedTexture, &m_pHeroTexture}) {
    delete *texture;
    *texture = nullptr;
  }
  if (m_pSelectionPicture != nullptr) DetachObject(m_pSelectionPicture);
}

CMeshObject2DRes* CArmyScreenScene::AddRankPicture(const std::string& textureName, float x, float y,
                                                   CTexture*& texture) {
  texture = new CTexture(textureName, 0);
  auto* picture = new CMeshObject2DRes("Default2DAlpha");
  picture->SetTexture(texture);
  picture->SetPosition(x, y);
  picture->SetSize(0.0f, 0.0f);
  AddObjectNotOwned(picture);
  return picture;
}
