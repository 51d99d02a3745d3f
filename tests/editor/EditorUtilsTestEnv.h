#pragma once
// What the editor utilities' tests share: one offscreen device for the suite (the towns'
// marker lines and the link line live on it), and per test a Lua state with the editor
// switched on, flat ground, a camera at the origin looking along +z over a 64 x 64 screen,
// the input, the engine's editor host, a core host whose ground is the installed flat ground
// (as the engine's), a fake editor window, a clock and a cursor the test moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/HostSlot.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "editor/EditorUtils.h"
#include "engine/EngineEditorHost.h"
#include "mesh/MO3DManager.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/Frustum.h"
#include "render/ScriptableRenderObject3D.h"
#include "render/iHeightMap.h"
#include "tests/editor/FakeEditorDialog.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/FakeCoreHost.h"
#include "tests/support/ContentFile.h"
#include "tests/world/TownTestEnv.h"
#include "world/House.h"
#include "world/Town.h"

// DirectInput codes the tests press.
constexpr std::uint8_t KEY_ESC = 1;
constexpr std::uint8_t KEY_Z = 44;
constexpr std::uint8_t KEY_CTRL = 29;
constexpr std::uint8_t KEY_DELETE = 211;

// An editable object with a box of the given kind and half size, centred at (0, 0, z).
class CEditTestObject : public ScriptableRenderObject3D {
 public:
  CEditTestObject(float half, float z, int kind = DrawableBBox::EOT_OBJECT, ScriptableRenderObject3D* parent = nullptr)
      : ScriptableRenderObject3D("thing", nullptr, parent) {
    D3DXVECTOR3 corners[8];
    for (int i = 0; i < 8; ++i)
      corners[i] = D3DXVECTOR3((i & 2) ? half : -half, (i & 4) ? half : -half, z + ((i & 1) ? half : -half));
    m_pBox = new DrawableBBox(this, corners, kind);
    UpdateNow();
    m_pBox->TransformCorners();
  }
  ~CEditTestObject() noexcept(false) override { m_pBox = nullptr; }
  void Render() override {}
  DrawableBBox* Box() const { return m_pBox.Get(); }

 private:
  CRefPtr<DrawableBBox> m_pBox;
};

class EditorUtilsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pEnv = new CRenderTestEnv(64, 64);
    if (!s_pEnv->Ready()) return;
    s_pEnv->Add("3dlinecolor.fx", ContentFile("3DLineColor.fx"));
    s_pEnv->Mount();
  }
  static void TearDownTestSuite() {
    delete s_pEnv;
    s_pEnv = nullptr;
  }

  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    iHeightMap::SetInstance(&m_Ground);
    m_Core.terrain = [](float x, float z) { return iHeightMap::GetTerrainHeight(x, z); };
    LookFromOriginAlongZ();
    CCamera* camera = CSingleton<CCamera>::Instance();
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera->GetView(), &camera->GetProjection());
    CSingleton<CFrustum>::Instance()->Build(viewProjection);
    m_Lua.Run(
        "enableEditor = true Editor = {} GizmoRanges = {near = 1} cleared = 0"
        " utils = {FindObjectAndClear = function(t) cleared = cleared + 1 end}"
        " Input = {ToggleDialog = 'F2', LookDown = 'F3', Editor = {Move = '1', Rotation = '2', Scale = '3',"
        " JumpToSelect = 'J', AlignToContinent = 'G', axesX = 'X', axesY = 'Y', axesZ = 'U'}}"
        " function clone(t) local c = {} for k, v in pairs(t) do"
        "   if type(v) == 'table' then c[k] = clone(v) else c[k] = v end end return c end");
    House::SetWorldContext(House::ST_WORLD_CONTEXT());
    CHostSlot<IEditorHost>::Install(&m_Host);
    SetEditorDialog(&m_Dialog);
    m_pInput = CSingleton<CInput>::Instance();
    Make();
  }
  void TearDown() override {
    m_Towns.clear();
    EditorUtils::Destroy();
    CHostSlot<IEditorHost>::Remove(&m_Host);
    SetEditorDialog(nullptr);
    SetWorldEditorEnabled(false);
    KillSingleton<CInput>();
    KillSingleton<CMO3DManager>();
    iHeightMap::SetInstance(nullptr);
  }

  // A new utilities object with the test's clock, cursor and town factory.
  void Make() {
    m_pUtils = EditorUtils::Create();
    m_pUtils->SetClock([this] { return m_fNowMs; });
    m_pUtils->SetCursorSource([this](float& x, float& y) {
      x = m_fCursorX;
      y = m_fCursorY;
      return true;
    });
    m_pUtils->SetTownFactory(
        [this](const std::string& name, const nScript::Table& table) {
          m_Towns.push_back(std::make_unique<Town>(name, table));
        },
        [this](Town* town) { std::erase_if(m_Towns, [town](const auto& t) { return t.get() == town; }); });
  }

  // One frame of input: mouse buttons, then keys (code, down) as the input's poll left them.
  void Frame(std::initializer_list<NInput::E_BC_TYPE> buttons, std::initializer_list<NInput::ST_KEY_TYPE> keys = {}) {
    m_pInput->m_Buttons.Clear();
    m_pInput->m_Keys.Clear();
    for (auto b : buttons) m_pInput->m_Buttons.Push(b);
    for (auto k : keys) m_pInput->m_Keys.Push(k);
    m_pUtils->Update(0.0f);
    m_pInput->m_Buttons.Clear();
    m_pInput->m_Keys.Clear();
  }
  void Key(std::uint8_t code) { Frame({}, {{code, 1}}); }
  void Click(float atMs) {
    m_fNowMs = atMs;
    Frame({NInput::BC_LEFT_DOWN, NInput::BC_LEFT_UP});
  }
  void Hold(std::uint8_t code, bool down) { m_pInput->m_KeyState[code] = down ? 0x80 : 0; }

  std::unique_ptr<Town> MakeTown(const std::string& name, const std::string& lua) {
    m_Lua.Run(("Town = Town or {} Town['" + name + "'] = " + lua).c_str());
    lua_getglobal(m_Lua.L(), "Town");
    lua_getfield(m_Lua.L(), -1, name.c_str());
    nScript::Table table(-1);
    lua_settop(m_Lua.L(), 0);
    return std::make_unique<Town>(name, table);
  }
  static House* HouseNamed(Town& town, const std::string& name) {
    for (CRenderObject3D* child : town.GetChildren())
      if (child->GetName() == name) return dynamic_cast<House*>(child);
    return nullptr;
  }
  static D3DXVECTOR3 WorldPosition(CRenderObject3D& object) {
    object.UpdateNow();
    D3DXMATRIX world;
    object.GetWorldMatrix(world);
    return D3DXVECTOR3(world._41, world._42, world._43);
  }
  // The length of a Lua list expression.
  int Length(const std::string& expression) { return std::stoi(m_Lua.Eval("#" + expression)); }
  // Output lines of the console that mention the text.
  bool Logged(const std::string& text) const { return CScriptEnv::Output().find(text) != std::string::npos; }

  static inline CRenderTestEnv* s_pEnv = nullptr;
  // The engine's editor host: the boxes, towns and objects reach these utilities through it.
  CEngineEditorHost m_Host;
  CFakeCoreHost m_Core;
  CScriptEnv m_Lua;
  CTownFlatGround m_Ground;
  CUtilsFakeDialog m_Dialog;
  CInput* m_pInput = nullptr;
  EditorUtils* m_pUtils = nullptr;
  std::vector<std::unique_ptr<Town>> m_Towns;
  double m_fNowMs = 1000.0;
  float m_fCursorX = 32.0f;
  float m_fCursorY = 32.0f;
};
