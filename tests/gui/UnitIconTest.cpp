// Unit and troop icons: the count of a troop with its pending change, the hero's hidden count,
// layout and the parts that follow the icon, the unit picture cleared and refilled, the errors
// of incomplete unit data, and dragging an icon (the carried picture and count, the drop-target
// highlight, and the source restored when the drag is cancelled).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/InputEvents.h"
#include "gui/DragDroper.h"
#include "gui/TroopIcon.h"
#include "gui/TroopIconDragDroper.h"
#include "gui/UnitIcon.h"
#include "gui/UnitIconDragDroper.h"
#include "gui/Viewport.h"
#include "mesh/LoopAnimation.h"
#include "mesh/MO3DManager.h"
#include "mesh/UnitShadow.h"
#include "render/Camera.h"
#include "render/RenderDevice.h"
#include "script/VM.h"
#include "tests/gui/PictureFixture.h"

namespace {

using NInput::BC_LEFT_DOWN;
using NInput::BC_LEFT_UP;

// Draws every triangle in the texture factor's green.
constexpr const char* kFlatEffect = R"(
technique Flat
{
    pass P0
    {
        Lighting = False;
        ZEnable = True;
        CullMode = None;
        TextureFactor = 0xFF00FF00;
        ColorOp[0] = SelectArg1;
        ColorArg1[0] = TFactor;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = TFactor;
    }
}
)";

constexpr const char* kUnits = R"(
local camera = { ax = 0, ay = 0, az = 0, cx = 0, cy = 0, cz = 0, dist = 10, fov = 60 }
Unit = {
  Archer = { Animation = { WaitWorld = { {'Tree', 0, 0, 20, 30, 1} } },
             ConversationCamera = camera, IconCamera = camera },
  Hero = { Animation = { Talk = { {'Tree', 0, 0, 20, 30, 1} } }, ConversationCamera = camera, IconCamera = camera },
  Mute = { ConversationCamera = camera, IconCamera = camera },
  Blind = { Animation = { WaitWorld = { {'Tree', 0, 0, 20, 30, 1} } } },
  Ghost = { Animation = { WaitWorld = { {'NoSuchModel', 0, 0, 20, 30, 1} } },
            ConversationCamera = camera, IconCamera = camera },
}
Desc = { back = 'red.tga', size = { sx = 0, sy = 0 }, select = 'green.tga',
         sizeSelect = { dx = -2, dy = -2, sx = 20, sy = 12 }, viewPortD = { dx = 1, dy = 2, dw = -2, dh = -4 },
         numUnitText = { 0, 3, 12, 'FTest', '|', 'colorwhiteblue.tga', 1 }, addedColorTex = 'colorred.tga' }
log = {}
function Slot(accept)
  local t = {}
  function t:_BeginDrag(src) table.insert(log, 'begin') end
  function t:_CheckDrop(target, src) return accept end
  function t:_Drop(target, src) table.insert(log, 'drop') end
  function t:_CancelDrag(src) table.insert(log, 'cancel') end
  return t
end
function Troop(unit, qn) return TroopIcon:new(10, 10, Desc, { Unit = unit, Qn = qn }, Slot(false), nil, 'A') end
)";

class UnitIconTest : public CPictureFixture {
 protected:
  void SetUp() override {
    const std::string generated = std::string(CORVANEX_BINARY_DIR) + "/generated-content/";
    const std::string content = std::string(CORVANEX_SOURCE_DIR) + "/content/";
    m_Env.Add("standart3d.fx", kFlatEffect)
        .Add("tree.gdl", ReadWholeFile(generated + "Tree.gdl"))
        .Add("mdlwood.tga", ReadWholeFile(generated + "mdlWood.tga"))
        .Add("mdlleaf.tga", ReadWholeFile(generated + "mdlLeaf.tga"))
        .Add("unitsshadow.fx", ReadWholeFile(content + "unitsShadow.fx"))
        .Add("unittoshadow.fx", ReadWholeFile(content + "unitToShadow.fx"));
    CPictureFixture::SetUp();
    if (HasFatalFailure()) return;
    nGUI::RegisterViewportClass();
    nGUI::RegisterUnitIconClass();
    nGUI::RegisterTroopIconClass();
    m_Script.Run(kUnits);
  }
  void TearDown() override {
    CPictureFixture::TearDown();
    KillSingleton<CMO3DManager>();
  }

  // The count's text and its colour texture.
  static std::string Count(nGUI::TroopIcon* icon) {
    CRenderString* s = icon->GetCountText()->GetString();
    return s->GetText() + " " + s->GetTextureName();
  }

