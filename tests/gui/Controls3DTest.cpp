// The controls that report to an owner by ids, and the picking of 3D controls under the
// cursor: nearest eye first, leave and enter in every frame, clicks of the previous hover.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/3DControlsManager.h"
#include "tests/gui/CursorFixture.h"

namespace {

using LogInControls3D = std::vector<std::string>;

class CRecordingOwnerInControls3D : public CCallBackObject {
 public:
  void OnCallBack(const std::string& name, int value) override { m_Log.push_back(name + ":" + std::to_string(value)); }
  LogInControls3D m_Log;
};

// A sphere that logs its events.
class CBall : public C3DControl {
 public:
  CBall(const char* name, D3DXVECTOR3 centre, float radius, LogInControls3D& log)
      : m_vCentre(centre), m_fRadius(radius), m_Log(log) {
    m_sName = name;
  }
  D3DXVECTOR3 GetPosition() override { return m_vCentre; }
  bool IsActive() override { return m_bActive; }
  bool HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) override {
    m_vOrigin = origin;
    m_vDirection = direction;
    const D3DXVECTOR3 o = origin - m_vCentre;
    const float a = D3DXVec3Dot(&direction, &direction), b = 2 * D3DXVec3Dot(&o, &direction);
    const float c = D3DXVec3Dot(&o, &o) - m_fRadius * m_fRadius;
    const float disc = b * b - 4 * a * c;
    return disc >= 0 && (-b + std::sqrt(disc)) >= 0;
  }
  void OnClick() override { m_Log.push_back("click " + m_sName); }
  void OnEnter() override { m_Log.push_back("enter " + m_sName); }
  void OnLeave() override { m_Log.push_back("leave " + m_sName); }

  D3DXVECTOR3 m_vCentre;
  float m_fRadius;
  bool m_bActive = true;
  D3DXVECTOR3 m_vOrigin{}, m_vDirection{};
  LogInControls3D& m_Log;
};

class Controls3DTest : public CCursorFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    if (HasFatalFailure()) return;
    MountCursors(CursorsDat());
    LookFromOriginAlongZ();  // aspect 1: the cursor's screen fraction maps straight to the view
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    m_pManager = std::make_unique<C3DControlsManager>();
  }
  void TearDown() override {
    m_pManager.reset();
    CCursorFixture::TearDown();
  }

  void Frame(bool click = false) {
    CInput* input = CSingleton<CInput>::Instance();
    input->m_Buttons.Clear();
    if (click) input->m_Buttons.Push(NInput::BC_LEFT_DOWN);
    m_pManager->Update(0.0f);
    input->m_Buttons.Clear();
  }
  LogInControls3D Take() { return std::exchange(m_Log, LogInControls3D{}); }

  CCursor* m_pCursor = nullptr;
  std::unique_ptr<C3DControlsManager> m_pManager;
  LogInControls3D m_Log;
};

}  // namespace

TEST(ControlsTest, EventsWithAnIdReachTheOwnerWithTheControlsName) {
  CRecordingOwnerInControls3D owner;
  CControls control(&owner);
  control.m_sName = "gate";
  control.OnClick();  // no ids yet
  control.OnEnter();
  control.OnLeave();
  EXPECT_TRUE(owner.m_Log.empty());
  control.m_nClickId = 0;
  control.m_nEnterId = 4;
  control.m_nLeaveId = 9;
  control.OnClick();
  control.OnEnter();
  control.OnLeave();
  EXPECT_EQ(owner.m_Log, (LogInControls3D{"gate:0", "gate:4", "gate:9"}));
  CControls orphan;  // no owner: nothing to call
  orphan.m_nClickId = 1;
  orphan.OnClick();
}

TEST_F(Controls3DTest, TheRayGoesThroughTheCursor) {
  CBall probe("probe", {0, 0, 10}, 1, m_Log);
  m_pManager->Add(&probe);
  m_pCursor->SetPosition(240, 60);  // three quarters across, a quarter down on 320 x 240
  m_pManager->UpdateNow();
  EXPECT_NEAR(probe.m_vDirection.x / probe.m_vDirection.z, 0.5f, 1e-5f);
  EXPECT_NEAR(probe.m_vDirection.y / probe.m_vDirection.z, 0.5f, 1e-5f);
  EXPECT_EQ(probe.m_vOrigin, D3DXVECTOR3(0, 0, 0));
  // Moving the eye moves the ray's origin.
  D3DXMATRIX view;
  D3DXMatrixTranslation(&view, -3, 0, 0);  // the eye at x = 3
  CSingleton<CCamera>::Instance()->SetViewMatrix(view);
  m_pManager->UpdateNow();
  EXPECT_NEAR(probe.m_vOrigin.x, 3.0f, 1e-5f);
}

