// The world-space render object without a device: lazy composition, parents and children,
// ground placement on a fake height map, timed turns, and drawing inside the matrix stack.
#include "render/RenderObject3D.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/GameException.h"
#include "core/Singleton.h"
#include "render/Camera.h"
#include "render/iHeightMap.h"

namespace {

// Checks how scale, rotation and position become a node's matrices: alone, under parents, on
// terrain and during timed turns, and how nodes delete one another. The tests write the node's
// fields and dirty flags directly, run an update, then compare the composed matrix with one built
// by hand. A drawn node also records the matrix on top of the shared stack, so drawing can be
// checked against GetWorldMatrix. The height map instance and the matrix stack are global: the
// fixture installs the first, a test that draws creates the second, and TearDown clears both.
void ExpectMatrixNearInRenderObject3D(const D3DXMATRIX& a, const D3DXMATRIX& b, float tol = 1e-4f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "element " << i + 1 << j + 1;
}

// A ramp on the square 0..100 of x and z: height = x + 2z; OUTSIDE elsewhere.
class CFakeHeightMap : public iHeightMap {
 public:
  ~CFakeHeightMap() noexcept override = default;  // a test fixture member: must not throw
  float GetHeight(float x, float z) override {
    // The edges belong to the ramp: (100, 100) gives 300, while x = 111 gives OUTSIDE.
    if (x < 0 || x > 100 || z < 0 || z > 100) return OUTSIDE;
    return x + 2 * z;
  }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = 0;
    maxX = maxZ = 100;
    return true;
  }
};

// Records the matrix it was placed with when its hierarchy is drawn.
class CNode : public CRenderObject3D {
 public:
  explicit CNode(CRenderObject3D* parent = nullptr, std::vector<CNode*>* deleted = nullptr)
      : CRenderObject3D("node", nullptr, parent), m_pDeleted(deleted) {}
  ~CNode() noexcept(false) override {
    // This body runs before the base destructor, which deletes the children, so a parent is listed
    // ahead of them.
    if (m_pDeleted != nullptr) m_pDeleted->push_back(this);
  }
  void Render() override {}
  void RenderHierarchy(bool onGround, int pass) override {
    PushTransform(onGround);
    // The matrix is copied, not pointed to, because the top of the stack changes with the
    // children's pushes and this node's own pop.
    m_mDrawnWith = *s_pCurrentWorldMatrix;
    RenderChildren(onGround, pass);
    PopTransform();
  }
  using CRenderObject3D::AddChild;

  // Borrowed, and may be null; the vector must outlive the node, as the destructor writes to it.
  std::vector<CNode*>* m_pDeleted;
  D3DXMATRIX m_mDrawnWith;
};

class RenderObject3DTest : public ::testing::Test {
 protected:
  void SetUp() override { iHeightMap::SetInstance(&m_Map); }
  void TearDown() override {
    // m_Map dies with the fixture, so the global instance must not go on pointing to it.
    iHeightMap::SetInstance(nullptr);
    if (CRenderObject3D::s_pMatrixStack != nullptr) CRenderObject3D::s_pMatrixStack->Release();
    // The pointer is static and outlives the test. Without the reset the next test would find a
    // released stack, and DrawingWithoutAMatrixStackIsAnError depends on finding none.
    CRenderObject3D::s_pMatrixStack = nullptr;
    KillSingleton<CCamera>();
  }

  CFakeHeightMap m_Map;
};

// The reference result: scale first, then rotation, then translation, in D3DX's row-vector order.
// Another order would scale or turn the position as well.
D3DXMATRIX Transform(const D3DXVECTOR3& scale, const D3DXVECTOR3& rotationDegrees, const D3DXVECTOR3& position) {
  D3DXMATRIX s, r, t, out;
  D3DXMatrixScaling(&s, scale.x, scale.y, scale.z);
  // D3DX takes yaw (y), pitch (x), roll (z), in radians; 0.0174533 is pi / 180.
  D3DXMatrixRotationYawPitchRoll(&r, rotationDegrees.y * 0.0174533f, rotationDegrees.x * 0.0174533f,
                                 rotationDegrees.z * 0.0174533f);
  D3DXMatrixTranslation(&t, position.x, position.y, position.z);
  D3DXMatrixMultiply(&out, &s, &r);
  D3DXMatrixMultiply(&out, &out, &t);
  return out;
}

}  // namespace