  // One frame: cursor, buttons (a release raises the global button-up), then the icons and the
  // drag object update.
  void Frame(float x, float y, std::initializer_list<NInput::E_BC_TYPE> buttons = {}) {
    Input(x, y, buttons, true);
    for (NInput::E_BC_TYPE b : buttons) {
      if (b != BC_LEFT_UP) continue;
      nEvent::NullInfo info;
      g_evLeftUp.Raise(info);
    }
    for (const char* name : {"src", "dst"})
      if (nGUI::UnitIcon* icon = Global<nGUI::UnitIcon>(name)) icon->Update(10);
    if (nGUI::s_pDragObject != nullptr) nGUI::s_pDragObject->Update(10);
  }

  std::string Error(const std::string& code) {
    return m_Script.Eval("select(2, pcall(function() " + code + " end))");
  }
};

TEST_F(UnitIconTest, ATroopCountShowsThePendingChangeUntilAppliedOrCancelled) {
  m_Script.Run("t = Troop('Archer', 3)");
  auto* t = Global<nGUI::TroopIcon>("t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(m_Script.Eval("t:Type() .. ' ' .. t:GetQn() .. ' ' .. t:Liter() .. ' ' .. tostring(t:IsHeroIcon())"),
            "TroopIcon 3 A false");
  const struct {
    const char* call;
    const char* count;
    const char* changedFilledEmpty;
  } steps[] = {
      {"", "3 colorwhiteblue.tga", "false false false"},
      {"t:AddUnits(2)", "5 colorred.tga", "true false false"},
      {"t:Cancel()", "3 colorwhiteblue.tga", "false false false"},
      {"t:AddUnits(2.9) t:Apply()", "5 colorwhiteblue.tga", "false false false"},
      {"t:AddUnits(5)", "10 colorred.tga", "true true false"},
      {"t:AddUnits(1)", "11 colorred.tga", "true false false"},
      {"t:Cancel() t:SubUnits(5)", " colorred.tga", "false false true"},
      {"t:SubUnits(1)", "-1 colorred.tga", "false false false"},
      {"t:Cancel() t:Clear()", " colorwhiteblue.tga", "false false true"},
  };
  for (const auto& s : steps) {
    m_Script.Run(s.call);
    EXPECT_EQ(Count(t), s.count) << s.call;
    EXPECT_EQ(m_Script.Eval("tostring(t:Changed()) .. ' ' .. tostring(t:Filled()) .. ' ' .. tostring(t:Empty())"),
              s.changedFilledEmpty)
        << s.call;
  }
  // A cancel that leaves no units clears the unit and its picture; the icon still draws.
  m_Script.Run("t:Cancel()");
  EXPECT_EQ(m_Script.Eval("tostring(t:GetUnit())"), "nil");
  EXPECT_EQ(t->GetViewport()->GetShownModel(), nullptr);
  EXPECT_TRUE(t->GetViewport()->IsVisible());

  // Ten units alone are a full troop; a hero never shows its count.
  m_Script.Run("t:SetTroop({ Unit = 'Archer', Qn = 10 })");
  EXPECT_EQ(m_Script.Eval("tostring(t:Filled()) .. ' ' .. t:GetQn()"), "true 10");
  EXPECT_NE(t->GetViewport()->GetModel(), nullptr);
  m_Script.Run("h = Troop('Hero', 4) h:AddUnits(3)");
  EXPECT_EQ(Count(Global<nGUI::TroopIcon>("h")), " colorred.tga");
  EXPECT_EQ(m_Script.Eval("tostring(h:IsHeroIcon()) .. ' ' .. h:GetQn()"), "true 4");
  m_Script.Run("h:SetTroop(nil)");
  EXPECT_EQ(m_Script.Eval("tostring(h:IsHeroIcon()) .. ' ' .. h:GetQn() .. ' ' .. tostring(h:GetUnit())"),
            "false 0 nil");
}

