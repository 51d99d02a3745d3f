#include "world/Talker.h"

#include <cmath>
#include <utility>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "gui/Cursor.h"
#include "gui/GUIScene.h"
#include "gui/Image.h"
#include "gui/ScreenCroper.h"
#include "gui/Viewport.h"
#include "render/BorderCamera.h"
#include "render/RenderString.h"
#include "render/TextManager.h"
#include "render/VirtualScreen.h"
#include "script/LuaGate.h"
#include "script/TableGet.h"
#include "script/VM.h"
#include "world/NPCCollector.h"
#include "world/Npc.h"
#include "world/WorldLevel.h"

namespace {

// Lines are laid out in the 2D objects' virtual units.
constexpr int LINE_MODE = 1;
constexpr int LINE_RESERVE = 10;

}  // namespace

const ST_LUA_METHOD<CTalker>* CTalker::LuaMethods() {
  static const ST_LUA_METHOD<CTalker> methods[] = {
      {"Begin", &CTalker::Begin},   {"Speech", &CTalker::Speech},       {"Select", &CTalker::Select},
      {"End", &CTalker::End},       {"OpenScene", &CTalker::OpenScene}, {nullptr, nullptr},
  };
  return methods;
}

CTalker::CTalker(CTextManager* textManager) : CRenderObject(std::string(), nullptr), m_pTextManager(textManager) {
  m_instance = this;
  m_pInput = CSingleton<CInput>::Instance();
  m_pCroper = new ScreenCroper;
  m_pCroper->Init();
  m_Lines.reserve(LINE_RESERVE);
  CLuaClass<CTalker>::RegisterObject("Talker", this);
}

CTalker::~CTalker() noexcept(false) {
  if (m_instance == this) m_instance = nullptr;
  ReleaseLines();
  ReleasePortrait();
  ReleasePicture();
  // Adopted by the world level's scene, the letterbox goes with the scene.
  if (m_pCroper != nullptr && m_pCroper->m_pCollector == nullptr) delete m_pCroper;
}

void CTalker::ClearInput() {
  if (m_pInput != nullptr) m_pInput->Reset();
}

void CTalker::SetBorderCamera(bool on) {
  if (BorderCamera* camera = BorderCamera::Instance()) camera->m_bEnabled = on;
}

void CTalker::Adopt(CUpdateObject* element) {
  if (element->m_pCollector != nullptr) element->m_pCollector->RemoveObject(element);
  if (m_pScene != nullptr) m_pScene->AddObjectNotOwned(element);
}

void CTalker::ReleaseLines() { m_Lines.clear(); }

void CTalker::ReleasePortrait() {
  m_pPortraitNpc = nullptr;
  delete m_pPortrait;
  m_pPortrait = nullptr;
}

void CTalker::ReleasePicture() {
  delete m_pPicture;
  m_pPicture = nullptr;
}

void CTalker::GoOn() {
  if (m_bEnded || m_Continuation.m_nRef == LUA_REFNIL) return;
  // A copy: the continuation may begin a new talk and replace the stored one.
  const nScript::Function continuation = m_Continuation;
  continuation.Call(0);
}

void CTalker::Choose(int index) {
  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, "Dialog");
  nScript::CLuaGate::GetField(L, -1, "Select");
  lua_remove(L, -2);
  m_Answers.PushValue();
  lua_rawgeti(L, -1, index);
  lua_remove(L, -2);
  nScript::CallFunction(1, 0);
  ClearInput();
  GoOn();
}

bool CTalker::tt_talk() const {
  if (m_pInput == nullptr) return false;
  for (const NInput::ST_KEY_TYPE& key : m_pInput->m_Keys) {
    if (key.key == KEY_SPACE && key.isDown != 0) return true;
    if (key.key == KEY_ESCAPE && key.isDown == 0) return true;
  }
  for (NInput::E_BC_TYPE button : m_pInput->m_Buttons) {
    if (button == NInput::BC_LEFT_DOWN) return true;
  }
  return false;
}

