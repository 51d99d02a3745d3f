#pragma once
// The conversations of the world map: the letterbox, the dialog picture with the speaker's
// portrait, the lines of speech or the answers, and the wait for the player. The dialogue
// lives in Lua (the table Dialog); scripts drive the talker through the Lua global Talker,
// an object with the methods Begin, Speech, Select, End and OpenScene.
//
// The player's choice goes back to Dialog.Select; the script goes on through the continuation
// it gave to Begin, which is called (unless the last End has come) when the player goes on,
// when a speech's wait runs out or when an answer is chosen.
#include <memory>
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/Singleton.h"
#include "render/RenderObject.h"
#include "script/Function.h"
#include "script/LuaClass.h"
#include "script/Table.h"
#include "script/iScriptable.h"
#include "world/AddInfoEventMsg.h"

class CInput;
class CNpc;
class CRenderString;
class CScene;
class CTextManager;
class ScreenCroper;
namespace nGUI {
class Image;
class Viewport;
}  // namespace nGUI

class CTalker : public CRenderObject, public Singleton<CTalker>, public nScript::iScriptable {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CTalker>* LuaMethods();

  enum E_STATE : int { TS_OPENING = 0, TS_SPEECH = 1, TS_CHOICE = 2, TS_CLOSING = 3, TS_KEY_CHOICE = 4 };

  // DirectInput codes the talk reacts to.
  static constexpr unsigned char KEY_ESCAPE = 1;
  static constexpr unsigned char KEY_1 = 2;  // keys 1 to 9 are 2 to 10
  static constexpr unsigned char KEY_SPACE = 57;
  static constexpr int ANSWER_KEYS = 9;
  // Fixed steps between a key choice and its report.
  static constexpr int KEY_CHOICE_STEPS = 20;
  // The letterbox bars' height (virtual units).
  static constexpr float CROPER_HEIGHT = 100.0f;
  // The dialog picture's margin and the lines' first baseline (GUI units, 800 x 600). The
  // letterbox's bottom bar begins at 500: the first line's letters rise about 17 units above
  // its baseline, so the baseline keeps them inside the bar by at least the picture's margin.
  static constexpr float PICTURE_MARGIN = 6.0f;
  static constexpr float LINE_Y = 534.0f;
  static constexpr float LINE_GAP = 4.0f;
  static constexpr const char* PICTURE_TEXTURE = "bgndDialog.tga";
  static constexpr const char* CAMERA_KEY = "ConversationCamera";
  static constexpr const char* LINE_TEXTURE = "colorWhiteBlue.tga";
  static constexpr const char* HOT_LINE_TEXTURE = "colorYellow.tga";

  // Becomes the instance and the Lua global "Talker" (the Lua state must exist); makes the
  // letterbox with its bars.
  explicit CTalker(CTextManager* textManager);
  ~CTalker() noexcept(false) override;

  void Push() override { CLuaClass<CTalker>::Push(this); }

  // The talker of the running world level; null while there is none.
  static CTalker* Get() { return m_instance; }

  // A conversation is on screen.
  bool IsBusy() const { return m_bBusy; }
  int GetState() const { return m_nState; }
  int GetNesting() const { return m_nNesting; }
  // The letterbox ends and hides; the portrait and the lines go (a screen opens over it).
  void EndView();
  // Raised by OpenScene; the world level listens.
  nEvent::Event<AddInfoEventMsg>& GetInfoEvent() { return m_InfoEvent; }
  // The letterbox, which the world level adds to its scene as an owned object. Until then
  // (or when it never does) the talker deletes it.
  ScreenCroper* GetCroper() const { return m_pCroper; }
  // The lines on screen, in order.
  const std::vector<std::unique_ptr<CRenderString>>& GetLines() const { return m_Lines; }
  nGUI::Image* GetPicture() const { return m_pPicture; }
  nGUI::Viewport* GetPortrait() const { return m_pPortrait; }

  // The person of the conversation, set by the world level before Dialog.Begin; when the
  // view has closed, its offer is asked again and it is forgotten.
  void SetNpc(CNpc* npc) { m_pNpc = npc; }
  CNpc* GetNpc() const { return m_pNpc; }
  // A dying NPC: the talker stops pointing at it and the portrait stops showing it.
  void ForgetNpc(const CNpc* npc);
  // The NPC whose figure the portrait shows (a "sao" speaker key); null for none.
  CNpc* GetPortraitNpc() const { return m_pPortraitNpc; }

  // The player goes on: Space pressed, Escape released or the left button pressed this frame.
  bool tt_talk() const;

  void Update(float elapsedMs) override;
  void Render() override {}
  void FixedUpdate() override;
  // The battle takes the world's objects: a talk on screen is dropped at once.
  CUpdateObject* Detach() override;

  // The Lua methods (the window starts after self).
  int Begin(nScript::TableGet& args);
  int Speech(nScript::TableGet& args);
  int Select(nScript::TableGet& args);
  int End(nScript::TableGet& args);
  int OpenScene(nScript::TableGet& args);

 protected:
  // Calls the continuation unless the last End has come.
  void GoOn();
  // Dialog.Select(answers[index]) (index 1-based), the input cleared, then the continuation.
  void Choose(int index);
  void ClearInput();
  // The portrait shows the speaker in that animation, with the speaker's own camera.
  void ShowSpeaker(const nScript::Table& speaker, const char* animation);
  // The lines' style from TextStyle[speaker.TextStyle].
  void ReadStyle(const nScript::Table& speaker);
  CRenderString* AddLine(float y, const std::string& text);
  void ReleaseLines();
  void ReleasePortrait();
  void ReleasePicture();
  // Takes an element made by this talker out of the GUI scene it joined and into the talk's
  // scene (not owned: the talker deletes it).
  void Adopt(CUpdateObject* element);
  void SetBorderCamera(bool on);
  void UpdateChoice();

  nEvent::Event<AddInfoEventMsg> m_InfoEvent;
  ScreenCroper* m_pCroper = nullptr;
  bool m_bBusy = false;
  int m_nState = TS_OPENING;
  int m_nWait = 0;
  int m_nWaitSteps = 0;
  int m_nChosen = -1;
  int m_nChoiceCountdown = 0;
  // The answer line under the cursor (1-based, 0 none; -1 before the first choice frame).
  int m_nHotLine = -1;
  CInput* m_pInput = nullptr;
  CScene* m_pScene = nullptr;
  CTextManager* m_pTextManager = nullptr;
  bool m_bEnded = false;
  std::vector<std::unique_ptr<CRenderString>> m_Lines;
  nScript::Function m_Continuation;
  nScript::Table m_Answers;
  nGUI::Viewport* m_pPortrait = nullptr;
  CNpc* m_pNpc = nullptr;
  CNpc* m_pPortraitNpc = nullptr;
  nGUI::Image* m_pPicture = nullptr;
  float m_fMargin = PICTURE_MARGIN;
  float m_fTextLeft = 0.0f;
  int m_nNesting = 0;

  // The text style of the current speaker.
  struct ST_STYLE {
    std::string color;
    char align = '<';
    std::string font;
    float size = 16.0f;
  } m_Style;
};