TEST_F(UnitIconTest, AUnitIconLaysOutItsPartsAndAnswersOnlyWithAUnit) {
  m_Script.Run("u = UnitIcon:new(10, 10, Desc, { Unit = 'Archer', Qn = 1 }, Slot(false))");
  auto* u = Global<nGUI::UnitIcon>("u");
  ASSERT_NE(u, nullptr);
  nGUI::Viewport* v = u->GetViewport();
  EXPECT_EQ(m_Script.Eval("u:Type() .. ' ' .. u:Width() .. 'x' .. u:Height() .. ' ' .. u:GetTroop().Unit"),
            "UnitIcon 16x8 Archer");
  EXPECT_EQ(m_Script.Eval("tostring(u:GetUnit() == Unit.Archer)"), "true");
  EXPECT_EQ(v->m_vPosition, D3DXVECTOR2(11, 12));
  EXPECT_EQ(v->m_vSize, D3DXVECTOR2(14, 4));
  // The device rectangle starts one pixel before the element's position.
  EXPECT_EQ(v->GetDeviceViewport().X, 10u);
  EXPECT_EQ(v->GetDeviceViewport().Y, 11u);
  EXPECT_EQ(v->GetDeviceViewport().Width, 14u);
  EXPECT_NE(v->GetModel(), nullptr);
  EXPECT_EQ(m_Script.Eval("tostring(u:Selected())"), "false");
  m_Script.Run("u:Select()");
  EXPECT_EQ(m_Script.Eval("tostring(u:Selected())"), "true");
  EXPECT_EQ(u->GetSelection()->m_vPosition, D3DXVECTOR2(8, 8));
  EXPECT_TRUE(u->HitTest(D3DXVECTOR2(15, 12), false));

  m_Script.Run("u:SetPos(50, 60) u:Hide()");
  u->UpdateNow();
  EXPECT_EQ(v->m_vPosition, D3DXVECTOR2(51, 62));
  EXPECT_EQ(u->GetSelection()->m_vPosition, D3DXVECTOR2(48, 58));
  EXPECT_FALSE(v->IsVisible());
  m_Script.Run("u:Show()");
  EXPECT_TRUE(v->IsVisible());

  // Without a unit the picture is empty and the icon ignores the cursor.
  m_Script.Run("u:SetUnit(nil)");
  EXPECT_EQ(v->GetShownModel(), nullptr);
  EXPECT_FALSE(u->HitTest(D3DXVECTOR2(55, 62), false));
  m_Script.Run("u:SetUnit(Unit.Archer)");
  EXPECT_NE(v->GetShownModel(), nullptr);
  EXPECT_TRUE(u->HitTest(D3DXVECTOR2(55, 62), false));

  // The method sets: the GUIElement and Image methods below the icon's own. Scripts get no
  // class's metatable; the test reads it past the guard.
  lua_register(nScript::g_pLuaState, "RawMetatable", [](lua_State* L) { return lua_getmetatable(L, 1); });
  m_Script.Run(
      "function Methods(o) local n = 0 for k in pairs(RawMetatable(o).__index) do\n"
      "  if k ~= 'delete' then n = n + 1 end end return n end\n"
      "t = Troop('Archer', 2) vp = Viewport:new(0, 0, 8, 8)");
  EXPECT_EQ(m_Script.Eval("Methods(vp) .. ' ' .. Methods(u) .. ' ' .. Methods(t)"), "14 25 36");

  // The count follows a troop icon, centred under the picture.
  m_Script.Run("t:SetPos(40, 20) t:Hide()");
  auto* t = Global<nGUI::TroopIcon>("t");
  t->UpdateNow();
  EXPECT_EQ(t->GetCountText()->m_vPosition, D3DXVECTOR2(48, 31));
  EXPECT_FALSE(t->GetCountText()->IsVisible());
  EXPECT_FALSE(t->GetViewport()->IsVisible());
}

TEST_F(UnitIconTest, IncompleteUnitDataIsAScriptErrorNamingWhatIsMissing) {
  const struct {
    const char* code;
    const char* names;
  } cases[] = {
      {"Viewport:new(0, 0, 10, 10, Unit.Mute)", "Animation"},
      {"Viewport:new(0, 0, 10, 10, Unit.Blind)", "ConversationCamera"},
      {"Viewport:new(0, 0, 10, 10, Unit.Archer, 'TopCamera')", "TopCamera"},
      {"Viewport:new(0, 0, 10, 10, Unit.Ghost)", "nosuchmodel"},
      {"UnitIcon:new(0, 0, Desc, { Unit = 'Dragon' }, Slot(false))", "Unit.Dragon"},
      {"UnitIcon:new(0, 0, Desc, { Qn = 2 }, Slot(false))", "Unit name"},
      {"TroopIcon:new(0, 0, { back = 'red.tga' }, nil, Slot(false))", "numUnitText"},
      {"Viewport:new(0, 0, 10, 10):SetCameraInfo(5)", "table"},
  };
  for (const auto& c : cases) {
    // A missing model file is reported to the game's error handler, which goes on.
    std::string error;
    const std::vector<std::string> missing = RecordMissingFiles([&] { error = Error(c.code); });
    EXPECT_NE(error.find(c.names), std::string::npos) << c.code << ": " << error;
    for (const std::string& name : missing) EXPECT_NE(name.find("nosuchmodel"), std::string::npos) << name;
  }
  // The failed constructions left nothing half-made that a frame would trip over.
  m_pScene->Update(10);
}