void CTalker::ShowSpeaker(const nScript::Table& speaker, const char* animation) {
  if (m_pPortrait == nullptr) return;
  m_pPortraitNpc = nullptr;
  m_pPortrait->SetUnit(speaker, CAMERA_KEY, animation);
  m_pPortrait->SetCameraInfo(speaker.GetTable(CAMERA_KEY));
}

void CTalker::ReadStyle(const nScript::Table& speaker) {
  const nScript::Table style = nScript::Table("TextStyle").GetTable(speaker.GetString("TextStyle").c_str());
  m_Style.color = style.GetString("ColorFile");
  const std::string align = style.GetString("Aligment");
  m_Style.align = align.empty() ? '<' : align[0];
  m_Style.font = style.GetString("FontFile");
  m_Style.size = style.GetNumber("Size");
}

CRenderString* CTalker::AddLine(float y, const std::string& text) {
  m_Lines.push_back(std::make_unique<CRenderString>(m_fTextLeft, y, m_Style.size, text, m_Style.font, m_Style.align,
                                                    LINE_MODE, m_Style.color, 1.0f, false, false));
  CRenderString* line = m_Lines.back().get();
  // A line longer than the box (from the text's left edge to the screen's right edge less
  // the margin) breaks at its blanks onto more lines.
  std::string wrapped = text;
  if (line->WordWrap(wrapped, VIRTUAL_SCREEN_WIDTH - m_fTextLeft - m_fMargin) > 1 && wrapped != text)
    line->SetText(wrapped, true);
  return line;
}

int CTalker::Begin(nScript::TableGet& args) {
  // Read first: a wrong argument leaves the talk as it was. Anything but a function (or nil,
  // a talk nothing resumes) would fail only when the player goes on, ending the program.
  const int index = args.StackIndex(1);
  if (index != 0 && !lua_isnil(nScript::g_pLuaState, index) && !lua_isfunction(nScript::g_pLuaState, index))
    THROW_GAME_EXCEPTION("Talker::Begin: the continuation is not a function");
  nScript::Function continuation = args.GetFunction(1);
  ++m_nNesting;
  m_bEnded = false;
  ClearInput();
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->m_bMouseDriven = true;
  CWorldLevel* level = CWorldLevel::GetCurrent();
  if (level != nullptr) level->StopHeroWalk();
  m_pScene = level != nullptr ? static_cast<CScene*>(level) : static_cast<CScene*>(GUIScene::s_pCurrent);

  // The texts go to the end of the scene's list, so that they draw over the dialog picture.
  bool textsOwned = false;
  if (m_pTextManager != nullptr && m_pScene != nullptr && m_pTextManager->m_pCollector == m_pScene) {
    textsOwned = m_pTextManager->IsOwned();
    m_pScene->RemoveObject(m_pTextManager);
  }

  if (m_nNesting == 1) {
    m_pCroper->Hide();
    m_pCroper->Begin(CROPER_HEIGHT);
  }

  const float W = g_fScreenWidth, H = g_fScreenHeight;
  ReleasePicture();
  m_pPicture = new nGUI::Image(std::floor(6.0f * W / VIRTUAL_SCREEN_WIDTH), std::floor(506.0f * H / VIRTUAL_SCREEN_HEIGHT),
                               0.0f, 0.0f, PICTURE_TEXTURE, nGUI::Image::DEFAULT_EFFECT);
  Adopt(m_pPicture);
  const float height = std::floor(88.0f * H / VIRTUAL_SCREEN_HEIGHT);
  const float ratio = m_pPicture->GetTextureHeight() > 0.0f
                          ? m_pPicture->GetTextureWidth() / m_pPicture->GetTextureHeight()
                          : 1.0f;
  const float width = std::floor(height * ratio);
  m_pPicture->SetSize(width, height);
  m_fTextLeft = W > 0.0f ? width * VIRTUAL_SCREEN_WIDTH / W + m_fMargin + 2.0f * m_fMargin : 3.0f * m_fMargin;

  const float mx = std::floor(10.0f * W / VIRTUAL_SCREEN_WIDTH), my = std::floor(9.0f * H / VIRTUAL_SCREEN_HEIGHT);
  const D3DXVECTOR2 at = m_pPicture->m_vPosition;
  ReleasePortrait();
  m_pPortrait = new nGUI::Viewport(at.x + mx, at.y + my, width - 2.0f * mx, height - 2.0f * my, nScript::Table(),
                                   CAMERA_KEY);
  Adopt(m_pPortrait);

  if (m_pTextManager != nullptr && m_pScene != nullptr && m_pTextManager->m_pCollector == nullptr) {
    if (textsOwned) {
      m_pScene->AddObject(m_pTextManager);
    } else {
      m_pScene->AddObjectNotOwned(m_pTextManager);
    }
  }
  m_bBusy = true;
  m_nState = m_nNesting == 1 ? TS_OPENING : TS_SPEECH;
  m_Continuation = std::move(continuation);

  lua_State* L = nScript::g_pLuaState;
  nScript::CLuaGate::GetGlobal(L, "Dialog");
  if (lua_istable(L, -1)) {
    lua_pushnumber(L, VIRTUAL_SCREEN_WIDTH - m_fTextLeft);
    nScript::CLuaGate::SetField(L, -2, "WidthText");
  }
  lua_pop(L, 1);
  SetBorderCamera(false);
  lua_pushnumber(L, m_nNesting);
  return 1;
}