TEST_F(RenderObject3DTest, SettersComposeOnlyAtTheTransformUpdate) {
  CNode node;
  node.m_vScale = D3DXVECTOR3(2, 3, 4);
  // Writing the field does not mark it as changed, so the flag is set by hand; otherwise the
  // update could skip the new scale.
  node.m_bScaleDirty = true;
  node.m_vRotation = D3DXVECTOR3(-30, 450, 10);
  node.m_bRotationDirty = true;
  node.SetPosition(D3DXVECTOR3(5, 6, 7));
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(node.GetLocalWorld(), identity);

  // Set by hand so that the check at the end shows the update clearing it.
  node.m_bGroundPlacementChanged = true;
  node.UpdateNow();
  // Angles are wrapped into [0, 360) and stored back.
  EXPECT_FLOAT_EQ(node.m_vRotation.x, 330.0f);
  // 450 - 360 = 90, and for x above, -30 + 360 = 330.
  EXPECT_FLOAT_EQ(node.m_vRotation.y, 90.0f);
  ExpectMatrixNearInRenderObject3D(node.GetLocalWorld(), Transform({2, 3, 4}, {330, 90, 10}, {5, 6, 7}));
  EXPECT_FALSE(node.m_bTransformChanged);
  EXPECT_FALSE(node.m_bGroundPlacementChanged);
}

TEST_F(RenderObject3DTest, WorldMatrixOfAHierarchyIsOwnTimesParents) {
  auto* root = new CNode;
  auto* child = new CNode(root);
  root->AddChild(child);
  auto* grandChild = new CNode(child);
  child->AddChild(grandChild);
  root->m_vRotation.y = 90;
  root->m_bRotationDirty = true;
  root->SetPosition(D3DXVECTOR3(10, 0, 0));
  child->SetPosition(D3DXVECTOR3(0, 0, 5));
  grandChild->m_vScale = D3DXVECTOR3(2, 2, 2);
  grandChild->m_bScaleDirty = true;
  root->Update(0);  // children are updated with their parent

  D3DXMATRIX m;
  root->GetWorldMatrix(m);
  // Without a parent the world matrix is exactly the local one, hence no tolerance.
  EXPECT_EQ(m, root->GetLocalWorld());
  grandChild->GetWorldMatrix(m);
  D3DXMATRIX expected;
  // Row vectors meet the leftmost matrix first, so the product runs from the grandchild up to the
  // root.
  D3DXMatrixMultiply(&expected, &grandChild->GetLocalWorld(), &child->GetLocalWorld());
  D3DXMatrixMultiply(&expected, &expected, &root->GetLocalWorld());
  ExpectMatrixNearInRenderObject3D(m, expected);
  // The child's (0, 0, 5) turned by the root's yaw 90 lands at x + 5.
  D3DXVECTOR3 origin(0, 0, 0), placed;
  // The origin ignores the grandchild's scale, so only the offsets count: 5 turned onto x plus the
  // root's 10 is 15.
  D3DXVec3TransformCoord(&placed, &origin, &m);
  EXPECT_NEAR(placed.x, 15.0f, 1e-4f);
  EXPECT_NEAR(placed.z, 0.0f, 1e-4f);

  // Drawing inside the matrix stack gives every level the same matrix, and the stack comes back.
  ASSERT_EQ(D3DXCreateMatrixStack(0, &CRenderObject3D::s_pMatrixStack), D3D_OK);
  root->RenderHierarchy(false, 0);
  ExpectMatrixNearInRenderObject3D(grandChild->m_mDrawnWith, expected);
  D3DXMATRIX childWorld;
  child->GetWorldMatrix(childWorld);
  ExpectMatrixNearInRenderObject3D(child->m_mDrawnWith, childWorld);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Each push was matched by a pop, so the top is the identity the stack started with.
  EXPECT_EQ(*CRenderObject3D::s_pMatrixStack->GetTop(), identity);
  delete root;
}

TEST_F(RenderObject3DTest, OnTheGroundTheDrawnHeightIsTheTerrainPlusOwnY) {
  CNode node;
  node.SetPosition(D3DXVECTOR3(10, 1.5f, 20));
  node.UpdateNow();
  D3DXMATRIX m;
  node.GetWorldMatrixOnGround(m);
  // The ramp at (10, 20) is 10 + 2 * 20 = 50, and the node's own y is added to it.
  EXPECT_FLOAT_EQ(m._42, 50.0f + 1.5f);
  ASSERT_EQ(D3DXCreateMatrixStack(0, &CRenderObject3D::s_pMatrixStack), D3D_OK);
  node.RenderHierarchy(true, 0);
  EXPECT_FLOAT_EQ(node.m_mDrawnWith._42, 51.5f);
  // Drawing off the ground after drawing on it shows that the terrain height was not stored in the
  // node.
  node.RenderHierarchy(false, 0);
  EXPECT_FLOAT_EQ(node.m_mDrawnWith._42, 1.5f);
}