TEST_F(Controls3DTest, TheControlNearerTheEyeWinsAndHearsLeaveAndEnterEveryFrame) {
  // The far ball's surface is nearer along the ray than the near ball's, its centre is not.
  CBall far("far", {0, 0, 12}, 5, m_Log), near("near", {0, 0, 10}, 1, m_Log), aside("aside", {30, 0, 10}, 1, m_Log);
  m_pManager->Add(&far);
  m_pManager->Add(&aside);
  m_pManager->Add(&near);
  m_pCursor->SetPosition(160, 120);
  Frame();
  EXPECT_EQ(Take(), (LogInControls3D{"enter near"}));
  Frame();
  EXPECT_EQ(Take(), (LogInControls3D{"leave near", "enter near"}));
  EXPECT_EQ(m_pManager->m_pHovered, &near);
  // Not active: never hovered, and its hover ends in the next frame.
  near.m_bActive = false;
  Frame();
  EXPECT_EQ(Take(), (LogInControls3D{"leave near", "enter far"}));
  m_pCursor->SetPosition(0, 0);
  Frame();
  EXPECT_EQ(Take(), (LogInControls3D{"leave far"}));
  EXPECT_EQ(m_pManager->m_pHovered, nullptr);
  Frame();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Controls3DTest, AClickGoesToTheControlHoveredInThePreviousFrame) {
  CBall ball("ball", {0, 0, 10}, 1, m_Log);
  m_pManager->Add(&ball);
  m_pCursor->SetPosition(0, 0);
  Frame();
  m_pCursor->SetPosition(160, 120);
  Frame(true);  // the cursor reaches the ball in this frame: no click yet
  EXPECT_EQ(Take(), (LogInControls3D{"enter ball"}));
  Frame(true);
  EXPECT_EQ(Take(), (LogInControls3D{"click ball", "leave ball", "enter ball"}));
  // Picking alone never clicks.
  CSingleton<CInput>::Instance()->m_Buttons.Push(NInput::BC_LEFT_DOWN);
  m_pManager->UpdateNow();
  EXPECT_EQ(Take(), (LogInControls3D{"leave ball", "enter ball"}));
  CSingleton<CInput>::Instance()->m_Buttons.Clear();
}

TEST_F(Controls3DTest, ARemovedControlIsNeitherHoveredNorTested) {
  CBall ball("ball", {0, 0, 10}, 1, m_Log), twin("twin", {0, 0, 20}, 1, m_Log);
  m_pManager->Add(&ball);
  m_pManager->Add(&twin);
  m_pManager->Add(&ball);  // twice: Remove takes the first entry only
  m_pCursor->SetPosition(160, 120);
  Frame();
  Take();
  m_pManager->Remove(&ball);
  EXPECT_EQ(m_pManager->m_pHovered, nullptr);  // its destruction may follow
  EXPECT_EQ(m_pManager->m_Controls, (std::list<C3DControl*>{&twin, &ball}));
  m_pManager->Remove(&ball);
  Frame(true);
  EXPECT_EQ(Take(), (LogInControls3D{"enter twin"}));
}

TEST_F(Controls3DTest, MoreControlsThanThePickingBufferReservesStillPick) {
  std::vector<std::unique_ptr<CBall>> crowd;
  for (int i = 0; i < 600; ++i) {
    crowd.push_back(std::make_unique<CBall>("crowd", D3DXVECTOR3(0, 0, 50.0f + static_cast<float>(i)), 1.0f, m_Log));
    m_pManager->Add(crowd.back().get());
  }
  CBall nearest("nearest", {0, 0, 5}, 1, m_Log);
  m_pManager->Add(&nearest);  // last in the list, first by distance
  m_pCursor->SetPosition(160, 120);
  Frame();
  EXPECT_EQ(m_pManager->m_pHovered, &nearest);
  EXPECT_EQ(m_pManager->m_Sorted.size(), 601u);
}