int CTalker::Speech(nScript::TableGet& args) {
  const nScript::Table speaker = args.GetTable(1);
  const std::string text = args.GetString(2);
  const int wait = args[3];
  const std::string key = args.GetString(4, "");
  // The scripted objects speak with their own figure ("sao" keys, the first object of the
  // NPC list of that name); without one the speaker stands in, idle.
  const bool npcKey = key.size() >= 4 && key.compare(0, 3, "sao") == 0;
  CNpc* figure = npcKey && NPCCollector::m_instance != nullptr ? NPCCollector::m_instance->FindFirst(key) : nullptr;
  if (figure != nullptr && m_pPortrait != nullptr) {
    m_pPortrait->SetShadowTarget(figure->GetClipSlot());
    m_pPortrait->SetCameraInfo(speaker.GetTable(CAMERA_KEY));
    m_pPortraitNpc = figure;
  } else {
    ShowSpeaker(speaker, npcKey ? "Inactive" : "Talk");
  }
  ReadStyle(speaker);
  ReleaseLines();
  CRenderString* line = AddLine(LINE_Y, text);
  if (m_nState == TS_OPENING) {
    line->Hide();
  } else {
    m_nState = TS_SPEECH;
  }
  m_nWait = wait;
  m_nWaitSteps = 0;
  return 0;
}

int CTalker::Select(nScript::TableGet& args) {
  const nScript::Table speaker = args.GetTable(1);
  ShowSpeaker(speaker, "Talk");
  m_Answers = args.GetTable(2);
  const nScript::Table texts = args.GetTable(3);
  ReleaseLines();
  ReadStyle(speaker);
  float y = LINE_Y;
  const int count = texts.GetSize();
  for (int i = 1; i <= count; ++i) {
    const CRenderString* line = AddLine(y, texts.GetString(i));
    y += static_cast<float>(line->GetLineCount()) * m_Style.size + LINE_GAP;
  }
  m_nChosen = -1;
  m_nHotLine = -1;
  m_nState = TS_CHOICE;
  return 0;
}

int CTalker::End(nScript::TableGet& /*args*/) {
  if (m_nNesting > 0 && --m_nNesting == 0) {
    m_bEnded = true;
    m_nState = TS_CLOSING;
    m_pCroper->End();
    if (m_pPortrait != nullptr) m_pPortrait->SetUnit(nScript::Table(), CAMERA_KEY, "Talk");
    ReleasePortrait();
    ReleasePicture();
    ReleaseLines();
  }
  lua_pushnumber(nScript::g_pLuaState, m_nNesting);
  return 1;
}

void CTalker::ForgetNpc(const CNpc* npc) {
  if (npc == nullptr) return;
  if (m_pNpc == npc) m_pNpc = nullptr;
  if (m_pPortraitNpc == npc) {
    if (m_pPortrait != nullptr) m_pPortrait->SetShadowTarget(nullptr);
    m_pPortraitNpc = nullptr;
  }
}

