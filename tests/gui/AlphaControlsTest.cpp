// The alpha controls of the older screens and the world map's icons: hits by bounds with
// both edges, hover by list order, clicks of the previous hover, the icons' growth and blink,
// and the script object that makes named icons blink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/AlphaButton.h"
#include "gui/AlphaControlManager.h"
#include "gui/Icon.h"
#include "gui/IconBlinker.h"
#include "tests/gui/CursorFixture.h"
#include "tests/script/ScriptTestEnv.h"

namespace {

constexpr const char* kQuadEffect = TEXTURE_ONLY_EFFECT;

using Log = std::vector<std::string>;

class CRecordingOwner : public CCallBackObject {
 public:
  ~CRecordingOwner() noexcept override = default;  // a member of a test fixture
  void OnCallBack(const std::string& name, int value) override {
    static const char* const kEvents[] = {"click", "enter", "leave"};
    m_Log.push_back(std::string(kEvents[value]) + " " + name);
  }
  Log Take() { return std::exchange(m_Log, Log{}); }
  Log m_Log;
};

class AlphaControlsTest : public CCursorFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    if (HasFatalFailure()) return;
    m_Env.Add("quad.fx", kQuadEffect)
        .Add("icons.fx", kQuadEffect)
        .Add("own.tga", MakeSolidTga(16, 16, 0xFFFFFFFFu))
        .Add("blink.tga", MakeSolidTga(8, 4, 0xFFFF0000u))
        .Add("other.tga", MakeSolidTga(2, 2, 0xFF00FF00u));
    MountCursors(CursorsDat());
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
  }

  // A control reporting to the owner: click 0, enter 1, leave 2.
  template <class T, class... Args>
  std::unique_ptr<T> Make(const char* name, float x, float y, float w, float h, Args... args) {
    auto control = std::make_unique<T>(&m_Owner, args...);
    control->CControls::m_sName = name;
    control->m_nClickId = 0;
    control->m_nEnterId = 1;
    control->m_nLeaveId = 2;
    control->SetPosition(x, y);
    control->SetSize(w, h);
    return control;
  }

  void Frame(CAlphaControlManager& manager, float x, float y, bool click = false) {
    m_pCursor->m_vPosition800 = D3DXVECTOR2(x, y);  // the manager looks at 800 x 600 units
    CInput* input = CSingleton<CInput>::Instance();
    input->m_Buttons.Clear();
    if (click) input->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    manager.Update(0.0f);
    input->m_Buttons.Clear();
  }

  CCursor* m_pCursor = nullptr;
  CRecordingOwner m_Owner;
};

}  // namespace

