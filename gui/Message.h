#pragma once
// A short centred text over the game that stays for a time growing with its length, then
// fades over a number of fixed steps (33.333 ms each) and deletes itself. Messages queue in
// the message manager so that one is read at a time. Lua class "Message" (no methods):
// Message.new(text, [size = 20], [font = "fCenturyGothic"], [colourTex =
// "colorWhiteBlue.tga"], [life in steps], [fade in steps = 15]).
#include <list>
#include <string>

#include "gui/ToolTip.h"

class CMessage : public nGUI::ToolTip {
 public:
  using LuaBase = void;
  static const ST_LUA_METHOD<CMessage>* LuaMethods();
  static constexpr unsigned MIN_SCRIPT_LIFE = 50;
  static constexpr unsigned MIN_NATIVE_LIFE = 35;
  static constexpr unsigned DEFAULT_FADE = 15;

  // Drawn with the scene's text manager; life = 0.7 x 2 x the text's length, at least 35.
  CMessage(float size, const std::string& text, const std::string& font, char align, const std::string& colorTex,
           unsigned fade);
  // Self-drawn and centred; life = argument 5, else 2 x the text's length, at least 50.
  explicit CMessage(nScript::TableGet& args);
  ~CMessage() noexcept(false) override;

  void Push() override { CLuaClass<CMessage>::Push(this); }

  void FixedUpdate() override;
  // The text's update; a message that is done deletes itself.
  void Update(float elapsedMs) override;

  unsigned m_nLife = 0;
  unsigned m_nFade = DEFAULT_FADE;
  unsigned m_nSteps = 0;
  std::list<CMessage*>::iterator m_pNode;
  bool m_bListed = false;
  bool m_bFading = false;
  bool m_bDone = false;

 private:
  // Top layer, then the manager's queue.
  void Enqueue();
};

void RegisterMessageClass();
