#include "screens/2DScene.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/ErrorLog.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "core/TruncateToInt.h"
#include "gui/AlphaButton.h"
#include "gui/AlphaControlManager.h"
#include "gui/Cursor.h"
#include "gui/CursorTexture.h"
#include "gui/MaskButton.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskTexture.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "script/ReadInterfaceDat.h"
#include "screens/LayoutValues.h"

C2DScene::C2DScene(const std::string& screenName) : CCodeScene(screenName) {
  m_pBackgroundPicture = AddBackdropPicture();
  m_pTextManager = new CTextManager;
  m_pInput = CSingleton<CInput>::Instance();
  m_pCursor = CSingleton<CCursor>::Instance();
  // Held counted: the cursor holds the picture it shows in the same way.
  m_pDefaultCursor = new CCursorTexture("Default");
  m_pExitCursor = new CCursorTexture("ExitBlue");
  m_pCursor->SetTexture(m_pDefaultCursor.Get());
  m_pTextManager->SetCurrent();
  AddObject(m_pTextManager);
}

C2DScene::~C2DScene() noexcept(false) {
  C2DScene::DeleteOwnedObjects();
  // The cursor lets go of the pictures of this screen.
  if (m_pCursor != nullptr && (m_pCursor->GetCursorTexture() == m_pDefaultCursor.Get() ||
                               m_pCursor->GetCursorTexture() == m_pExitCursor.Get()))
    m_pCursor->SetTexture(static_cast<CCursorTexture*>(nullptr));
}

void C2DScene::Activate(CScene* previousScene) {
  CScene::Activate(previousScene);
  CaptureBackdropOver(previousScene);
  m_pTextManager->SetCurrent();
}

CScene* C2DScene::GetNextScene() {
  GiveBackBackdrop();
  return m_pPrevScene;
}

const ST_INTERFACE_SCENE& C2DScene::FindRecord(const std::string& name) {
  static const ST_INTERFACE_SCENE empty;
  CReadInterfaceDat* reader = CSingleton<CReadInterfaceDat>::Instance();
  if (reader->m_Scenes.empty()) reader->Read("Interface.dat");
  const auto found = reader->m_Scenes.find(name);
  return found != reader->m_Scenes.end() ? found->second : empty;
}

bool C2DScene::IsInsideFrame(float x, float y) const {
  const D3DXVECTOR2 size = m_pFramePicture != nullptr ? m_pFramePicture->m_vSize : D3DXVECTOR2(0.0f, 0.0f);
  return x >= m_fOriginX && x <= m_fOriginX + size.x && y >= m_fOriginY && y <= m_fOriginY + size.y;
}

void C2DScene::OnFrame() {
  const D3DXVECTOR2 cursor = *m_pCursor->GetPosition();
  const bool inside = IsInsideFrame(cursor.x, cursor.y);
  bool leave = false;
  for (std::size_t i = 0; i < m_pInput->m_Buttons.GetCount(); ++i)
    if (m_pInput->m_Buttons[i] == NInput::BC_LEFT_DOWN && !inside) leave = true;
  for (std::size_t i = 0; i < m_pInput->m_Keys.GetCount(); ++i)
    if (m_pInput->m_Keys[i].isDown != 0 && m_pInput->m_Keys[i].key == 1) leave = true;
  if (leave) Leave();
  m_bExitCursor = !inside;
  m_pCursor->SetTexture(inside ? m_pDefaultCursor.Get() : m_pExitCursor.Get());
}

CRenderString* C2DScene::AddString(const std::string& text, const ST_TEXT_DESC& desc) {
  if (m_Strings.size() >= MAX_STRINGS) return nullptr;
  auto string = std::make_unique<CRenderString>(
      nLayoutValues::Offset(desc.m_fX), nLayoutValues::Offset(desc.m_fY), nLayoutValues::Size(desc.m_fSize), text,
      desc.m_sFont, nLayoutValues::Alignment(desc.m_cColor), 2, desc.m_sText, 1.0f, false, false);
  m_Strings.push_back(std::move(string));
  return m_Strings.back().get();
}