TEST_F(AlphaControlsTest, ControlsAreHitUpToAndIncludingTheirRightAndBottomEdges) {
  auto button = Make<CAlphaButton>("b", 100, 100, 50, 20, std::string("own.tga"), std::string("quad"));
  struct {
    float x, y;
    bool hit;
  } const cases[] = {{100, 100, true},     {150, 120, true},    {125, 110, true},    {99.9f, 110, false},
                     {150.1f, 110, false}, {125, 99.9f, false}, {125, 120.1f, false}};
  for (const auto& c : cases) EXPECT_EQ(button->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  button->Hide();
  EXPECT_FALSE(button->HitTest(125, 110));
}

TEST_F(AlphaControlsTest, TheLastControlHitInListOrderIsHoveredAndClicksGoToThePreviousHover) {
  CAlphaControlManager manager;
  auto a = Make<CAlphaControl>("a", 0, 0, 100, 100, std::string("own.tga"), std::string("quad"));
  auto b = Make<CAlphaControl>("b", 50, 50, 100, 100, std::string("own.tga"), std::string("quad"));
  manager.Add(a.get());
  manager.Add(b.get());
  Frame(manager, 10, 10, true);  // a alone; the click finds nothing hovered yet
  EXPECT_EQ(m_Owner.Take(), (Log{"enter a"}));
  Frame(manager, 10, 10, true);
  EXPECT_EQ(m_Owner.Take(), (Log{"click a"}));  // still a: no leave and enter
  Frame(manager, 75, 75);                       // over both: a keeps the hover for a moment, b takes it
  EXPECT_EQ(m_Owner.Take(), (Log{"leave a", "enter b"}));
  EXPECT_EQ(manager.m_pHovered, b.get());
  Frame(manager, 75, 75);  // a is hit first again and is not the hovered one
  EXPECT_EQ(m_Owner.Take(), (Log{"leave b", "enter a", "leave a", "enter b"}));
  Frame(manager, 500, 500, true);
  EXPECT_EQ(m_Owner.Take(), (Log{"click b", "leave b"}));
  EXPECT_EQ(manager.m_pHovered, nullptr);
  // Hidden with the manager: not hit.
  manager.SetVisible(false);
  EXPECT_FALSE(a->IsVisible());
  EXPECT_FALSE(b->IsVisible());
  Frame(manager, 10, 10);
  EXPECT_TRUE(m_Owner.Take().empty());
  manager.SetVisible(true);
  EXPECT_TRUE(a->IsVisible());
}

TEST_F(AlphaControlsTest, AnIconGrowsAboutItsCentreWhileHovered) {
  auto icon = Make<CIcon>("map", 100, 100, 40, 20, std::string("own.tga"));
  icon->OnEnter();
  EXPECT_EQ(icon->m_vSize, D3DXVECTOR2(50, 25));
  EXPECT_EQ(icon->m_vPosition, D3DXVECTOR2(95, 97.5f));
  icon->OnLeave();
  EXPECT_EQ(icon->m_vSize, D3DXVECTOR2(40, 20));
  EXPECT_EQ(icon->m_vPosition, D3DXVECTOR2(100, 100));
  EXPECT_EQ(m_Owner.Take(), (Log{"enter map", "leave map"}));
  // Two enters in a row grow it twice.
  icon->OnEnter();
  icon->OnEnter();
  EXPECT_FLOAT_EQ(icon->m_vSize.x, 62.5f);
}

TEST_F(AlphaControlsTest, BlinkKeepsTheFirstBlinkTextureAndUnblinkOnlyUndoesABlink) {
  auto icon = Make<CIcon>("map", 0, 0, 40, 20, std::string("own.tga"));
  icon->Unblink();  // not blinking: nothing
  EXPECT_FALSE(icon->IsBlinking());
  EXPECT_EQ(icon->GetTextureWidth(), 16.0f);
  icon->Blink("blink.tga");
  icon->Blink("other.tga");
  EXPECT_TRUE(icon->IsBlinking());
  EXPECT_EQ(icon->GetTextureWidth(), 8.0f);
  icon->Unblink();
  EXPECT_FALSE(icon->IsBlinking());
  EXPECT_EQ(icon->GetTextureWidth(), 16.0f);
  EXPECT_EQ(icon->m_vSize, D3DXVECTOR2(40, 20));  // the size is not the texture's
}

TEST_F(AlphaControlsTest, ScriptsBlinkNamedIconsThroughTheGlobalObject) {
  CScriptEnv script;
  auto map = Make<CIcon>("map", 0, 0, 40, 20, std::string("own.tga"));
  auto blinker = std::make_unique<IconBlinker>();
  EXPECT_EQ(Singleton<IconBlinker>::Instance(), blinker.get());
  blinker->Add("map", map.get());
  script.Run("IconBlinker:Blink('map', 'blink.tga') IconBlinker:Blink('nobody', 'blink.tga')");
  EXPECT_TRUE(map->IsBlinking());
  EXPECT_EQ(map->GetTextureWidth(), 8.0f);
  script.Run("IconBlinker:Unblink('map') IconBlinker:Unblink('nobody')");
  EXPECT_FALSE(map->IsBlinking());
  EXPECT_EQ(script.Eval("tostring(IconBlinker)").rfind("IconBlinker (", 0), 0u);
  EXPECT_EQ(script.Eval("tostring(IconBlinker == IconBlinker)"), "true");
  script.Run("ok, err = pcall(IconBlinker.Blink, 5, 'map')");
  EXPECT_EQ(script.Eval("tostring(ok)"), "false");
  EXPECT_NE(script.Eval("err").find("В функцию [IconBlinker::Blink] передали self == 0"), std::string::npos);
  blinker.reset();
  EXPECT_EQ(Singleton<IconBlinker>::Instance(), nullptr);
}
