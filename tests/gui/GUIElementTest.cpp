// The element base: hover, click and double click, auto-repeat, tooltips, listener lists that lose
// a listener while they run, the Lua method set and its checks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/UsualCollector.h"
#include "gui/CollectorEnable.h"
#include "script/Table.h"
#include "tests/gui/GUIFixture.h"

namespace {

using GUIElementTest = CGUIFixture;

constexpr float kIn = 20.0f;    // a cursor coordinate inside the element at (10, 10) 20 x 20
constexpr float kOut = 100.0f;  // and one outside

using NInput::BC_LEFT_DOWN;
using NInput::BC_LEFT_UP;

}  // namespace

TEST_F(GUIElementTest, HoverRaisesEnterAndLeaveOnceAndSetsTheCursorState) {
  CRectElement e(10, 10, 20, 20);
  ST_COUNTER enter, leave;
  e.m_EnterListeners.Subscribe(&enter, &ST_COUNTER::OnEvent);
  e.m_LeaveListeners.Subscribe(&leave, &ST_COUNTER::OnEvent);
  e.m_sCursorState = "Camera";

  // Two frames pass with the cursor at rest inside, so an enter raised per frame instead of per
  // crossing would count 2.
  Input(kIn, kIn);
  e.Update(10);
  e.Update(10);
  EXPECT_TRUE(e.m_bHovered);
  EXPECT_EQ(enter.count, 1);
  EXPECT_EQ(enter.last, &e);
  EXPECT_EQ(m_pCursor->GetState(), "Camera");

  Input(kOut, kIn, {BC_LEFT_DOWN});  // a press outside is no click
  // Set by hand, so the check below proves that leaving is what clears the pressed state.
  e.m_bPressed = true;
  e.Update(10);
  EXPECT_FALSE(e.m_bHovered);
  EXPECT_FALSE(e.m_bPressed);
  EXPECT_EQ(leave.count, 1);
  EXPECT_EQ(enter.count, 1);
}

TEST_F(GUIElementTest, TheHitOriginAndThePictureAddTheSceneOffset) {
  GUIScene scene(1);
  scene.SetOffset(100.7f, 50.2f);
  GUIScene::s_pCurrent = &scene;
  // The constructor calls UpdateNow, so the offset and the current scene must be set before the
  // element is built.
  auto* e = new CRectElement(10.9f, 5.5f, 4,
                             4);  // joins the current scene, which owns it
  EXPECT_EQ(e->m_pCollector, static_cast<CCollector*>(&scene));
  // The expected origin is the whole part of the sum, less 0.5: 100.7 + 10.9 = 111.6 gives 111,
  // then 110.5. Dropping each fraction before adding would give 109.5. The matrix below keeps the
  // fraction.
  EXPECT_FLOAT_EQ(e->GetHitOrigin().x, 110.5f);
  EXPECT_FLOAT_EQ(e->GetHitOrigin().y, 54.5f);
  // It is drawn where it is hit: the offset moves its picture too.
  EXPECT_FLOAT_EQ(e->GetWorldMatrix()->_41, 100.7f + 10.9f - 0.5f);
  EXPECT_FLOAT_EQ(e->GetWorldMatrix()->_42, 50.2f + 5.5f - 0.5f);
  // The scene is a local about to be destroyed, so the static pointer must let go of it first.
  GUIScene::s_pCurrent = nullptr;
}

// Each case replays a row of clicks on a fresh element. The third row clicks at 0, 100 and 200 ms
// and expects two doubles, so a double click does not use up the click before it.
TEST_F(GUIElementTest, ClicksWithin300MsAreDoubleClicksAndTheClockRunsWhileHidden) {
  struct Step {
    float waitMs;  // time before the click
    bool hiddenMeanwhile;
    bool expectDouble;
  };
  const std::vector<std::vector<Step>> cases = {
      {{0, false, false}, {200, false, true}},                      // a second click 200 ms later
      {{0, false, false}, {300, false, false}},                     // 300 ms is too late
      {{0, false, false}, {100, false, true}, {100, false, true}},  // a third within 300 ms of the first
      {{0, false, false}, {150, true, true}},                       // hidden and shown in between
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    CRectElement e(10, 10, 20, 20);
    ST_COUNTER clicks, doubles;
    e.m_ClickListeners.Subscribe(&clicks, &ST_COUNTER::OnEvent);
    e.m_DoubleClickListeners.Subscribe(&doubles, &ST_COUNTER::OnEvent);
    int expectedDoubles = 0;
    for (const Step& step : cases[i]) {
      if (step.hiddenMeanwhile) e.Hide();
      Input(kIn, kIn);
      // The wait passes in a frame without button events, and the click itself comes in a frame of
      // 0 ms. The gap between two clicks is therefore exactly waitMs.
      e.Update(step.waitMs);
      e.Show();
      Input(kIn, kIn, {BC_LEFT_DOWN, BC_LEFT_UP});
      e.Update(0);
      expectedDoubles += step.expectDouble ? 1 : 0;
      EXPECT_EQ(doubles.count, expectedDoubles) << "case " << i;
    }
    // A double click also counts as a click, so the click listeners hear every step.
    EXPECT_EQ(clicks.count, static_cast<int>(cases[i].size())) << "case " << i;
    EXPECT_FALSE(e.m_bPressed);
  }
}