void C2DScene::Build() {
  DeleteOwnedObjects();
  m_pTextManager->SetCurrent();
  const ST_INTERFACE_SCENE& record = FindRecord(m_sName);

  // The frame picture at the size of its texture, centred.
  m_pFramePicture.reset(nLayoutValues::NewPicture(record.m_sSecondBackground, record.m_sBackground));
  const D3DXVECTOR2 corner = CentreAtTextureSize(m_pFramePicture.get());
  m_fOriginX = corner.x;
  m_fOriginY = corner.y;
  AddObjectNotOwned(m_pFramePicture.get());
  // The buttons lie on the frame picture, the pictures and then the texts over them: the text
  // manager goes last, so that the texts are drawn over everything.
  DetachObject(m_pTextManager);
  BuildButtons(record);

  // Texts, then two strings per labelled value; a record asking for more than the storage
  // holds gets what fits.
  const std::size_t wanted = record.m_Texts.size() + 2 * record.m_Inscriptions.size();
  for (const ST_TEXT_ENTRY& entry : record.m_Texts) AddString(entry.m_sName, entry.m_Text);
  for (const ST_INSCRIPTION& entry : record.m_Inscriptions) {
    AddString(entry.m_sName, entry.m_First);
    AddString(entry.m_sText, entry.m_Second);
  }
  if (wanted > MAX_STRINGS)
    WriteErrorLog("The layout \"" + m_sName + "\" asks for " + std::to_string(wanted) + " strings; the first " +
                  std::to_string(MAX_STRINGS) + " are shown\n");

  for (const ST_IMAGE_RECT& image : record.m_Images.m_Entries) {
    std::unique_ptr<CMeshObject2DRes> picture(nLayoutValues::NewPicture(record.m_Images.m_sName, image.m_sName));
    picture->SetPosition(nLayoutValues::Offset(image.m_fX), nLayoutValues::Offset(image.m_fY));
    picture->SetSize(nLayoutValues::Size(image.m_fW), nLayoutValues::Size(image.m_fH));
    AddObjectNotOwned(picture.get());
    m_Pictures.push_back(std::move(picture));
  }

  // Everything is placed relative to the frame picture.
  MoveAllBy(m_Strings, m_fOriginX, m_fOriginY);
  MoveAllBy(m_Pictures, m_fOriginX, m_fOriginY);
  AddObject(m_pTextManager);
}

void C2DScene::OnCallBack(const std::string& name, int value) {
  if (value == CLOSE_CLICK && name == CLOSE_BUTTON) Leave();
}

// The button named CLOSE_BUTTON reports its clicks to the scene.
void C2DScene::ListenForClose(CControls& button) {
  if (button.m_sName == CLOSE_BUTTON) button.m_nClickId = CLOSE_CLICK;
}

void C2DScene::BuildButtons(const ST_INTERFACE_SCENE& record) {
  if (record.m_sMask.empty()) {
    m_pAlphaControls = new CAlphaControlManager;
    // Alpha buttons stand on the virtual 800 x 600 screen: the layout's pixels are scaled to it,
    // so that they sit on the frame picture at every screen size.
    const float toX = g_fScreenWidth > 0.0f ? LAYOUT_WIDTH / g_fScreenWidth : 1.0f;
    const float toY = g_fScreenHeight > 0.0f ? LAYOUT_HEIGHT / g_fScreenHeight : 1.0f;
    for (const ST_ALPHA_BUTTON& entry : record.m_AlphaButtons.m_Entries) {
      auto* button = new CAlphaButton(this, entry.m_sSecondName, record.m_AlphaButtons.m_sName);
      button->CControls::m_sName = entry.m_sName;
      ListenForClose(*button);
      button->SetPosition((m_fOriginX + nLayoutValues::Offset(entry.m_fX)) * toX,
                          (m_fOriginY + nLayoutValues::Offset(entry.m_fY)) * toY);
      button->SetSize(nLayoutValues::Size(entry.m_fW) * toX, nLayoutValues::Size(entry.m_fH) * toY);
      button->UpdateNow();
      m_pAlphaControls->Add(button);
      AddObject(button);
    }
    AddObject(m_pAlphaControls);
    return;
  }
  // The mask picture is the record's mask, laid over the frame picture (also where a frame
  // larger than the screen puts its corner off the screen): the byte under the cursor
  // selects the button of that slot.
  m_pMaskControls =
      new CMaskControlsManager(record.m_sMask, TruncateToInt(m_fOriginX), TruncateToInt(m_fOriginY));
  for (const ST_MASK_BUTTON& entry : record.m_MaskButtons.m_Entries) {
    auto* button = new CMaskButton(this, record.m_MaskButtons.m_sName, entry.m_sSecondName);
    button->CControls::m_sName = entry.m_sName;
    ListenForClose(*button);
    button->SetPosition(m_fOriginX + nLayoutValues::Offset(entry.m_fX), m_fOriginY + nLayoutValues::Offset(entry.m_fY));
    button->SetSize(nLayoutValues::Size(entry.m_fW), nLayoutValues::Size(entry.m_fH));
    button->UpdateNow();
    m_pMaskControls->SetControl(button, entry.m_nId);
    AddObject(button);
  }
  AddObject(m_pMaskControls);
}

void C2DScene::DeleteOwnedObjects() {
  m_pFramePicture.reset();
  while (!m_Strings.empty()) m_Strings.pop_back();
  m_Pictures.clear();
}