TEST_F(UnitIconTest, DraggingATroopCarriesItsPictureAndCountAndACancelRestoresThem) {
  m_Script.Run(
      "src = Troop('Archer', 3)\n"
      "dst = UnitIcon:new(100, 10, Desc, { Unit = 'Archer', Qn = 1 }, Slot(true))");
  auto* src = Global<nGUI::TroopIcon>("src");
  auto* dst = Global<nGUI::UnitIcon>("dst");
  Frame(15, 12, {BC_LEFT_DOWN});
  Frame(25, 12);
  auto* drag = dynamic_cast<nGUI::TroopIconDragDroper*>(nGUI::s_pDragObject);
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->m_sType, "TroopIconDragDroper");
  EXPECT_EQ(drag->GetSource(), src);
  EXPECT_EQ(drag->GetViewport()->GetModel(), src->GetViewport()->GetModel());
  EXPECT_EQ(drag->GetCountText()->GetString()->GetText(), "3");
  EXPECT_FALSE(src->GetViewport()->IsVisible());
  EXPECT_FALSE(src->GetCountText()->IsVisible());
  Frame(60, 40);
  drag->UpdateNow();
  EXPECT_EQ(drag->GetViewport()->m_vPosition, D3DXVECTOR2(61, 42));
  EXPECT_EQ(drag->GetCountText()->m_vPosition, D3DXVECTOR2(68, 51));

  // Over an accepting slot its selection lights up, and goes out when the cursor leaves.
  Frame(105, 12);
  EXPECT_TRUE(dst->IsSelectionShown());
  Frame(200, 100);
  EXPECT_FALSE(dst->IsSelectionShown());
  Frame(200, 100, {BC_LEFT_UP});
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(m_Script.Eval("table.concat(log, ', ')"), "begin, cancel");
  EXPECT_TRUE(src->GetViewport()->IsVisible());
  EXPECT_TRUE(src->GetCountText()->IsVisible());
  EXPECT_EQ(Count(src), "3 colorwhiteblue.tga");

  // A unit icon carries its picture only; a drop on the accepting slot ends it too.
  m_Script.Run("log = {} src:delete() src = UnitIcon:new(10, 10, Desc, { Unit = 'Archer' }, Slot(false))");
  Frame(15, 12, {BC_LEFT_DOWN});
  Frame(25, 12);
  ASSERT_NE(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(nGUI::s_pDragObject->m_sType, "UnitIconDragDroper");
  EXPECT_EQ(dynamic_cast<nGUI::TroopIconDragDroper*>(nGUI::s_pDragObject), nullptr);
  Frame(105, 12);
  Frame(105, 12, {BC_LEFT_UP});
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  EXPECT_EQ(m_Script.Eval("table.concat(log, ', ')"), "begin, drop");
  EXPECT_TRUE(Global<nGUI::UnitIcon>("src")->GetViewport()->IsVisible());

  // A source deleted while dragged ends the drag and takes its carried picture along.
  Frame(15, 12, {BC_LEFT_DOWN});
  Frame(25, 12);
  ASSERT_NE(nGUI::s_pDragObject, nullptr);
  m_Script.Run("src:delete()");
  EXPECT_EQ(nGUI::s_pDragObject, nullptr);
  m_pScene->Update(10);
}


// Every pixel of the shot that is not the cleared background, counted inside and outside the
// rectangle [x0, x1) x [y0, y1).
std::pair<int, int> DrawnPixels(const ST_PIXELS& shot, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
  int inside = 0, outside = 0;
  for (unsigned y = 0; y < shot.m_nHeight; ++y)
    for (unsigned x = 0; x < shot.m_nWidth; ++x) {
      if (RgbNear(shot.At(x, y), kCursorClear, 3)) continue;
      (x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside) += 1;
    }
  return {inside, outside};
}

