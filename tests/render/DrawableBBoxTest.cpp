// The editor's selection box: corners from extents in the fixed order, world corners that
// follow the owner, the frustum and camera measures, the editor's list, colours from the
// script table `Editor` (hostile tables included), selection, the pick tests, the gizmo's
// table of modes, frames, axes and kinds, undo of a drag, and the edges on the screen.
#include "render/DrawableBBox.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/Input.h"
#include "render/3DLine.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/ScriptableRenderObject3D.h"
#include "script/VM.h"
#include "tests/render/FakeEditorDialog.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeEditorHost.h"

namespace {

class COwner : public CRenderObject3D {
 public:
  // The optional parent lets a test build a chain such as town, house, object, which GetTown and
  // GetHouse climb, or put the owner in a scaled frame for the gizmo.
  explicit COwner(CRenderObject3D* parent = nullptr) : CRenderObject3D("owner", nullptr, parent) {}
  void Render() override {}
  void EditorSelect() override { m_Calls.push_back("select"); }
  void EditorDeselect() override { m_Calls.push_back("deselect"); }
  std::vector<std::string> m_Calls;
};

class DrawableBBoxTest : public ::testing::Test {
 protected:
  // The camera is a singleton and tests here move it, so it is destroyed after each test;
  // otherwise the next one would start from a changed position or frustum.
  void TearDown() override { KillSingleton<CCamera>(); }
};

}  // namespace

TEST_F(DrawableBBoxTest, CornersFollowExtentsAndTheOwner) {
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_PARTICLES);
  // Pins the number behind the name: the colour test below passes kinds as plain numbers, so
  // renumbering the kinds would make its rows check the wrong colours.
  EXPECT_EQ(box.GetKind(), 7);
  box.SetExtents(D3DXVECTOR3(-1, 0, -2), D3DXVECTOR3(1, 4, 2));
  const D3DXVECTOR3* c = box.GetLocalCorners();
  // index = 4 y + 2 x + z (at maximum)
  EXPECT_EQ(c[0], D3DXVECTOR3(-1, 0, -2));
  // Indices 1, 2 and 4 each take one axis to its maximum, so a swap of two axes in the order would
  // show here; index 7 takes all three.
  EXPECT_EQ(c[1], D3DXVECTOR3(-1, 0, 2));
  EXPECT_EQ(c[2], D3DXVECTOR3(1, 0, -2));
  EXPECT_EQ(c[4], D3DXVECTOR3(-1, 4, -2));
  EXPECT_EQ(c[7], D3DXVECTOR3(1, 4, 2));
  // The extents span 2, 4 and 4 units, so the squared diagonal is 36.
  EXPECT_FLOAT_EQ(box.GetDiagonalSq(), 4 + 16 + 16);

  owner.SetPosition(D3DXVECTOR3(10, 0, 5));
  // The owner's matrix has to be current before the box reads it in Update. Corner 0 then goes
  // from (-1, 0, -2) by (10, 0, 5) to (9, 0, 3).
  owner.UpdateNow();
  box.Update(0);
  EXPECT_EQ(box.GetWorldCorners()[0], D3DXVECTOR3(9, 0, 3));
  CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(10, 100, 1);
  // Only x and z count: the camera is 0 away in x and 4 in z, which gives 16, while the 98 units
  // of height between them are left out.
  EXPECT_FLOAT_EQ(box.DistanceSqToCameraXZ(), 16.0f);  // centre (10, 2, 5)

  // The reset must forget the old box, or its minimum z of -2 and maximum y of 4 would survive.
  // The first point then becomes both minimum and maximum, and the second lowers the minimum only.
  box.ResetExtents();
  box.GrowExtents(D3DXVECTOR3(3, 3, 3));
  box.GrowExtents(D3DXVECTOR3(-3, 1, 0));
  EXPECT_EQ(box.GetMin(), D3DXVECTOR3(-3, 1, 0));
  EXPECT_EQ(box.GetMax(), D3DXVECTOR3(3, 3, 3));
}

TEST_F(DrawableBBoxTest, GivenCornersStandAndTheFrustumTestsThem) {
  D3DXVECTOR3 corners[8];
  // Bit 1 picks x and bit 2 picks y, as in the fixed order; bit 0 is ignored, so the box is a flat
  // square at depth 0.5, inside the clip volume.
  for (int i = 0; i < 8; ++i) corners[i] = D3DXVECTOR3((i & 2) ? 0.2f : -0.2f, (i & 4) ? 0.2f : -0.2f, 0.5f);
  COwner owner;
  DrawableBBox box(&owner, corners, DrawableBBox::EOT_OBJECT);
  EXPECT_EQ(box.GetMin(), D3DXVECTOR3(-0.2f, -0.2f, 0.5f));
  EXPECT_TRUE(box.IsInFrustum());  // the camera's first frustum is the unit clip volume
  owner.SetPosition(D3DXVECTOR3(0, 0, 50));
  owner.UpdateNow();
  // The frustum test works on world corners, so they must be recomputed after the owner moves. The
  // depth is then 50.5, far beyond the clip volume's end at 1.
  box.TransformCorners();
  EXPECT_FALSE(box.IsInFrustum());
}