void CTalker::EndView() {
  m_pCroper->End();
  m_pCroper->Hide();
  if (m_pPortrait != nullptr) m_pPortrait->SetUnit(nScript::Table(), CAMERA_KEY, "Talk");
  ReleaseLines();
}

int CTalker::OpenScene(nScript::TableGet& args) {
  AddInfoEventMsg message(args.GetString(1), args.GetTable(2, nScript::Table()));
  EndView();
  if (m_pPicture != nullptr) m_pPicture->Hide();
  m_InfoEvent.Raise(message);
  return 0;
}

void CTalker::UpdateChoice() {
  CCursor* cursor = CSingleton<CCursor>::m_instance;
  const D3DXVECTOR2 point = cursor != nullptr ? *cursor->GetPosition() : D3DXVECTOR2(-1.0f, -1.0f);
  int hot = 0;
  for (std::size_t i = 0; i < m_Lines.size() && hot == 0; ++i) {
    if (m_Lines[i]->HitTest(point)) hot = static_cast<int>(i) + 1;
  }
  // The colours change only with the line under the cursor (a texture is loaded per change).
  if (hot != m_nHotLine) {
    for (std::size_t i = 0; i < m_Lines.size(); ++i)
      m_Lines[i]->SetTexture(static_cast<int>(i) + 1 == hot ? HOT_LINE_TEXTURE : LINE_TEXTURE);
    m_nHotLine = hot;
  }
  if (hot != 0 && cursor != nullptr) cursor->SetState("Use");
  for (NInput::E_BC_TYPE button : m_pInput->m_Buttons) {
    if (button == NInput::BC_LEFT_DOWN && hot != 0) {
      Choose(hot);
      return;
    }
  }
  for (const NInput::ST_KEY_TYPE& key : m_pInput->m_Keys) {
    const int answer = static_cast<int>(key.key) - KEY_1;
    if (key.isDown == 0 || answer < 0 || answer >= ANSWER_KEYS) continue;
    // A key beyond the answers shown chooses nothing.
    if (answer >= static_cast<int>(m_Lines.size())) continue;
    m_Lines[answer]->SetTexture(HOT_LINE_TEXTURE);
    m_nHotLine = -1;
    m_nChosen = answer;
    m_nState = TS_KEY_CHOICE;
    m_nChoiceCountdown = KEY_CHOICE_STEPS;
    return;
  }
}

void CTalker::Update(float elapsedMs) {
  if (!m_bBusy) return;
  CRenderObject::Update(elapsedMs);
  CCursor* cursor = CSingleton<CCursor>::m_instance;
  if (cursor != nullptr) cursor->SetState("Default");
  switch (m_nState) {
    case TS_OPENING:
      if (m_pCroper->m_fProgress >= 1.0f) {
        m_nState = TS_SPEECH;
        if (!m_Lines.empty()) m_Lines.back()->Show();
      }
      break;
    case TS_SPEECH:
      if (tt_talk()) {
        ClearInput();
        GoOn();
        ClearInput();
      }
      break;
    case TS_CHOICE:
      UpdateChoice();
      break;
    case TS_CLOSING:
      if (m_pCroper->m_nState == ScreenCroper::STILL && !m_pCroper->IsVisible()) {
        m_bBusy = false;
        if (m_pNpc != nullptr) m_pNpc->UpdateActive();
        m_pNpc = nullptr;
        SetBorderCamera(true);
      }
      break;
    default:
      break;
  }
  ClearInput();
}

void CTalker::FixedUpdate() {
  if (m_nState == TS_SPEECH) {
    ++m_nWaitSteps;
    if (m_nWaitSteps == m_nWait && !m_bEnded) GoOn();
  } else if (m_nState == TS_KEY_CHOICE) {
    if (--m_nChoiceCountdown == 0) Choose(m_nChosen + 1);
  }
}

CUpdateObject* CTalker::Detach() {
  if (m_bBusy) {
    m_pCroper->Hide();
    m_bBusy = false;
    SetBorderCamera(true);
  }
  return nullptr;
}