TEST_F(RenderObject3DTest, DrawingWithoutAMatrixStackIsAnError) {
  CNode node;
  EXPECT_THROW(node.RenderHierarchy(false, 0), CGameException);
}

TEST_F(RenderObject3DTest, GroundPlacement) {
  CNode node;
  node.SetPosition(D3DXVECTOR3(1, 2, 3));
  node.UpdateNow();

  node.SetGroundPosition(10, 20);
  EXPECT_EQ(node.m_vPreviousPosition, D3DXVECTOR3(1, 2, 3));
  // The ramp height 10 + 2 * 20 = 50 replaces the old y of 2; it is not added to it.
  EXPECT_EQ(node.m_vPosition, D3DXVECTOR3(10, 50, 20));
  EXPECT_TRUE(node.m_bGroundPlacementChanged);
  EXPECT_TRUE(node.m_bPositionDirty);

  node.MoveOnGround(1, 0);
  EXPECT_EQ(node.m_vPreviousPosition, D3DXVECTOR3(10, 50, 20));
  // The height is taken again at the new spot: 11 + 2 * 20 = 51.
  EXPECT_EQ(node.m_vPosition, D3DXVECTOR3(11, 51, 20));
  node.MoveOnGround(D3DXVECTOR3(100, 7, 0));  // off the map: the height map's outside value
  EXPECT_EQ(node.m_vPosition, D3DXVECTOR3(111, iHeightMap::OUTSIDE, 20));
  node.SetGroundPosition(D3DXVECTOR2(3, 4));
  EXPECT_EQ(node.m_vPosition, D3DXVECTOR3(3, 11, 4));
  node.UpdateNow();
  EXPECT_FALSE(node.m_bGroundPlacementChanged);
  EXPECT_FLOAT_EQ(node.GetLocalWorld()._42, 11.0f);

  struct Case {
    std::uint8_t onGround;
    float expectedY;
    bool changed;
  };
  // The ramp at (4, 4) is 4 + 2 * 4 = 12. Value 1 takes that height and drops the given 7; 0 and 2
  // both keep 7, but 2 still marks the ground placement as changed.
  for (const Case& c : {Case{1, 12.0f, true}, Case{0, 7.0f, false}, Case{2, 7.0f, true}}) {
    CRenderObject3D::ST_PLACEMENT placement;
    placement.m_fX = 4;
    placement.m_fY = 7;
    placement.m_fZ = 4;
    placement.m_bOnGround = c.onGround;
    node.SetPlacement(placement);
    EXPECT_EQ(node.m_vPosition, D3DXVECTOR3(4, c.expectedY, 4)) << int(c.onGround);
    EXPECT_EQ(node.m_bGroundPlacementChanged, c.changed) << int(c.onGround);
    // Clears the flag, or the true left by the first case would spoil the second, which expects
    // false.
    node.UpdateNow();
  }
}

TEST_F(RenderObject3DTest, TimedTurns) {
  struct Case {
    float startYaw, firstTarget, target;
    unsigned steps;
    float step, end;
  };
  const Case cases[] = {
      {0, 10, 90, 10, 9.0f, 90.0f},       // the positive way
      {0, 10, 270, 9, -10.0f, 270.0f},    // the short way is negative
      {0, 10, 180, 4, -45.0f, 180.0f},    // exactly half a turn goes the negative way
      {350, 10, 20, 3, 10.0f, 20.0f},     // across 0
  };
  for (const Case& c : cases) {
    CNode node;
    node.RotateTo(c.firstTarget, 0);  // turns at once
    // Now the yaw differs from the last target, 10. The step must come from the yaw: from 350 to
    // 20 is 30 degrees in 3 steps, so 10 each.
    node.m_vRotation.y = c.startYaw;
    node.RotateTo(c.target, c.steps);
    ASSERT_TRUE(node.m_bTurning) << c.target;
    EXPECT_NEAR(node.m_fYawStep, c.step, 1e-4f) << c.target;
    for (unsigned i = 1; i < c.steps; ++i) {
      node.FixedUpdate();
      // The yaw is not wrapped on the way: from 350 it passes 360 and 370 before the last step.
      EXPECT_NEAR(node.m_vRotation.y, c.startYaw + c.step * static_cast<float>(i), 1e-3f) << c.target << " step " << i;
    }
    node.FixedUpdate();
    // The last step stores the target itself, so the match is exact: 20, not 380, and no rounding
    // error is left.
    EXPECT_EQ(node.m_vRotation.y, c.end) << c.target;
    EXPECT_FALSE(node.m_bTurning);
    node.FixedUpdate();  // nothing runs any more
    EXPECT_EQ(node.m_vRotation.y, c.end);
  }

  // Fixed steps through the update: 10 steps of 1000/30 ms.
  CNode timed;
  timed.RotateTo(90, 10);
  // 333.4 ms is just over ten steps of 33.33 ms, so rounding cannot lose the tenth.
  timed.Update(10 * 33.34f);
  EXPECT_FLOAT_EQ(timed.m_vRotation.y, 90.0f);
}