namespace {

// LookFromOriginAlongZ with the frustum built from it (the camera builds its own only on
// its update).
void LookAlongZAndCull() {
  LookFromOriginAlongZ();
  const CCamera* camera = CSingleton<CCamera>::Instance();
  // View comes first in the product because D3DX matrices transform row vectors; the other order
  // would give planes that do not match the picture.
  CSingleton<CFrustum>::Instance()->Build(camera->GetView() * camera->GetProjection());
}

// Runs a test with the world editor on, a fake host that records what boxes report to it, and a
// fake dialog whose radio buttons choose the gizmo's mode, frame and axis. The editor is switched
// on before a test body makes its boxes, because a box decides at construction whether it joins
// the editor's list.
class EditorBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorldEditorEnabled(true);
    LookAlongZAndCull();
    // The screen size is global, so it is saved before being overwritten and put back in TearDown.
    // At 64 x 64 the middle pixel is (32, 32), which the pick tests rely on.
    m_nSavedW = g_nScreenWidth;
    m_nSavedH = g_nScreenHeight;
    g_nScreenWidth = g_nScreenHeight = 64;
  }
  void TearDown() override {
    SetWorldEditorEnabled(false);
    g_nScreenWidth = m_nSavedW;
    g_nScreenHeight = m_nSavedH;
    KillSingleton<CCamera>();
  }

  CFakeEditorHost m_Host;
  int m_nSavedW = 0, m_nSavedH = 0;
  CFakeEditorDialogScope m_Dialog;
};

// The unit cube [0, 1] as extents.
void UnitCube(DrawableBBox& box) { box.SetExtents(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1)); }

}  // namespace

TEST_F(EditorBoxTest, BoxesJoinAndLeaveTheEditorsListOnlyWhenMadeInTheEditor) {
  COwner owner;
  {
    DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_HOUSE);
    ASSERT_EQ(m_Host.m_AddedBoxes, std::vector<DrawableBBox*>{&box});
    EXPECT_EQ(box.GetParent(), &owner);
    // Switching the editor off does not leave a pointer to a deleted box in its list.
    SetWorldEditorEnabled(false);
  }
  // The box went away with the editor already off and still left the list: what matters is whether
  // it joined when it was made, not the switch at the time of its destruction.
  EXPECT_EQ(m_Host.m_RemovedBoxes.size(), 1u);
  {
    // The editor is still off from the block above, so this box does not join. It is destroyed
    // with the editor on and must not be reported as removed. The box made without an owner does
    // not join either, although the editor is on by then.
    DrawableBBox gameBox(&owner, nullptr, DrawableBBox::EOT_OBJECT);
    SetWorldEditorEnabled(true);
    DrawableBBox shadowBox;
  }
  EXPECT_EQ(m_Host.m_AddedBoxes.size(), 1u);
  EXPECT_EQ(m_Host.m_RemovedBoxes.size(), 1u);
}

namespace {

class CScripted : public ScriptableRenderObject3D {
 public:
  explicit CScripted(const std::string& name) : ScriptableRenderObject3D(name, nullptr, nullptr) {}
  void Render() override {}
};

}  // namespace

TEST_F(EditorBoxTest, AScriptedObjectDeletedInTheEditorIsForgotten) {
  auto* object = new CScripted("obj");
  delete object;
  ASSERT_EQ(m_Host.m_Forgotten.size(), 1u);
  EXPECT_EQ(m_Host.m_Forgotten[0], object);
  SetWorldEditorEnabled(false);
  // Made and deleted with the editor off, so the host is not told and its count stays at 1.
  delete new CScripted("game");
  EXPECT_EQ(m_Host.m_Forgotten.size(), 1u);
}

