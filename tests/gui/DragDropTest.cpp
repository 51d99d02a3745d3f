// Dragging item icons between slots: the 5-pixel threshold, a drop the target's script takes,
// a refusal and a release over nothing giving the item back to its slot, a table without
// _BeginDrag, and slots or sources deleted while the drag runs.
#include <gtest/gtest.h>

#include <vector>

#include "core/InputEvents.h"
#include "gui/DragDroper.h"
#include "gui/ItemIcon.h"
#include "tests/gui/PictureFixture.h"

namespace {

using NInput::BC_LEFT_DOWN;
using NInput::BC_LEFT_UP;

constexpr const char* kSlots = R"(
Artefact = { Sword = { FileName = 'red.tga' }, Shield = { FileName = 'green.tga' } }
log = {}
function Slot(accept, draggable, name)
  local t = { name = name }
  if draggable ~= false then
    function t:_BeginDrag(src) table.insert(log, 'begin ' .. src:GetItem()) end
  end
  function t:_CheckDrop(target, src) return accept end
  function t:_Drop(target, src)
    table.insert(log, 'drop' .. (self.name and (' ' .. self.name) or ''))
    target:SetItem(src:GetItem())
    src:SetItem('')
  end
  function t:_CancelDrag(src) table.insert(log, 'cancel') end
  function t:OnClick(element) table.insert(log, 'click') end
  return t
end
)";

class DragDropTest : public CPictureFixture {
 protected:
  void SetUp() override {
    m_Env.Add("ground01.dds", MakeFontDds());  // the hidden picture of an empty slot
    CPictureFixture::SetUp();
    if (HasFatalFailure()) return;
    nGUI::RegisterItemIconClass();
    m_Script.Run(kSlots);
  }

  // Source at (10, 10) holding the sword, target at (100, 10), both 16 x 8.
  void MakeSlots(bool sourceDraggable, bool targetAccepts, const char* targetItem = "") {
    m_Script.Run((std::string("src = ItemIcon:new(10, 10, {back = 'red.tga'}, 'Sword', Slot(false, ") +
                  (sourceDraggable ? "true" : "false") + "), 'bag')\n" +
                  "dst = ItemIcon:new(100, 10, {back = 'red.tga'}, '" + targetItem + "', Slot(" +
                  (targetAccepts ? "true" : "false") + "), 'bag')")
                     .c_str());
  }

  // One frame: the cursor, the buttons (a release also raises the global button-up), then every
  // live slot and the drag object update.
  void Frame(float x, float y, std::initializer_list<NInput::E_BC_TYPE> buttons = {}) {
    Input(x, y, buttons, true);
    for (NInput::E_BC_TYPE b : buttons) {
      if (b != BC_LEFT_UP) continue;
      nEvent::NullInfo info;
      g_evLeftUp.Raise(info);
    }
    for (const char* name : {"src", "dst", "dst2"})
      if (nGUI::ItemIcon* icon = Global<nGUI::ItemIcon>(name)) icon->Update(10);
    if (nGUI::s_pDragObject != nullptr) nGUI::s_pDragObject->Update(10);
  }

  // Presses on the source and moves the cursor by (dx, dy) with the button held.
  void PressAndMove(float dx, float dy) {
    Frame(15, 12, {BC_LEFT_DOWN});
    Frame(15 + dx, 12 + dy);
  }

  std::string Log() { return m_Script.Eval("table.concat(log, ', ')"); }
};

TEST_F(DragDropTest, OnlyMoreThanFivePixelsOnOneAxisStartsADrag) {
  MakeSlots(true, true);
  struct {
    float dx, dy;
    bool drags;
  } const cases[] = {{5, 0, false}, {0, -5, false}, {5, 5, false}, {6, 0, true}, {0, -6, true}, {-6, 2, true}};
  for (const auto& c : cases) {
    PressAndMove(c.dx, c.dy);
    EXPECT_EQ(nGUI::s_pDragObject != nullptr, c.drags) << c.dx << "," << c.dy;
    Frame(300, 200, {BC_LEFT_UP});
    ASSERT_EQ(nGUI::s_pDragObject, nullptr);
    m_Script.Run("log = {} src:SetItem('Sword')");
  }
  // Without _BeginDrag the icon is clicked but never dragged.
  m_Script.Run("src:delete() dst:delete() log = {}");
  MakeSlots(false, true);
  PressAndMove(20, 0);
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(Log(), "click");
}