TEST_F(GUIElementTest, AHeldButtonRepeatsAfter200MsEvery100Ms) {
  CRectElement e(10, 10, 20, 20);
  ST_COUNTER clicks;
  e.m_ClickListeners.Subscribe(&clicks, &ST_COUNTER::OnEvent);
  // The press alone raises the first click; no release is needed.
  Input(kIn, kIn, {BC_LEFT_DOWN});
  e.Update(0);
  EXPECT_EQ(clicks.count, 1);
  // No events this frame, but the input's held flag changes only on a press or release event, so
  // the button still counts as held.
  Input(kIn, kIn);
  e.Update(150);
  e.Update(60);  // 210 > 200: repeating, the hold clock restarts
  EXPECT_TRUE(e.m_bRepeating);
  EXPECT_EQ(clicks.count, 1);
  e.Update(100);  // not over 100 yet
  EXPECT_EQ(clicks.count, 1);
  // The hold clock reaches 101, which is over 100: one click is raised and 100 is taken off,
  // leaving 1 for the next frame.
  e.Update(1);
  EXPECT_EQ(clicks.count, 2);
  // One long frame: 1 + 350 leaves 351, 251, 151 over 100: three clicks, 51 left.
  e.Update(350);
  EXPECT_EQ(clicks.count, 5);
  EXPECT_FLOAT_EQ(e.m_fHoldTime, 51.0f);
  // Leaving stops the repeat even with the button held.
  Input(kOut, kOut);
  // If the repeat were still running, 51 + 500 = 551 would raise five more clicks.
  e.Update(500);
  EXPECT_FALSE(e.m_bPressed);
  EXPECT_EQ(clicks.count, 5);
}

TEST_F(GUIElementTest, ReleaseOrDisabledRepeatGivesOneClick) {
  // One pass ends the hold through the global release event, the other keeps holding with the
  // repeat switched off.
  for (bool viaGlobalUp : {false, true}) {
    CRectElement e(10, 10, 20, 20);
    ST_COUNTER clicks;
    e.m_ClickListeners.Subscribe(&clicks, &ST_COUNTER::OnEvent);
    if (!viaGlobalUp) e.m_bRepeatClick = false;  // DisableRepeatClick
    Input(kIn, kIn, {BC_LEFT_DOWN});
    e.Update(0);
    if (viaGlobalUp) {
      nEvent::NullInfo info;
      // No BC_LEFT_UP is written into the input, so its held flag stays set and only this event
      // can end the hold.
      g_evLeftUp.Raise(info);  // a release seen by the input, not by this element
    }
    Input(kIn, kIn);
    // One second in all, far beyond the 200 ms delay, so a repeat that was still alive would have
    // clicked again.
    for (int i = 0; i < 10; ++i) e.Update(100);
    EXPECT_EQ(clicks.count, 1) << viaGlobalUp;
  }
}

TEST_F(GUIElementTest, TheTooltipShowsAfterRestingAndFollowsTheCursor) {
  CRectElement e(10, 10, 20, 20);
  CRectElement tip(200, 200, 10, 10);
  e.SetToolTip(&tip);
  EXPECT_FALSE(tip.IsVisible());

  Input(kIn, kIn, {}, true);
  e.Update(10);
  Input(kIn, kIn);
  e.Update(60);
  EXPECT_FALSE(tip.IsVisible());
  Input(kIn + 1, kIn, {}, true);  // moving before it shows starts the wait again
  e.Update(60);
  Input(kIn + 1, kIn);
  e.Update(60);
  EXPECT_FALSE(tip.IsVisible());
  // The rest since the last move is now 60 + 40 = 100 ms, which is enough; at 60 ms the tooltip
  // was still hidden.
  e.Update(40);
  ASSERT_TRUE(tip.IsVisible());
  EXPECT_EQ(nGUI::s_pShownToolTip, &tip);
  // The tooltip sits 28 to the right of and below the cursor: (21, 20) gives (49, 48).
  EXPECT_EQ(*tip.GetPosition(), D3DXVECTOR2(kIn + 1 + 28, kIn + 28));

  // Once the tooltip is shown, a move no longer restarts the wait but carries it along, here to
  // (53, 51).
  Input(kIn + 5, kIn + 3, {}, true);
  e.Update(10);
  EXPECT_TRUE(tip.IsVisible());
  EXPECT_EQ(*tip.GetPosition(), D3DXVECTOR2(kIn + 5 + 28, kIn + 3 + 28));

  Input(kOut, kOut, {}, true);
  e.Update(10);
  EXPECT_FALSE(tip.IsVisible());
}