TEST_F(EditorBoxTest, ColoursComeFromTheEditorTablePerType) {
  nScript::VM vm;
  vm.DoString(
      "Editor = { objectColor = {1, 2, 3}, houseColor = {4, 5, 6}, townColor = {7, 8, 9},"
      " pspColor = {10, 11, 12}, objectSelectColor = {13, 14, 15}, houseSelectColor = {16, 17, 18},"
      " townSelectColor = {19, 20, 21} }");
  // Each row gives a kind, its normal colour and its selected colour, packed as red, green, blue:
  // {10, 11, 12} becomes 0x0A0B0C. Kinds 3 and 4 share the house colours, 5 and 6 the object
  // colours. Kinds 7 and 8 have a normal colour of their own but borrow the town's for selection.
  struct {
    int m_nType;
    DWORD m_dwNormal;
    DWORD m_dwSelect;
  } const cases[] = {{0, 0x010203, 0x0D0E0F}, {1, 0x040506, 0x101112}, {2, 0x070809, 0x131415},
                     {3, 0x040506, 0x101112}, {4, 0x040506, 0x101112}, {5, 0x010203, 0x0D0E0F},
                     {6, 0x010203, 0x0D0E0F}, {7, 0x0A0B0C, 0x131415}, {8, 0x0A0B0C, 0x131415}};
  for (const auto& c : cases) {
    COwner owner;
    DrawableBBox box(&owner, nullptr, c.m_nType);
    EXPECT_EQ(box.GetLineColor(), c.m_dwNormal) << c.m_nType;
    box.Select(false);
    EXPECT_EQ(box.GetLineColor(), c.m_dwSelect) << c.m_nType;
    box.Deselect(false);
    EXPECT_EQ(box.GetLineColor(), c.m_dwNormal) << c.m_nType;
    // With false passed, Select and Deselect change the colour without calling the owner.
    EXPECT_TRUE(owner.m_Calls.empty());
  }
}

TEST_F(EditorBoxTest, HostileEditorTablesGiveTheFallbackColours) {
  // This check has to stand before the VM is made, since it covers the case where there is no Lua
  // state to ask.
  EXPECT_EQ(DrawableBBox::EditorColour("objectColor", 0x123456), 0x123456u) << "no Lua state";
  nScript::VM vm;
  // The first ten scripts must give the caller's fallback whole: a single unusable part spoils the
  // entire colour instead of counting as 0. In the later rows 255.9 becomes 255, 256 loses its
  // ninth bit and becomes 0, and -1 becomes 255, hence 0xFF00FF. A fourth element is ignored.
  struct {
    const char* m_szScript;
    DWORD m_dwColour;
  } const cases[] = {
      {"Editor = nil", 0xABCDEF},
      {"Editor = 5", 0xABCDEF},
      {"Editor = 'red'", 0xABCDEF},
      {"Editor = {}", 0xABCDEF},
      {"Editor = {objectColor = 7}", 0xABCDEF},
      {"Editor = {objectColor = 'ff0000'}", 0xABCDEF},
      {"Editor = {objectColor = {}}", 0xABCDEF},
      {"Editor = {objectColor = {1, 2}}", 0xABCDEF},
      {"Editor = {objectColor = {1, {}, 3}}", 0xABCDEF},
      {"Editor = {objectColor = {'a', 'b', 'c'}}", 0xABCDEF},
      // Parts are truncated and cut to 8 bits; numbers beyond the int range give 0.
      {"Editor = {objectColor = {255.9, 256, -1}}", 0xFF00FF},
      {"Editor = {objectColor = {1e30, -1e30, 0/0}}", 0x000000},
      {"Editor = {objectColor = {1/0, 3, 4, 5}}", 0x000304},
  };
  for (const auto& c : cases) {
    // All scripts run in one VM, but each assigns Editor anew, so no row sees the table of the row
    // before.
    vm.DoString(c.m_szScript);
    EXPECT_EQ(DrawableBBox::EditorColour("objectColor", 0xABCDEF), c.m_dwColour) << c.m_szScript;
  }
  vm.DoString("Editor = 5");
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_TOWN);
  EXPECT_EQ(box.GetNormalColor(), DrawableBBox::FALLBACK_COLOUR);
  EXPECT_EQ(box.GetSelectColor(), DrawableBBox::FALLBACK_SELECT_COLOUR);
}

TEST_F(EditorBoxTest, SelectionNotifiesTheOwnerOnlyWhenAsked) {
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  box.Select(true);
  EXPECT_TRUE(box.IsSelected());
  box.Deselect(true);
  EXPECT_FALSE(box.IsSelected());
  box.Select(false);
  box.Deselect(false);
  // Four calls were made, but only the pair that passed true reached the owner, in that order.
  EXPECT_EQ(owner.m_Calls, (std::vector<std::string>{"select", "deselect"}));
  box.SetLineColor(0x00112233);
  EXPECT_EQ(box.GetLineColor(), 0x00112233u);
}