TEST_F(DragDropTest, TheDragObjectCarriesTheItemPictureAtTheCursor) {
  MakeSlots(true, true);
  nGUI::ItemIcon* src = Global<nGUI::ItemIcon>("src");
  PressAndMove(10, 0);
  Frame(60, 40);
  auto* drag = dynamic_cast<nGUI::iDragDroper*>(nGUI::s_pDragObject);
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->m_sType, "ItemIconDragDroper");
  EXPECT_EQ(drag->GetSource(), src);
  EXPECT_EQ(drag->m_vPosition, D3DXVECTOR2(60, 40));
  EXPECT_FALSE(src->GetItemPicture()->IsVisible());
  EXPECT_EQ(Log(), "click, begin Sword");
}

TEST_F(DragDropTest, ReleaseDropsOnAnAcceptingSlotOrGivesTheItemBack) {
  struct {
    bool accepts;
    float releaseX;
    const char* log;
    const char* srcItem;
    const char* dstItem;
  } const cases[] = {{true, 105, "click, begin Sword, drop", "nil", "Sword"},
                     {false, 105, "click, begin Sword, cancel", "Sword", "nil"},
                     {true, 250, "click, begin Sword, cancel", "Sword", "nil"}};
  for (const auto& c : cases) {
    m_Script.Run("log = {}");
    MakeSlots(true, c.accepts);
    PressAndMove(10, 0);
    Frame(c.releaseX, 12);
    Frame(c.releaseX, 12, {BC_LEFT_UP});
    EXPECT_EQ(nGUI::s_pDragObject, nullptr);
    EXPECT_EQ(Log(), c.log) << c.accepts << " " << c.releaseX;
    EXPECT_EQ(m_Script.Eval("src:GetItem()"), c.srcItem);
    EXPECT_EQ(m_Script.Eval("dst:GetItem()"), c.dstItem);
    // The slot that holds the sword shows it; the empty one hides its picture.
    nGUI::ItemIcon* src = Global<nGUI::ItemIcon>("src");
    nGUI::ItemIcon* dst = Global<nGUI::ItemIcon>("dst");
    EXPECT_EQ(src->GetItemPicture()->IsVisible(), std::string(c.srcItem) == "Sword");
    EXPECT_EQ(dst->GetItemPicture()->IsVisible(), std::string(c.dstItem) == "Sword");
    m_Script.Run("src:delete() dst:delete()");
  }
}

TEST_F(DragDropTest, OverlappingTakersAllGetTheDropTheLastEnteredFirst) {
  m_Script.Run(
      "src = ItemIcon:new(10, 10, {back = 'red.tga'}, 'Sword', Slot(false), 'bag')\n"
      "dst = ItemIcon:new(100, 10, {back = 'red.tga'}, '', Slot(true, true, 'one'), 'bag')\n"
      "dst2 = ItemIcon:new(100, 10, {back = 'red.tga'}, '', Slot(true, true, 'two'), 'bag')");
  PressAndMove(10, 0);
  Frame(105, 12);
  Frame(105, 12, {BC_LEFT_UP});
  EXPECT_EQ(Log(), "click, begin Sword, drop two, drop one");
}

TEST_F(DragDropTest, AClickWhileADragStillRunsEndsTheDragFirst) {
  MakeSlots(true, true);
  PressAndMove(10, 0);
  Frame(105, 12);
  // The release never reached the input: the next press over the slot drops, then clicks.
  Frame(105, 12, {BC_LEFT_DOWN});
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(Log(), "click, begin Sword, drop, click");
  EXPECT_EQ(m_Script.Eval("dst:GetItem()"), "Sword");
}