TEST_F(GUIElementTest, ADeletedTooltipIsForgotten) {
  CRectElement e(10, 10, 20, 20);
  // Held by a unique_ptr so that it can die in mid-test while the element still refers to it.
  auto tip = std::make_unique<CRectElement>(200, 200, 10, 10);
  e.SetToolTip(tip.get());
  Input(kIn, kIn);
  e.Update(10);
  e.Update(200);
  ASSERT_EQ(nGUI::s_pShownToolTip, tip.get());
  // Its destruction must clear both the shared shown-tooltip pointer and the element's own link,
  // or the leave below would hide a dead object.
  tip.reset();
  EXPECT_EQ(nGUI::s_pShownToolTip, nullptr);
  EXPECT_EQ(e.GetToolTip(), nullptr);
  Input(kOut, kOut, {}, true);
  e.Update(10);  // leaving hides no dead tooltip
  EXPECT_FALSE(e.m_bHovered);
}

namespace {

// Removes itself from the list the first time it is called.
struct ST_SELF_REMOVER {
  void OnEvent(nGUI::ElementEventInfo& info) {
    ++count;
    // Runs inside the raise, so the list shrinks while it is being walked.
    info.m_pElement->m_ClickListeners.RemoveListener(this, &ST_SELF_REMOVER::OnEvent);
  }
  int count = 0;
};

}  // namespace

TEST_F(GUIElementTest, AListenerMayRemoveItselfWhileTheListRuns) {
  CRectElement e(10, 10, 20, 20);
  ST_COUNTER first, last;
  ST_SELF_REMOVER middle;
  // Subscribed first and therefore run last, after the remover: a walk that lost its place at the
  // removal would skip this listener.
  e.m_ClickListeners.Subscribe(&last, &ST_COUNTER::OnEvent);
  e.m_ClickListeners.Subscribe(&middle, &ST_SELF_REMOVER::OnEvent);
  e.m_ClickListeners.Subscribe(&first,
                               &ST_COUNTER::OnEvent);  // newest runs first
  e.OnClick();
  e.OnClick();
  EXPECT_EQ(first.count, 2);
  EXPECT_EQ(middle.count, 1);
  EXPECT_EQ(last.count, 2);
}

TEST_F(GUIElementTest, ScriptListenersGetTheirTableAndTheElement) {
  CRectElement e(10, 10, 20, 20);
  e.m_sType = "UnitIcon";
  // Publishes the C++ element as the Lua global e, which the script below calls methods on.
  nScript::Table("_G").SetObject("e", &e);
  m_Script.Run(
      "t = {n = 0, d = 0}\n"
      "e:SetEvent(t, function(self, el) self.n = self.n + 1; self.el = el "
      "end)\n"
      "e:SubscribeOnDoubleClick(function(el) t.d = t.d + 1; t.del = el end)\n"
      "info = {e:Type(), e:Width(), e:Height()}");
  EXPECT_EQ(m_Script.Eval("info[1] .. ',' .. info[2] .. ',' .. info[3]"), "UnitIcon,20,20");
  e.OnClick();
  // No time passes between the two calls, so the second is also a double click: t.n reaches 2 and
  // t.d reaches 1.
  e.OnClick();
  EXPECT_EQ(m_Script.Eval("t.n"), "2");
  EXPECT_EQ(m_Script.Eval("t.d"), "1");
  EXPECT_EQ(m_Script.Eval("tostring(t.el == e and t.del == e)"), "true");
  // SetEvent without a function empties the click list.
  m_Script.Run("e:SetEvent()");
  EXPECT_TRUE(e.m_ClickListeners.IsEmpty());
  m_Script.Run("e:SetCursorStateOnEnter('Camera') e:DisableRepeatClick() e:Hide()");
  EXPECT_EQ(e.m_sCursorState, "Camera");
  EXPECT_FALSE(e.m_bRepeatClick);
  EXPECT_FALSE(e.IsVisible());
  // Without an argument the state falls back to "Use" instead of keeping "Camera".
  m_Script.Run("e:SetCursorStateOnEnter()");
  EXPECT_EQ(e.m_sCursorState, "Use");
}