TEST_F(EditorBoxTest, TownHouseAndStaticObjectFollowTheKind) {
  COwner town;
  COwner house(&town);
  COwner object(&house);
  // The answers come from climbing the parent chain by a number of levels set by the box's kind,
  // not from what the parents are. An object box on the house therefore reports the house's parent
  // as its house and finds no town above that. Only the object kind has a static object, and the
  // unknown kind 9 gets null for all three.
  struct {
    int m_nType;
    CRenderObject3D* m_pOwner;
    CRenderObject3D* m_pTown;
    CRenderObject3D* m_pHouse;
    CRenderObject3D* m_pStatic;
  } const cases[] = {
      {DrawableBBox::EOT_OBJECT, &object, &town, &house, &object}, {DrawableBBox::EOT_HOUSE, &house, &town, &house, nullptr},
      {DrawableBBox::EOT_TOWN, &town, &town, nullptr, nullptr},    {DrawableBBox::EOT_NPC, &object, &town, &house, nullptr},
      {DrawableBBox::EOT_TREE, &object, &town, &house, nullptr},   {DrawableBBox::EOT_ARMY, &object, &town, &house, nullptr},
      {DrawableBBox::EOT_OBJECT, &house, nullptr, &town, &house},  {9, &object, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    DrawableBBox box(c.m_pOwner, nullptr, c.m_nType);
    EXPECT_EQ(box.GetTown(), c.m_pTown) << c.m_nType;
    EXPECT_EQ(box.GetHouse(), c.m_pHouse) << c.m_nType;
    EXPECT_EQ(box.GetStaticObject(), c.m_pStatic) << c.m_nType;
  }
  // A box without an owner has no chain to climb and must answer null instead of following a null
  // pointer.
  DrawableBBox orphan;
  EXPECT_EQ(orphan.GetTown(), nullptr);
}

TEST_F(EditorBoxTest, TheCursorPicksEveryBoxUnderItAndNoneBesideIt) {
  // The camera looks along +z from the origin with 90 degrees over 64 x 64 pixels: the
  // middle pixel looks straight ahead.
  COwner owner;
  // The editor's list keeps raw pointers to the boxes, so they are held through unique_ptr: their
  // addresses stay the same when the vector grows.
  std::vector<std::unique_ptr<DrawableBBox>> nested;
  for (float half : {1.0f, 2.0f, 3.0f}) {
    nested.push_back(std::make_unique<DrawableBBox>(&owner, nullptr, DrawableBBox::EOT_OBJECT));
    nested.back()->SetExtents(D3DXVECTOR3(-half, -half, 10 - half), D3DXVECTOR3(half, half, 10 + half));
  }
  for (auto& box : nested) {
    EXPECT_TRUE(box->HitTestRay(D3DXVECTOR3(32, 32, 0.7f)));
    // Pixel (2, 2) gives a slope of -30 / 32, so at z = 7, the nearest face of the largest box,
    // the ray is already about 6.6 units off the middle, well past its half width of 3.
    EXPECT_FALSE(box->HitTestRay(D3DXVECTOR3(2, 2, 0)));
  }
  // 2.5 units right of the middle at z = 7..8: inside the largest box only.
  EXPECT_FALSE(nested[0]->HitTestRay(D3DXVECTOR3(32 + 32 * 2.5f / 8, 32, 0)));
  // The pixel is x = 42, a slope of 10 / 32: at z = 7 the ray is about 2.2 units to the right,
  // inside the half width of 3. The smallest box starts at z = 9, where the ray is at 2.8 and its
  // half width is 1.
  EXPECT_TRUE(nested[2]->HitTestRay(D3DXVECTOR3(32 + 32 * 2.5f / 8, 32, 0)));
  // Outside the frustum (behind the eye): no hit.
  nested[0]->SetExtents(D3DXVECTOR3(-1, -1, -12), D3DXVECTOR3(1, 1, -8));
  EXPECT_FALSE(nested[0]->HitTestRay(D3DXVECTOR3(32, 32, 0)));
}

TEST_F(DrawableBBoxTest, FacesParallelOrBehindTheEyeMissAndTheUpAxisPicks) {
  D3DXVECTOR3 cube[8], flat[8];
  for (int i = 0; i < 8; ++i) {
    cube[i] = D3DXVECTOR3((i & 2) ? 1.0f : 0.0f, (i & 4) ? 1.0f : 0.0f, (i & 1) ? 1.0f : 0.0f);
    // Squashing y leaves the four side faces without area and lays the top and bottom on each
    // other, so only a ray that crosses the plane y = 0 can hit.
    flat[i] = D3DXVECTOR3(cube[i].x, 0.0f, cube[i].z);  // no height: every face parallel or empty
  }
  struct {
    const char* m_szWhat;
    const D3DXVECTOR3* m_pCorners;
    D3DXVECTOR3 m_vOrigin;
    D3DXVECTOR3 m_vDirection;
    bool m_bHit;
  } const cases[] = {
      {"straight through", cube, {-5, 0.5f, 0.5f}, {1, 0, 0}, true},
      {"beside", cube, {-5, 1.5f, 0.5f}, {1, 0, 0}, false},
      {"box behind the eye", cube, {5, 0.5f, 0.5f}, {1, 0, 0}, false},
      {"along the up axis from below", cube, {0.5f, -5, 0.5f}, {0, 1, 0}, true},
      {"along the up axis from above", cube, {0.5f, 5, 0.5f}, {0, -1, 0}, true},
      {"flat box from above", flat, {0.5f, 5, 0.5f}, {0, -1, 0.01f}, true},
      {"flat box, ray in its plane", flat, {-5, 0, 0.5f}, {1, 0, 0}, false},
      {"zero direction", cube, {-5, 0.5f, 0.5f}, {0, 0, 0}, false},
  };
  // The face test takes its corners as an argument, so these rows need neither camera nor owner. A
  // face behind the origin does not count, and a zero direction is parallel to all faces. The
  // tilted ray onto the flat box arrives after 5 steps at z = 0.55, still inside.
  for (const auto& c : cases)
    EXPECT_EQ(DrawableBBox::RayHitsFaces(c.m_vOrigin, c.m_vDirection, c.m_pCorners), c.m_bHit) << c.m_szWhat;
}

TEST_F(EditorBoxTest, RayDistanceIsTheNearestSurfaceInUnitsOfTheDirection) {
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  UnitCube(box);
  // The distance counts steps of the direction vector, not world units: from x = -5 to the face at
  // x = 0 takes 5 steps of length 1 but 2.5 of length 2. From inside, the face ahead is the
  // answer. A miss gives FLT_MAX, so a search for the smallest distance passes over it.
  struct {
    D3DXVECTOR3 m_vOrigin;
    D3DXVECTOR3 m_vDirection;
    float m_fDistance;
  } const cases[] = {
      {{-5, 0.5f, 0.5f}, {1, 0, 0}, 5.0f},       {{-5, 0.5f, 0.5f}, {2, 0, 0}, 2.5f},
      {{0.5f, 9, 0.25f}, {0, -1, 0}, 8.0f},      {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0.5f},  // from inside
      {{-5, 0.5f, 0.5f}, {-1, 0, 0}, FLT_MAX},   {{-5, 3, 0.5f}, {1, 0, 0}, FLT_MAX},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(box.RayDistance(c.m_vOrigin, c.m_vDirection), c.m_fDistance);
}

namespace {

struct ST_GIZMO_CASE {
  const char* m_szWhat;
  // The list only refers to numbers that live as long as the table it was written in; a case
  // copied out and kept longer would point at dead numbers.
  std::initializer_list<int> m_Radios;
  bool m_bShift;
  int m_nType;
  float m_fDx, m_fDy;
  float m_fOwnerYaw;     // degrees
  // A negative value stands for a parent scaled to 0, whose matrix has no inverse.
  float m_fParentScale;  // 0: no parent
  // Expected changes, not final values: growth is measured from the starting scale of 1.
  D3DXVECTOR3 m_vMove, m_vTurn, m_vGrow;
};

constexpr int MOVE = DrawableBBox::RADIO_MOVE, TURN = DrawableBBox::RADIO_ROTATE, SCALE = DrawableBBox::RADIO_SCALE;
constexpr int WORLD = DrawableBBox::RADIO_WORLD, LOCAL = DrawableBBox::RADIO_LOCAL;
constexpr int AX = DrawableBBox::RADIO_AXIS_X, AH = DrawableBBox::RADIO_AXIS_HEIGHT, AD = DrawableBBox::RADIO_AXIS_DEPTH;
constexpr int OBJ = DrawableBBox::EOT_OBJECT, HOUSE = DrawableBBox::EOT_HOUSE, TOWN = DrawableBBox::EOT_TOWN;
constexpr int NPC = DrawableBBox::EOT_NPC, PSP = DrawableBBox::EOT_PARTICLES, ARMY = DrawableBBox::EOT_ARMY;
const D3DXVECTOR3 O(0, 0, 0);

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what, const char* part) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what << " " << part;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what << " " << part;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what << " " << part;
}

}  // namespace