bool SameMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(UnitIconTest, AViewportDrawsItsModelOnlyInsideItsRectangleAndRestoresTheView) {
  m_Script.Run("v = Viewport:new(100, 60, 64, 48, Unit.Archer, 'IconCamera')");
  auto* v = Global<nGUI::Viewport>("v");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->GetModel(), nullptr);
  // Its unit shadow follows its model.
  ASSERT_NE(v->GetShadow(), nullptr);
  EXPECT_EQ(v->GetShadow()->GetModel(), v->GetModel()->GetMesh());
  EXPECT_EQ(v->GetShadow()->GetAnimated(), v->GetModel());
  // The camera looks at the middle of the model's box from twice its size.
  const D3DXVECTOR3* box = v->GetModel()->GetBoxCorners();
  const D3DXVECTOR3 centre = (box[0] + box[7]) * 0.5f;
  const D3DXVECTOR3 diagonal = box[7] - box[0];
  m_Script.Run(("Cam = { ax = -20, ay = 30, az = 0, cx = " + std::to_string(centre.x) +
                ", cy = " + std::to_string(centre.y) + ", cz = " + std::to_string(centre.z) +
                ", dist = " + std::to_string(2.0f * D3DXVec3Length(&diagonal) + 1.0f) + ", fov = 60 } v:SetCameraInfo(Cam)")
                   .c_str());

  // The world camera as some 3D scene left it.
  CCamera* camera = CRenderObject::s_pCamera;
  D3DXMATRIX view, projection;
  D3DXMatrixTranslation(&view, 1, 2, 3);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7f, 1.25f, 2.0f, 500.0f);
  camera->SetViewMatrix(view);
  camera->SetProjectionMatrix(projection);
  camera->m_fFov = 40.0f;
  camera->m_fDistance = 17.0f;

  // Drawn where it stands; reaching past the screen's right edge (the device refuses that
  // rectangle); without a unit.
  const struct {
    float x;
    const char* script;
    bool draws;
  } cases[] = {{100, "", true}, {300, "", false}, {100, "v:SetUnit(nil)", false}};
  for (const auto& c : cases) {
    v->SetPosition(c.x, 60);
    v->UpdateNow();
    m_Script.Run(c.script);
    const ST_PIXELS shot = Draw({v});
    const auto [inside, outside] = DrawnPixels(shot, 99, 59, 99 + 64, 59 + 48);
    EXPECT_EQ(inside > 50, c.draws) << c.script << ": " << inside;
    EXPECT_EQ(outside, 0) << c.script;
    EXPECT_TRUE(v->IsVisible());

    D3DVIEWPORT9 after{};
    g_pD3DDevice->GetViewport(&after);
    EXPECT_EQ(after.X, 0u);
    EXPECT_EQ(after.Y, 0u);
    EXPECT_EQ(after.Width, 320u);
    EXPECT_EQ(after.Height, 240u);
    EXPECT_TRUE(SameMatrix(camera->GetView(), view)) << c.script;
    EXPECT_TRUE(SameMatrix(camera->GetProjection(), projection)) << c.script;
    EXPECT_EQ(camera->m_fFov, 40.0f);
    EXPECT_EQ(camera->m_fDistance, 17.0f);
  }

  // A model held elsewhere is drawn through its holder's slot, with this viewport's camera.
  m_Script.Run("w = Viewport:new(100, 60, 64, 48, Unit.Archer, 'IconCamera') w:SetCameraInfo(Cam)");
  auto* w = Global<nGUI::Viewport>("w");
  m_Script.Run("owner = Viewport:new(0, 0, 8, 8, Unit.Archer)");
  CSimpleAnimation* held = Global<nGUI::Viewport>("owner")->GetModel();
  w->SetShadowTarget(&held);
  EXPECT_EQ(w->GetModel(), nullptr);
  EXPECT_EQ(w->GetShownModel(), held);
  ASSERT_NE(w->GetShadow(), nullptr);
  EXPECT_EQ(w->GetShadow()->GetModel(), held->GetMesh());
  const nGUI::Viewport* clone = w->Clone();  // joins the screen, which deletes it
  EXPECT_EQ(clone->GetShadow(), w->GetShadow());
  const int frame = held->GetCurrentFrame();
  Global<nGUI::Viewport>("owner")->Update(100);
  EXPECT_NE(held->GetCurrentFrame(), frame);
  EXPECT_GT(DrawnPixels(Draw({w}), 99, 59, 99 + 64, 59 + 48).first, 50);
  m_Script.Run("w:SetUnit(nil)");
  EXPECT_EQ(w->GetShownModel(), nullptr);
  EXPECT_EQ(w->GetShadow(), nullptr);
}

}  // namespace