TEST_F(DragDropTest, AnItemIconLaysOutItsPartsAndAnEmptyOneIsOnlyADropTarget) {
  m_Script.Run(
      "e = ItemIcon:new(10, 10, {back = 'red.tga', size = {sx = 20, sy = 0}, select = 'green.tga',\n"
      "  sizeSelect = {dx = -2, dy = -2, sx = 24, sy = 12}, itemPlace = {dx = 1, dy = 1, dw = -2, dh = -2}},\n"
      "  '', Slot(true), 'bag', nil, nil, 'green.tga')");
  nGUI::ItemIcon* e = Global<nGUI::ItemIcon>("e");
  // An item icon has no type name of its own (only unit and troop icons have one).
  EXPECT_EQ(m_Script.Eval("e:Width() .. 'x' .. e:Height() .. ' ' .. e:InvType() .. ' ' .. tostring(e:GetItem()) .. "
                          "' [' .. e:Type() .. ']'"),
            "20x8 bag nil []");
  EXPECT_EQ(e->m_vDragSize, D3DXVECTOR2(20, 20));
  EXPECT_FALSE(e->GetItemPicture()->IsVisible());
  EXPECT_TRUE(e->GetPlacePicture()->IsVisible());
  EXPECT_FALSE(e->HitTest(D3DXVECTOR2(15, 12), false));

  m_Script.Run("e:SetItem('Sword', 'belt') e:Select()");
  EXPECT_EQ(m_Script.Eval("e:InvType() .. ' ' .. e:GetItem()"), "belt Sword");
  EXPECT_TRUE(e->GetItemPicture()->IsVisible());
  EXPECT_FALSE(e->GetPlacePicture()->IsVisible());
  EXPECT_EQ(e->GetItemPicture()->GetTextureName(), "red.tga");
  EXPECT_EQ(e->GetItemPicture()->m_vPosition, D3DXVECTOR2(11, 11));
  EXPECT_EQ(e->GetItemPicture()->m_vSize, D3DXVECTOR2(18, 6));
  EXPECT_EQ(e->GetSelection()->m_vPosition, D3DXVECTOR2(8, 8));
  EXPECT_TRUE(e->GetSelection()->IsVisible());
  EXPECT_TRUE(e->HitTest(D3DXVECTOR2(15, 12), false));
  // The parts follow the icon.
  m_Script.Run("e:Deselect() e:SetPos(50, 60)");
  e->UpdateNow();
  EXPECT_FALSE(e->GetSelection()->IsVisible());
  EXPECT_EQ(e->GetItemPicture()->m_vPosition, D3DXVECTOR2(51, 61));
}

TEST_F(DragDropTest, ASlotOrSourceDeletedDuringTheDragIsLeftOut) {
  // The accepting target goes while the cursor is over it: the release cancels.
  MakeSlots(true, true);
  PressAndMove(10, 0);
  Frame(105, 12);
  m_Script.Run("dst:delete()");
  Frame(105, 12, {BC_LEFT_UP});
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(Log(), "click, begin Sword, cancel");
  EXPECT_EQ(m_Script.Eval("src:GetItem()"), "Sword");

  // The source goes: the drag ends at once, without scripts, and the release does nothing.
  m_Script.Run("src:delete() log = {}");
  MakeSlots(true, true);
  PressAndMove(10, 0);
  ASSERT_NE(nGUI::s_pDragObject, nullptr);
  m_Script.Run("src:delete()");
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  Frame(105, 12);
  Frame(105, 12, {BC_LEFT_UP});
  EXPECT_EQ(Log(), "click, begin Sword");

  // The source's own cancel deletes it.
  m_Script.Run("log = {} dst:delete() Leaver = Slot(false) function Leaver:_CancelDrag(s) s:delete() end\n"
               "src:delete() src = ItemIcon:new(10, 10, {back = 'red.tga'}, 'Sword', Leaver, 'bag')");
  PressAndMove(10, 0);
  Frame(250, 12, {BC_LEFT_UP});
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(Global<nGUI::ItemIcon>("src"), nullptr);

  // A scene torn down during a drag cancels it: the source's script gets the item back.
  m_Script.Run("log = {} src = ItemIcon:new(10, 10, {back = 'red.tga'}, 'Sword', Slot(false), 'bag')");
  PressAndMove(10, 0);
  ASSERT_NE(nGUI::s_pDragObject, nullptr);
  m_pScene.reset();
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(Log(), "click, begin Sword, cancel");
}

}  // namespace