// Mouse motion is turned into a world step and then into the parent's frame, so 10 units under a
// parent of scale 2 move the owner by 5. Scaling adds 0.01 per unit of motion; a drag of 500
// downwards would end at -4 and stops at MIN_SCALE. An axis pointing at the eye has no direction
// on the screen, so the mouse cannot move along it. Motion that overflows or is not a number must
// leave the owner untouched, as must a parent without an inverse.
TEST_F(EditorBoxTest, GizmoStepsFollowModeShiftFrameAxisAndKind) {
  // The view is the identity: screen x is world x, screen up is world y; the mouse's dy
  // grows downwards.
  const ST_GIZMO_CASE cases[] = {
      {"move on the ground, right", {MOVE}, false, OBJ, 10, 0, 0, 0, {10, 0, 0}, O, O},
      {"move on the ground, up is away", {MOVE}, false, OBJ, 0, -4, 0, 0, {0, 0, 4}, O, O},
      {"ground move in a scaled parent", {MOVE}, false, OBJ, 10, 0, 0, 2, {5, 0, 0}, O, O},
      {"world x along the mouse", {MOVE, WORLD, AX}, true, OBJ, 10, 0, 0, 0, {10, 0, 0}, O, O},
      {"world x against the mouse", {MOVE, WORLD, AX}, true, OBJ, -6, 0, 0, 0, {-6, 0, 0}, O, O},
      {"world x, mouse across", {MOVE, WORLD, AX}, true, OBJ, 0, -6, 0, 0, O, O, O},
      {"world height, mouse up", {MOVE, WORLD, AH}, true, OBJ, 0, -8, 0, 0, {0, 8, 0}, O, O},
      {"world x in a scaled parent", {MOVE, WORLD, AX}, true, NPC, 10, 0, 0, 2, {5, 0, 0}, O, O},
      {"a house is not lifted", {MOVE, WORLD, AH}, true, HOUSE, 0, -8, 0, 0, O, O, O},
      {"a town is not lifted", {MOVE, LOCAL, AH}, true, TOWN, 0, -8, 0, 0, O, O, O},
      {"a house moves along x", {MOVE, WORLD, AX}, true, HOUSE, 7, 0, 0, 0, {7, 0, 0}, O, O},
      {"local x of a turned object", {MOVE, LOCAL, AX}, true, OBJ, -10, 0, 180, 0, {-10, 0, 0}, O, O},
      {"a marker moves", {MOVE, WORLD, AX}, true, ARMY, 3, 0, 0, 0, {3, 0, 0}, O, O},
      {"turn about y", {TURN}, false, OBJ, 10, 0, 0, 0, O, {0, -10, 0}, O},
      {"shift turn of a static object about x", {TURN, WORLD, AX}, true, OBJ, 0, -10, 0, 0, O, {10, 0, 0}, O},
      {"a house turns about y only", {TURN, WORLD, AX}, true, HOUSE, 10, 0, 0, 0, O, {0, -10, 0}, O},
      {"a particle system is not turned", {TURN}, false, PSP, 10, 0, 0, 0, O, O, O},
      {"a marker is not turned", {TURN, WORLD, AX}, true, ARMY, 10, 0, 0, 0, O, O, O},
      {"scale: mouse up grows all three", {SCALE}, false, OBJ, 0, -10, 0, 0, O, O, {0.1f, 0.1f, 0.1f}},
      {"scale: sideways does nothing", {SCALE}, false, OBJ, 10, 0, 0, 0, O, O, O},
      {"shift scale along x", {SCALE, AX}, true, NPC, 10, 0, 0, 0, O, O, {0.1f, 0, 0}},
      {"a town scales uniformly", {SCALE, AX}, true, TOWN, 10, -10, 0, 0, O, O, {0.1f, 0.1f, 0.1f}},
      {"a particle system is not scaled", {SCALE}, false, PSP, 0, -10, 0, 0, O, O, O},
      {"a marker is not scaled", {SCALE, AX}, true, ARMY, 10, 0, 0, 0, O, O, O},
      {"scale stays positive", {SCALE}, false, OBJ, 0, 500, 0, 0, O, O,
       {DrawableBBox::MIN_SCALE - 1, DrawableBBox::MIN_SCALE - 1, DrawableBBox::MIN_SCALE - 1}},
      {"no mode chosen", {WORLD, AX}, true, OBJ, 10, -10, 0, 0, O, O, O},
      {"the depth axis faces the eye", {MOVE, WORLD, AD}, true, OBJ, 10, 0, 0, 0, O, O, O},
      {"a singular parent", {MOVE}, false, OBJ, 10, 0, 0, -1, O, O, O},
      {"a singular parent, world frame", {MOVE, WORLD, AX}, true, OBJ, 10, 0, 0, -1, O, O, O},
      {"an overflowing motion", {MOVE, WORLD, AX}, true, OBJ, 3e38f, 3e38f, 0, 0, O, O, O},
      {"a motion that is not a number", {SCALE}, false, OBJ, 0, NAN, 0, 0, O, O, O},
  };
  for (const ST_GIZMO_CASE& c : cases) {
    std::unique_ptr<COwner> parent;
    if (c.m_fParentScale != 0) {
      parent = std::make_unique<COwner>();
      const float s = c.m_fParentScale > 0 ? c.m_fParentScale : 0.0f;
      parent->m_vScale = D3DXVECTOR3(s, s, s);
      // The scale is written straight into the member, so the flag must be set by hand or
      // UpdateNow would have no sign that the matrix is stale.
      parent->m_bScaleDirty = true;
      parent->UpdateNow();
    }
    COwner owner(parent.get());
    owner.m_vRotation.y = c.m_fOwnerYaw;
    owner.m_bRotationDirty = true;
    owner.UpdateNow();
    // One case starts turned by 180 degrees, so the turn is measured against this saved rotation.
    const D3DXVECTOR3 rotation = owner.m_vRotation;
    DrawableBBox box(&owner, nullptr, c.m_nType);
    m_Dialog->Check(c.m_Radios);
    box.BeginDrag();
    box.ApplyGizmo(c.m_fDx, c.m_fDy, c.m_bShift);
    ExpectNear(owner.m_vPosition, c.m_vMove, c.m_szWhat, "position");
    ExpectNear(owner.m_vRotation - rotation, c.m_vTurn, c.m_szWhat, "rotation");
    ExpectNear(owner.m_vScale - D3DXVECTOR3(1, 1, 1), c.m_vGrow, c.m_szWhat, "scale");
    // Closes the drag before the box is destroyed, without leaving an undo record.
    box.RevertDrag();
  }
}

