#pragma once
// The carousel of the hero choice: a GUI element that owns the hero figures (ChooseHero),
// stands them on a turning stage and creates the ground plane (ChoosePlaneShadow) that
// receives their shadow. Turning the stage right or left brings the previous or next hero
// to the front; the hero in front is the chosen one. It takes no mouse clicks.
//
// Lua class "ChooseHeroRotator": ChooseHeroRotator:new(description [, onlyWorldHero]), the
// GUIElement methods, then GetChoosed, ChooseRight, ChooseLeft, SubscribeOnEndRotate.
// The description table:
//   unitEffect        effect of the figures (shared)
//   unitShadowEffect  effect with which the figures are drawn into the shadow texture
//   shadowEffect      effect of the ground plane
//   ligthDir          {x, y, z} direction towards the light
//   addAngle          facing offset of every figure, degrees
//   Warrior, Mage, Valkyr = {Active = clips, Inactive = clips}
// where clips is a list of animation entries {model, first, last, weight} (see StackAnim).
// With onlyWorldHero set the stage holds the world hero's class alone.
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/NullInfo.h"
#include "core/RefPtr.h"
#include "gui/GUIElement.h"
#include "script/Table.h"

class CEffect;
class ChooseHero;
class ChoosePlaneShadow;

class ChooseHeroRotator : public nGUI::iGUIElement {
 public:
  using LuaBase = nGUI::iGUIElement;
  static const ST_LUA_METHOD<ChooseHeroRotator>* LuaMethods();

  // The stage positions of the three heroes; the single world hero stands where the
  // Warrior would.
  static constexpr float STAGE_POSITIONS[3][3] = {{-3.5f, 0.0f, -2.0f}, {0.0f, 0.0f, 4.0f}, {3.5f, 0.0f, -2.0f}};
  // One turn of the stage, degrees.
  static constexpr float TURN_DEGREES = 120.0f;
  // The fixed steps of one turn (8.333333 ms each: half a second).
  static constexpr unsigned TURN_STEPS = 60;

  // Joins the current GUI scene's collector (owned by it), adds the ground plane to that
  // collector and builds the figures. Throws CGameException "CHero еще не создан" when
  // onlyWorldHero is asked for and there is no world hero.
  ChooseHeroRotator(const nScript::Table& description, bool onlyWorldHero);
  // ChooseHeroRotator:new(description [, onlyWorldHero]).
  explicit ChooseHeroRotator(nScript::TableGet& args);
  ~ChooseHeroRotator() noexcept(false) override;

  void Push() override { CLuaClass<ChooseHeroRotator>::Push(this); }

  // The element's update, then the figures'; when the front figure's turn ends the target
  // becomes the front figure and the end-of-turn listeners are called.
  void Update(float elapsedMs) override;
  // The element's drawing, then every figure in stage order.
  void Render() override;
  // The figures follow the device (the scene's collector holds the carousel, not them).
  void OnLostDevice() override;
  void OnResetDevice() override;

  // The class name of the hero in front; during a turn still the one from before it.
  const std::string& GetChoosed() const;
  // Target = the hero before the front one (wrapping); every figure turns +120 degrees.
  void ChooseRight();
  // Target = the hero after the front one (wrapping); every figure turns -120 degrees.
  void ChooseLeft();
  // Called (newest first) each time a turn has ended.
  nEvent::Event<nEvent::NullInfo>& GetEndRotateEvent() { return m_EndRotate; }

  int GetHeroCount() const { return static_cast<int>(m_Heroes.size()); }
  ChooseHero* GetHero(int i) const { return m_Heroes[static_cast<std::size_t>(i)].Get(); }
  int GetCurrent() const { return m_nCurrent; }
  int GetTarget() const { return m_nTarget; }
  ChoosePlaneShadow* GetPlane() const { return m_pPlane; }

  int LuaGetChoosed(nScript::TableGet& args);
  int LuaChooseRight(nScript::TableGet& args);
  int LuaChooseLeft(nScript::TableGet& args);
  // SubscribeOnEndRotate(self table, function): the function is called with the table.
  int LuaSubscribeOnEndRotate(nScript::TableGet& args);

 private:
  void Build(const nScript::Table& description, bool onlyWorldHero);
  void AddHero(const nScript::Table& description, const std::string& className, int stagePlace);
  void TurnAll(bool right);

  std::vector<CRefPtr<ChooseHero>> m_Heroes;
  int m_nCurrent = 0;
  int m_nTarget = 0;
  nEvent::Event<nEvent::NullInfo> m_EndRotate;
  // Owned by the scene's collector.
  ChoosePlaneShadow* m_pPlane = nullptr;
  std::string m_sUnitShadowEffect;
  std::string m_sShadowEffect;
};

// Registers the Lua class "ChooseHeroRotator" (the engine's class list calls it, row 11).
void RegisterChooseHeroRotatorClass();
