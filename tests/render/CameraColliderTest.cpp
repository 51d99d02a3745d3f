// The real camera and 3D objects under the collision manager: the camera's collider pulls
// the eye in until it clears a wall between it and the hero, a hero standing in an obstacle
// is pushed out through its render object, and the camera lets go of the manager.
#include "render/CameraCollider.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/GlobalTimer.h"
#include "render/Camera.h"
#include "render/EditorMode.h"
#include "render/RenderObject3D.h"

using NCollisionDetection::CollideObject;
using NCollisionDetection::CollisionManager;

namespace {

// A 3D object with a size: what the hero and the obstacles are to the manager.
class CSizedObject : public CRenderObject3D {
 public:
  CSizedObject(float x, float z, float radius, float height) : m_fRadius(radius), m_fHeight(height) {
    m_vPosition = m_vPreviousPosition = D3DXVECTOR3(x, 0, z);
  }
  float GetRadius() override { return m_fRadius; }
  float GetHeight() override { return m_fHeight; }
  void Render() override {}
  float m_fRadius;
  float m_fHeight;
};

class CameraColliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSingleton<CGlobalTimer>::Instance()->Start();
    m_pManager = CollisionManager::Instance();
    m_pManager->Init(1000.0f, 0.0f, 1000.0f, 1000.0f, 100, 100, 20);
    m_pCamera = CSingleton<CCamera>::Instance();
    m_pCamera->m_bOnGround = false;
    m_pCamera->m_bNeedTgHeight = false;
    m_pCamera->m_bFaceTracking = false;
    // Looking down 30 degrees along +z at the hero from 20 units.
    m_pCamera->SetOrbit(D3DXVECTOR3(500, 0, 500), D3DXVECTOR3(-30, 0, 0), 20.0f);
    m_pCamera->UpdateNow();
  }
  void TearDown() override {
    KillSingleton<CollisionManager>();  // deletes every collide object before their owners go
    m_Objects.clear();
    KillSingleton<CCamera>();
    KillSingleton<CGlobalTimer>();
    SetWorldEditorEnabled(false);
  }

  CSizedObject* Object(float x, float z, float radius, float height) {
    m_Objects.push_back(std::make_unique<CSizedObject>(x, z, radius, height));
    return m_Objects.back().get();
  }
  CollideObject* Hero(float x, float z) {
    auto* hero = new CollideObject(Object(x, z, 1.0f, 1.0f), false, 1, true, false);
    m_pManager->SetHeroObject(hero);
    return hero;
  }
  CollideObject* Box(float x, float z, float half, float height) {
    auto* box = new CollideObject(Object(x, z, 0.0f, height), true, 110, true, false);
    box->ClearCircle();
    const D3DXVECTOR2 square[] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
    EXPECT_TRUE(box->SetPolygon(square, 4));
    return box;
  }

  CollisionManager* m_pManager = nullptr;
  CCamera* m_pCamera = nullptr;
  std::vector<std::unique_ptr<CSizedObject>> m_Objects;
};

}  // namespace

TEST_F(CameraColliderTest, TheCameraIsPulledInFrontOfAWall) {
  m_pCamera->AddCollider();
  ASSERT_NE(m_pManager->GetCamera(), nullptr);
  ASSERT_NE(m_pManager->GetCameraObject(), nullptr);
  Hero(500, 500);
  CollideObject* wall = Box(500, 485, 4, 25.0f);  // tall, between the hero and the eye at z 482.7
  m_pManager->Rebuild();
  m_pManager->Update(0.0f);

  m_pCamera->Update(0.0f);  // recalculates, then the manager's push-in

  EXPECT_LT(m_pCamera->m_fDistance, 20.0f);
  EXPECT_FALSE(wall->IntersectsForCamera(*m_pManager->GetCameraObject()));
  // The view was rebuilt for the new distance: the eye lies on the orbit.
  const D3DXVECTOR3 eye = m_pCamera->m_vPosition;
  EXPECT_NEAR(500.0f - eye.z, m_pCamera->m_fDistance * 0.8660254f, 1e-3f);
  EXPECT_GT(eye.z, 489.0f);  // past the wall's near side
}

TEST_F(CameraColliderTest, AHeroInsideAnObstacleIsPushedOutThroughItsRenderObject) {
  CollideObject* hero = Hero(500, 500);
  CSizedObject* heroObject = m_Objects.back().get();
  CollideObject* box = Box(502, 500, 3, 5.0f);  // covers x 499..505
  m_pManager->Rebuild();
  m_pManager->Update(0.0f);

  m_pManager->ResolveHero(hero);

  const D3DXVECTOR3 p = heroObject->m_vPosition;
  EXPECT_LE(p.x, 499.0f - 0.9f) << "the hero's circle still overlaps the box";
  EXPECT_FLOAT_EQ(p.z, 500.0f);
  EXPECT_EQ(hero->GetPosition().x, p.x);
  (void)box;
}

TEST_F(CameraColliderTest, TheEditorAndTheCamerasEndLeaveTheManagerConsistent) {
  SetWorldEditorEnabled(true);
  m_pCamera->AddCollider();
  EXPECT_EQ(m_pManager->GetCamera(), nullptr);
  EXPECT_EQ(m_pManager->GetCameraObject(), nullptr);
  SetWorldEditorEnabled(false);

  m_pCamera->AddCollider();
  m_pCamera->AddCollider();  // a second collide object replaces the first
  ASSERT_NE(m_pManager->GetCamera(), nullptr);
  EXPECT_EQ(CollideObject::AllObjects().size(), 1u);

  KillSingleton<CCamera>();
  EXPECT_EQ(m_pManager->GetCamera(), nullptr);
  m_pManager->ResolveCamera();  // no camera: nothing happens
  m_pCamera = CSingleton<CCamera>::Instance();
}