TEST_F(EditorBoxTest, WithoutADialogTheGizmoDoesNothing) {
  SetEditorDialog(nullptr);
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  box.BeginDrag();
  box.ApplyGizmo(10, -10, false);
  EXPECT_EQ(owner.m_vPosition, D3DXVECTOR3(0, 0, 0));
  // The mode is read from the dialog's radio buttons, so with no dialog there is none, even during
  // a drag.
  EXPECT_EQ(DrawableBBox::GetGizmoMode(), DrawableBBox::GM_NONE);
}

TEST_F(EditorBoxTest, UpdateDragsWithTheInputsMotionAndShift) {
  CInput* input = CSingleton<CInput>::Instance();
  COwner owner;
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  m_Dialog->Check({MOVE, WORLD, AH});
  input->m_fDX = 0;
  input->m_fDY = -5;
  // The motion stays in the input between updates, so each Update below sees the same -5. Only two
  // of the four may act: one adds 5 to z on the ground, the other 5 to y. Any further step would
  // show in the sums at the end.
  box.Update(16);  // not dragging: nothing
  box.BeginDrag();
  box.Update(16);  // without Shift: on the ground, away from the eye
  input->m_KeyState[54] = 0x80;
  box.Update(16);  // right Shift: up the height axis
  KillSingleton<CInput>();
  box.Update(16);  // no input: nothing
  EXPECT_NEAR(owner.m_vPosition.x, 0, 1e-4f);
  EXPECT_NEAR(owner.m_vPosition.y, 5, 1e-4f);
  EXPECT_NEAR(owner.m_vPosition.z, 5, 1e-4f);
}

