/*
 * Builds the hero carousel from a script table and turns it one place at a time. Build creates the
 * ground plane first, then the figures, which share the one effect loaded here and are handed to
 * the plane as shadow casters. A turn request only picks the target index and starts the figures;
 * Update later notices that the front figure has stopped, moves the selection and tells the
 * listeners. The Lua methods are thin wrappers over the same calls.
 */
#include "screens/ChooseHeroRotator.h"

#include "core/GameException.h"
#include "gui/GUIScene.h"
#include "gui/LuaArgs.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "screens/ChooseHero.h"
#include "screens/ChoosePlaneShadow.h"
#include "script/ScriptListener.h"
#include "script/TableGive.h"
#include "world/Hero.h"

namespace {

// The index is also the stage place and the index in m_Heroes, so this order must match
// STAGE_POSITIONS: "Mage", index 1, stands at (0, 0, 4).
constexpr const char* kClassNames[3] = {"Warrior", "Mage", "Valkyr"};

}  // namespace

ChooseHeroRotator::ChooseHeroRotator(const nScript::Table& description, bool onlyWorldHero) : iGUIElement() {
  Build(description, onlyWorldHero);
}

ChooseHeroRotator::ChooseHeroRotator(nScript::TableGet& args) : iGUIElement() {
  // The checks come before Build, so a wrong call from a script throws before the plane or a
  // figure is made.
  if (!nGUI::IsArgOf(args, 1, LUA_TTABLE)) THROW_GAME_EXCEPTION("ChooseHeroRotator:new: argument 1 must be a table");
  const bool onlyWorldHero =
      nGUI::HasArg(args, 2) && lua_toboolean(nScript::g_pLuaState, args.StackIndex(2)) != 0;
  Build(args.GetTable(1), onlyWorldHero);
}

ChooseHeroRotator::~ChooseHeroRotator() noexcept(false) {
  m_EndRotate.Clear();
  // The figures hold a plain pointer to m_pEffect without owning it, so the carousel lets go of
  // them before it releases the effect.
  m_Heroes.clear();
  ReleaseEffect();
}

void ChooseHeroRotator::Build(const nScript::Table& description, bool onlyWorldHero) {
  m_sType = "ChooseHeroRotator";
  GUIScene* scene = GUIScene::s_pCurrent;
  if (scene == nullptr) THROW_GAME_EXCEPTION("ChooseHeroRotator: no screen is being built");
  // The hero named first: without a world hero nothing else is made.
  const std::string worldHero = onlyWorldHero ? CHero::Instance()->m_sName : std::string();

  // The plane must exist before the first AddHero, which registers every figure with it as a
  // caster. The scene's collector owns it from the next line on; m_pPlane is only a plain pointer.
  m_pPlane = new ChoosePlaneShadow(description);
  scene->AddObject(m_pPlane);

  const std::string unitEffect = description.GetString("unitEffect", "");
  m_sUnitShadowEffect = description.GetString("unitShadowEffect", "");
  m_sShadowEffect = description.GetString("shadowEffect", "");
  // Loaded before the figures are made, because AddHero passes the m_pEffect of that moment to
  // each constructor. An empty name skips the load.
  if (!unitEffect.empty()) LoadEffect(unitEffect, false);

  if (onlyWorldHero) {
    AddHero(description, worldHero, 0);
  } else {
    for (int i = 0; i < 3; ++i) AddHero(description, kClassNames[i], i);
  }
  m_nCurrent = m_nTarget = 0;
  // Both branches above add at least one hero, so front() is valid here.
  if (!m_Heroes.front()->IsTurning()) m_Heroes.front()->Select();
}

void ChooseHeroRotator::AddHero(const nScript::Table& description, const std::string& className, int stagePlace) {
  // The local reference keeps the figure alive until the vector holds its own. The plane gets only
  // a plain pointer.
  CRefPtr<ChooseHero> hero(new ChooseHero(description, className, m_pEffect, m_sUnitShadowEffect, m_sShadowEffect));
  hero->m_sName = className;
  const float* place = STAGE_POSITIONS[stagePlace];
  hero->SetPosition(D3DXVECTOR3(place[0], place[1], place[2]));
  m_Heroes.push_back(hero);
  m_pPlane->AddShadowCaster(hero.Get());
}