TEST_F(GUIElementTest, ScriptValuesAreCheckedAndAClickListenerMayDeleteItsElement) {
  m_Script.Run("bare = GUIElement:new(); other = GUIElement:new()");
  // Err turns a raised script error into a string. A tooltip must be an element, so a plain table
  // and a number both fail, and a listener must be a function.
  m_Script.Run(
      "function Err(f) local ok, e = pcall(f) return ok and 'ok' or "
      "'error' end\n"
      "r1 = Err(function() bare:SetToolTip({}) end)\n"
      "r2 = Err(function() bare:SetToolTip(5) end)\n"
      "r3 = Err(function() bare:SetEvent({}, 5) end)\n"
      "r4 = Err(function() bare:SubscribeOnDoubleClick(5) end)\n"
      "r5 = Err(function() bare:SetToolTip(other) end)");
  EXPECT_EQ(m_Script.Eval("r1 .. r2 .. r3 .. r4 .. r5"), "errorerrorerrorerrorok");
  auto* bare = nScript::Table("_G").GetObject<nGUI::iGUIElement>("bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->m_pCollector, nullptr);  // GUIElement.new joins no scene
  // It was hidden by being attached as a tooltip in the r5 call.
  EXPECT_FALSE(nScript::Table("_G").GetObject<nGUI::iGUIElement>("other")->IsVisible());

  m_Script.Run("other:delete(); bare:delete()");
  // The Lua variable outlives the object, so a call through it must raise an error instead of
  // reaching freed memory.
  EXPECT_EQ(m_Script.Eval("tostring(pcall(function() bare:Show() end))"), "false");

  // A click handler deleting its own element: the element goes once its update is over.
  auto* victim = new CRectElement(10, 10, 20, 20);
  victim->m_bScriptOwned = true;
  // Copied now because the element can't be read once it is gone; Exists checks the pointer
  // together with these two values.
  const std::uint32_t slot = victim->m_nScriptSlot, generation = victim->m_nScriptGeneration;
  nScript::Table("_G").SetObject("victim", victim);
  m_Script.Run(
      "hits = 0 victim:SetEvent({}, function(self, el) hits = hits + "
      "1 el:delete() end)");
  // Two presses in one frame: the first deletes the element, and the second must raise nothing
  // more, so hits stays at 1.
  Input(kIn, kIn, {BC_LEFT_DOWN, BC_LEFT_UP, BC_LEFT_DOWN});
  victim->Update(0);
  EXPECT_FALSE(nScript::iScriptable::Exists(victim, slot, generation));
  EXPECT_EQ(m_Script.Eval("hits"), "1");
}

namespace {

// Counts the calls that reach its enable and disable hooks, without running the base versions.
class CEnableCounter : public CRectElement {
 public:
  CEnableCounter() : CRectElement(0, 0, 1, 1) {}
  void DoEnable() override { ++enables; }
  void DoDisable() override { ++disables; }
  int enables = 0;
  int disables = 0;
};

}  // namespace

TEST_F(GUIElementTest, TheEnablingWalksReachEveryElementOfACollectorAndPassOverTheRest) {
  CUsualCollector collector;
  CEnableCounter a, b;
  CUpdateObject plain;
  collector.AddObjectNotOwned(&a);
  // Not a GUI element, and placed between the two that are, so the walk must step over it and
  // still reach b.
  collector.AddObjectNotOwned(&plain);
  collector.AddObjectNotOwned(&b);
  CCollectorEnable::DisableAll(collector);
  // The second call is counted as well: the walk calls DoDisable each time, even on an element
  // already disabled.
  CCollectorEnable::DisableAll(collector);
  CCollectorEnable::EnableAll(collector);
  for (const CEnableCounter* e : {&a, &b}) {
    EXPECT_EQ(e->disables, 2);
    EXPECT_EQ(e->enables, 1);
  }
  // The collector only borrows these locals, and they are destroyed before it, so they are taken
  // out while still alive.
  collector.RemoveObject(&a);
  collector.RemoveObject(&plain);
  collector.RemoveObject(&b);
}