TEST_F(EditorBoxTest, OnlyADragThatChangedSomethingPushesOneUndoRecord) {
  COwner owner;
  owner.m_vPosition = D3DXVECTOR3(1, 2, 3);
  owner.m_vRotation = D3DXVECTOR3(0, 45, 0);
  owner.m_vScale = D3DXVECTOR3(2, 2, 2);
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  m_Dialog->Check({MOVE});

  box.CommitChange();  // no drag
  box.BeginDrag();
  EXPECT_TRUE(box.IsDragging());
  box.ApplyGizmo(10, 0, false);
  box.ApplyGizmo(-10, 0, false);  // back where it began
  // The commit compares the owner with the state saved by BeginDrag, finds them equal and ends the
  // drag without a record.
  box.CommitChange();
  EXPECT_FALSE(box.IsDragging());
  EXPECT_TRUE(m_Host.m_Undo.empty());

  box.BeginDrag();
  box.ApplyGizmo(10, 0, false);
  box.ApplyGizmo(10, 0, false);
  box.CommitChange();
  // The first commit ended the drag, so this one adds nothing. The single record holds the state
  // before both steps, so one undo takes back the whole drag.
  box.CommitChange();
  ASSERT_EQ(m_Host.m_Undo.size(), 1u);
  EXPECT_EQ(m_Host.m_Undo[0].m_pObject, &owner);
  EXPECT_EQ(m_Host.m_Undo[0].m_vPosition, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(m_Host.m_Undo[0].m_vRotation, D3DXVECTOR3(0, 45, 0));
  EXPECT_EQ(m_Host.m_Undo[0].m_vScale, D3DXVECTOR3(2, 2, 2));

  // Reverting must return to the start of the second drag, not to the (1, 2, 3) of the first.
  const D3DXVECTOR3 moved = owner.m_vPosition;
  m_Dialog->Check({SCALE});
  box.BeginDrag();
  box.ApplyGizmo(0, -50, false);
  // Cleared so that the check below proves that RevertDrag itself marks them; without the marks
  // the owner's matrix would keep the dragged scale.
  owner.m_bPositionDirty = owner.m_bScaleDirty = false;
  box.RevertDrag();
  box.RevertDrag();
  EXPECT_FALSE(box.IsDragging());
  EXPECT_EQ(owner.m_vPosition, moved);
  EXPECT_EQ(owner.m_vScale, D3DXVECTOR3(2, 2, 2));
  EXPECT_TRUE(owner.m_bPositionDirty && owner.m_bRotationDirty && owner.m_bScaleDirty);
  EXPECT_EQ(m_Host.m_Undo.size(), 1u);
}

namespace {

// Edges and axes on the offscreen device: colours from `Editor`, hidden with the editor
// off, with J held and 500 units away; axes only while selected.
class DrawableBBoxDraw : public EditorBoxTest {
 protected:
  ~DrawableBBoxDraw() noexcept override {}
  void SetUp() override {
    EditorBoxTest::SetUp();
    ASSERT_TRUE(m_Env.Ready()) << "no OpenGL 3.3 device could be made";
    m_Env.Add("3dlinecolor.fx", ContentFile("3DLineColor.fx"));
    m_Env.Mount();
    LookAlongZAndCull();
    // Green and magenta edges stay clear of the pure red and blue of the axes, so Count can tell
    // the four apart within its tolerance of 8.
    m_Vm.DoString("Editor = { objectColor = {0, 255, 0}, objectSelectColor = {255, 0, 255} }");
  }
  void TearDown() override {
    // Tests hold J down in this singleton; left alive, it would hide the edges in the next test.
    KillSingleton<CInput>();
    EditorBoxTest::TearDown();
  }

  // Draws the box as its owner would (its world transform on the device) and counts the
  // pixels of each colour.
  int Count(DrawableBBox& box, DWORD colour) {
    EXPECT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CCamera* camera = CSingleton<CCamera>::Instance();
    // The camera skips setting the device when it believes the 3D mode is already in force, so the
    // mode is reset to make Apply3D write its matrices for this frame.
    camera->ResetMode();
    camera->Apply3D();
    D3DXMATRIX world;
    box.GetOwner()->GetWorldMatrix(world);
    g_pD3DDevice->SetTransform(D3DTS_WORLD, &world);
    box.RenderForOwner();
    g_pD3DDevice->EndScene();
    const ST_PIXELS shot = m_Env.ReadBack();
    int lit = 0;
    for (std::uint32_t p : shot.m_Data) lit += RgbNear(p, colour, 8) ? 1 : 0;
    return lit;
  }

  CRenderTestEnv m_Env{64, 64};
  nScript::VM m_Vm;
};

}  // namespace

TEST_F(DrawableBBoxDraw, EdgesShowInTheEditorNearAndUnlessJIsHeld) {
  COwner owner;
  owner.SetPosition(D3DXVECTOR3(0, 0, 10));
  owner.UpdateNow();
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  // The front face lies at z = 9, where 3 units are about 10.7 pixels, so its four edges alone
  // cover some 85 pixels; the limit of 40 leaves room for rasterising differences.
  box.SetExtents(D3DXVECTOR3(-3, -3, -1), D3DXVECTOR3(3, 3, 1));
  ASSERT_TRUE(box.HasLines());

  // The counter is shared by all boxes and keeps running, so only its growth is checked: two
  // frames drawn, two draws.
  const long long draws = DrawableBBox::GetEdgeDrawCount();
  EXPECT_GT(Count(box, 0x00FF00), 40);
  EXPECT_EQ(Count(box, 0xFF0000), 0) << "axes only while selected";
  EXPECT_EQ(DrawableBBox::GetEdgeDrawCount() - draws, 2) << "one edge draw per box and frame";

  box.Select(false);
  EXPECT_EQ(Count(box, 0x00FF00), 0);
  EXPECT_GT(Count(box, 0xFF00FF), 40);
  box.Deselect(false);

  CSingleton<CInput>::Instance()->m_KeyState[DrawableBBox::HIDE_KEY] = 0x80;
  EXPECT_EQ(Count(box, 0x00FF00), 0) << "J held";
  // Releasing the key brings the edges back at once, so hiding is decided anew in each frame.
  CSingleton<CInput>::Instance()->m_KeyState[DrawableBBox::HIDE_KEY] = 0;
  EXPECT_GT(Count(box, 0x00FF00), 40);

  // The eye is 500 units away in x and z (the view itself does not change).
  CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(300, 0, 10 - 400);
  // The box centre is 300 away in x and 400 in z, exactly 500, and that already counts as too far.
  // With 399 in z the distance is about 499.2 and the edges are drawn.
  EXPECT_EQ(Count(box, 0x00FF00), 0) << "500 units away";
  CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(300, 0, 10 - 399);
  EXPECT_GT(Count(box, 0x00FF00), 40);

  SetWorldEditorEnabled(false);
  EXPECT_EQ(Count(box, 0x00FF00), 0) << "editor off";
}

TEST_F(DrawableBBoxDraw, ASelectedBoxShowsItsAxesOverEverything) {
  COwner owner;
  // At 40 units the box is under 2 pixels wide and its edges turn magenta when selected, so they
  // cannot supply the red and blue pixels counted below. The z axis runs along the view and is not
  // counted.
  owner.SetPosition(D3DXVECTOR3(0, 0, 40));
  owner.UpdateNow();
  DrawableBBox box(&owner, nullptr, DrawableBBox::EOT_OBJECT);
  box.SetExtents(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(Count(box, 0xFF0000), 0);
  box.Select(false);
  EXPECT_GT(Count(box, 0xFF0000), 5);  // x axis
  EXPECT_GT(Count(box, 0x0000FF), 5);  // y axis
}