const std::string& ChooseHeroRotator::GetChoosed() const {
  return m_Heroes[static_cast<std::size_t>(m_nCurrent)]->m_sName;
}

void ChooseHeroRotator::TurnAll(bool right) {
  for (const CRefPtr<ChooseHero>& hero : m_Heroes) hero->Rotate(right);
}

void ChooseHeroRotator::ChooseRight() {
  const int count = GetHeroCount();
  // With three heroes, going right from 0 gives 2, then 1, then 0. A lone hero is its own target:
  // 0 gives count - 1 = 0.
  m_nTarget = m_nCurrent == 0 ? count - 1 : m_nCurrent - 1;
  TurnAll(true);
}

void ChooseHeroRotator::ChooseLeft() {
  const int count = GetHeroCount();
  m_nTarget = m_nCurrent + 1 >= count ? 0 : m_nCurrent + 1;
  TurnAll(false);
}

// The end of a turn is found by comparing the front figure's state before and after its update, so
// the change of hero and the event happen once per turn, in the very update where the last step
// runs.
void ChooseHeroRotator::Update(float elapsedMs) {
  iGUIElement::Update(elapsedMs);
  ChooseHero* current = m_Heroes[static_cast<std::size_t>(m_nCurrent)].Get();
  const bool wasTurning = current->IsTurning();
  for (const CRefPtr<ChooseHero>& hero : m_Heroes) hero->Update(elapsedMs);
  if (!wasTurning || current->IsTurning()) return;
  // Deselect and Select are ignored by a turning figure, so they wait until here, after the loop
  // has updated all the figures. With a lone hero the same figure is cleared and chosen again.
  current->Deselect();
  m_nCurrent = m_nTarget;
  ChooseHero* next = m_Heroes[static_cast<std::size_t>(m_nCurrent)].Get();
  if (!next->IsTurning()) next->Select();
  // Raised last, so a listener that asks GetChoosed already gets the new hero.
  nEvent::NullInfo info;
  m_EndRotate.Raise(info);
}

void ChooseHeroRotator::Render() {
  iGUIElement::Render();
  for (const CRefPtr<ChooseHero>& hero : m_Heroes) hero->Render();
}

void ChooseHeroRotator::OnLostDevice() {
  iGUIElement::OnLostDevice();
  for (const CRefPtr<ChooseHero>& hero : m_Heroes) hero->OnLostDevice();
}

void ChooseHeroRotator::OnResetDevice() {
  iGUIElement::OnResetDevice();
  for (const CRefPtr<ChooseHero>& hero : m_Heroes) hero->OnResetDevice();
}

int ChooseHeroRotator::LuaGetChoosed(nScript::TableGet& /*args*/) {
  nScript::TableGive out;
  out << GetChoosed();
  return out.m_nCount;
}

int ChooseHeroRotator::LuaChooseRight(nScript::TableGet& /*args*/) {
  ChooseRight();
  return 0;
}

int ChooseHeroRotator::LuaChooseLeft(nScript::TableGet& /*args*/) {
  ChooseLeft();
  return 0;
}

int ChooseHeroRotator::LuaSubscribeOnEndRotate(nScript::TableGet& args) {
  if (!nGUI::IsArgOf(args, 1, LUA_TTABLE) || !nGUI::IsArgOf(args, 2, LUA_TFUNCTION))
    THROW_GAME_EXCEPTION("ChooseHeroRotator:SubscribeOnEndRotate: the arguments must be a table and a function");
  // The function is bound to the table in argument 1, which it receives when a turn ends.
  nEvent::AddScriptListener(m_EndRotate, args.GetFunction(2, args.GetTable(1)));
  return 0;
}

const ST_LUA_METHOD<ChooseHeroRotator>* ChooseHeroRotator::LuaMethods() {
  static const ST_LUA_METHOD<ChooseHeroRotator> methods[] = {
      {"GetChoosed", &ChooseHeroRotator::LuaGetChoosed},
      {"ChooseRight", &ChooseHeroRotator::LuaChooseRight},
      {"ChooseLeft", &ChooseHeroRotator::LuaChooseLeft},
      {"SubscribeOnEndRotate", &ChooseHeroRotator::LuaSubscribeOnEndRotate},
      {nullptr, nullptr}};
  return methods;
}

void RegisterChooseHeroRotatorClass() { CLuaClass<ChooseHeroRotator>::Register("ChooseHeroRotator"); }