TEST_F(RenderObject3DTest, TurnsToTheLastTargetAreIgnored) {
  CNode node;
  // The yaw is far from 0, yet the turn to 0 is ignored: a new target is compared with the last
  // target, not with the yaw.
  node.m_vRotation.y = 123;
  node.RotateTo(0, 5);  // the last target of a new object is 0
  EXPECT_FALSE(node.m_bTurning);
  // Across the wrap this is only 0.005 from 0, close enough to count as the same target; 0.02 is
  // not.
  node.RotateTo(359.995f, 5);
  EXPECT_FALSE(node.m_bTurning);
  node.RotateTo(0.02f, 5);
  EXPECT_TRUE(node.m_bTurning);
  // Zero steps turn at once instead of dividing by zero.
  node.RotateTo(200, 0);
  EXPECT_FALSE(node.m_bTurning);
  EXPECT_EQ(node.m_vRotation.y, 200.0f);
  EXPECT_EQ(node.m_fTargetYaw, 200.0f);
}

TEST_F(RenderObject3DTest, ParentsDeleteChildrenAndChildrenLeaveParents) {
  std::vector<CNode*> deleted;
  // Counts are compared with this start value, so objects alive elsewhere do not matter.
  const int liveBefore = CRenderObject3D::GetLiveCount();
  auto* root = new CNode(nullptr, &deleted);
  auto* a = new CNode(root, &deleted);
  auto* b = new CNode(root, &deleted);
  root->AddChild(a);
  root->AddChild(b);
  auto* leaf = new CNode(nullptr, &deleted);
  a->AddChild(leaf);
  EXPECT_EQ(leaf->GetParent(), a);
  EXPECT_EQ(CRenderObject3D::GetLiveCount(), liveBefore + 4);

  delete a;  // leaves the root's list and takes its own child along
  EXPECT_EQ(root->GetChildren().size(), 1u);
  EXPECT_EQ(root->GetChildren().front(), b);
  EXPECT_EQ(deleted, (std::vector<CNode*>{a, leaf}));

  // Moving a child to another parent takes it out of the first list.
  auto* other = new CNode(nullptr, &deleted);
  other->AddChild(b);
  EXPECT_TRUE(root->GetChildren().empty());
  EXPECT_EQ(b->GetParent(), other);
  root->RemoveChild(b);  // not its child: nothing changes
  EXPECT_EQ(b->GetParent(), other);

  deleted.clear();
  delete other;
  EXPECT_EQ(deleted, (std::vector<CNode*>{other, b}));
  delete root;
  EXPECT_EQ(CRenderObject3D::GetLiveCount(), liveBefore);
}

TEST_F(RenderObject3DTest, TheAttachmentIsReleasedWithItsHolder) {
  std::vector<CNode*> deleted;
  auto* box = new CNode(nullptr, &deleted);
  {
    CNode first;
    CNode second;
    first.SetAttachment(box);
    second.SetAttachment(box);
    // Only the two holders count; creating the box adds no reference. It goes with the second
    // holder, and the list shows it deleted once.
    EXPECT_EQ(box->m_nRefCount, 2);
  }
  EXPECT_EQ(deleted, (std::vector<CNode*>{box}));
}

TEST_F(RenderObject3DTest, BaseAnswers) {
  CNode node;
  EXPECT_TRUE(node.IsPickable());
  EXPECT_FALSE(node.HitTest(1, 2));
  EXPECT_EQ(node.GetPosition(), &node.m_vPosition);
  EXPECT_EQ(node.GetAnimName(), "");
  // Two nodes return the same string object, so the reference does not depend on either node's
  // lifetime.
  EXPECT_EQ(&node.GetAnimName(), &CNode().GetAnimName());
  EXPECT_EQ(node.GetRadius() + node.GetHeight() + node.GetAnimProgress() + node.GetLastAnimProgress() +
                node.GetAnimDuration() + node.GetAnimFrameTime(),
            0.0f);
  node.Move(D3DXVECTOR3(1, 1, 1));
  node.Move(D3DXVECTOR3(1, 2, 3));
  // Move adds to the position and keeps only the one before the latest move, here (1, 1, 1).
  EXPECT_EQ(node.m_vPreviousPosition, D3DXVECTOR3(1, 1, 1));
  EXPECT_EQ(node.m_vPosition, D3DXVECTOR3(2, 3, 4));
}
