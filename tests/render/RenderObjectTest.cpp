// The render object base: owned and borrowed effects and textures, visibility, the saved
// collector link, and the effect's update before the fixed steps.
#include "render/RenderObject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "core/UsualCollector.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

class CPlainObject : public CRenderObject {
 public:
  using CRenderObject::CRenderObject;
  void Render() override {}
  void FixedUpdate() override { ++m_nSteps; }
  int m_nSteps = 0;
};

class RenderObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    m_Env.Add("fx.fx", "float fValue = 1; technique T { pass P {} }")
        .Add("anim.fx", "texture tAnim; string sAnim = \"a_2_1_f.tga\"; technique T { pass P {} }")
        .Add("f000.tga", MakeSolidTga(2, 2, 0xFF111111u))
        .Add("f001.tga", MakeSolidTga(2, 2, 0xFF222222u))
        .Add("pic.tga", MakeSolidTga(2, 2, 0xFF333333u));
    m_Env.Mount();
    m_pManager = EffectManager::Instance();
  }

  CRenderTestEnv m_Env{32, 32};
  EffectManager* m_pManager = nullptr;
};

}  // namespace

TEST_F(RenderObjectTest, OwnedEffectsAreGivenBackBorrowedOnesForgotten) {
  auto object = std::make_unique<CPlainObject>();
  object->LoadEffect("fx", false);
  auto* shared = static_cast<EffectManager::_NonChangableEffect*>(object->GetEffect());
  EXPECT_EQ(shared->GetRefCount(), 1);

  // Setting the effect the object owns keeps it (and owned): builders that take an effect
  // are handed the object's own.
  object->SetEffect(object->GetEffect());
  EXPECT_EQ(object->GetEffect(), shared);
  EXPECT_EQ(shared->GetRefCount(), 1);
  EXPECT_TRUE(object->m_bEffectOwned);

  // A borrowed effect replaces the loaded one, which goes back to the manager.
  CEffect* borrowed = m_pManager->CreateChangable("fx");
  object->SetEffect(borrowed);
  EXPECT_EQ(m_pManager->GetSharedCount(), 0u);
  EXPECT_EQ(object->GetEffect(), borrowed);
  // A second borrowed effect: the first is only forgotten.
  CEffect* other = m_pManager->CreateChangable("fx");
  object->SetEffect(other);
  EXPECT_EQ(m_pManager->GetChangableCount(), 2u);

  // ReleaseEffect leaves a borrowed effect set and clears an owned one.
  object->ReleaseEffect();
  EXPECT_EQ(object->GetEffect(), other);
  object->LoadEffect("fx", true);
  EXPECT_EQ(m_pManager->GetChangableCount(), 3u);
  EXPECT_TRUE(object->m_bEffectOwned);
  object->ReleaseEffect();
  EXPECT_EQ(object->GetEffect(), nullptr);
  EXPECT_EQ(m_pManager->GetChangableCount(), 2u);

  // The destructor gives back what the object owns.
  object->LoadEffect("fx", false);
  object.reset();
  EXPECT_EQ(m_pManager->GetSharedCount(), 0u);
  borrowed->Release();
  other->Release();
  EXPECT_EQ(m_pManager->GetChangableCount(), 0u);
}

TEST_F(RenderObjectTest, OwnedTexturesAreDeletedBorrowedOnesKept) {
  const int live = CTexture::GetLiveCount();
  CTexture borrowed("pic.tga", 0);
  auto object = std::make_unique<CPlainObject>();
  CTexture* owned = object->LoadTexture("pic.tga", 0);
  EXPECT_EQ(object->GetTexture(), owned);
  EXPECT_EQ(CTexture::GetLiveCount(), live + 2);
  object->SetTexture(&borrowed);  // deletes the owned one
  EXPECT_EQ(CTexture::GetLiveCount(), live + 1);
  object->ReleaseTexture();  // borrowed: stays set
  EXPECT_EQ(object->GetTexture(), &borrowed);
  object->LoadTexture("pic.tga", 0);
  object->ReleaseTexture();
  EXPECT_EQ(object->GetTexture(), nullptr);
  object->LoadTexture("pic.tga", 0);
  object.reset();
  EXPECT_EQ(CTexture::GetLiveCount(), live + 1);
}

TEST_F(RenderObjectTest, VisibilityAndTheSavedCollectorLink) {
  CUsualCollector collector;
  auto* object = new CPlainObject("thing", &collector);
  EXPECT_TRUE(object->IsVisible());
  EXPECT_FALSE(object->ToggleVisible());
  EXPECT_TRUE(object->IsHidden());
  EXPECT_TRUE(object->ToggleVisible());
  object->Hide();
  EXPECT_FALSE(object->IsDrawable());
  object->Show();
  EXPECT_TRUE(object->IsDrawable());

  const bool owned = object->IsOwned();
  const auto node = object->m_itNode;
  EXPECT_EQ(object->Detach(), object);
  EXPECT_EQ(object->m_pCollector, &collector);  // the link itself is unchanged
  CUsualCollector elsewhere;
  object->m_pCollector = &elsewhere;
  object->SetOwned(!owned);
  object->Reattach();
  EXPECT_EQ(object->m_pCollector, &collector);
  EXPECT_EQ(object->IsOwned(), owned);
  EXPECT_EQ(object->m_itNode, node);
  // The collector still deletes its object.
}

// A battle borrows the world's objects (Detach, then a link to its own list); one deleted
// during the loan leaves both lists, and a later loan of another object is unaffected.
TEST_F(RenderObjectTest, AnObjectDeletedWhileLentLeavesBothLists) {
  CUsualCollector home;
  CUsualCollector lender;
  auto* lent = new CPlainObject("lent", &home);
  auto* kept = new CPlainObject("kept", &home);
  for (CPlainObject* object : {lent, kept}) {
    ASSERT_EQ(object->Detach(), object);
    lender.AddObjectNotOwned(object);
  }
  delete lent;
  EXPECT_EQ(std::count(home.GetObjects().begin(), home.GetObjects().end(), lent), 0);
  EXPECT_EQ(std::count(lender.GetObjects().begin(), lender.GetObjects().end(), lent), 0);
  lender.ForgetAll();
  kept->Reattach();
  EXPECT_EQ(kept->m_pCollector, &home);
  ASSERT_EQ(home.GetObjects().size(), 1u);
  EXPECT_EQ(home.GetObjects().front(), kept);
  // Home again: deleting it leaves home only (the collector deletes it).
}

TEST_F(RenderObjectTest, UpdateRunsTheEffectBeforeTheFixedSteps) {
  CPlainObject object;
  object.LoadEffect("anim", true);
  CEffect* effect = object.GetEffect();
  CTexture* anim = effect->GetBinding(0).m_pTexture;
  TextureUpdator::Instance()->Update(34.0f);
  ASSERT_EQ(anim->GetCurrentFrame(), 1);
  IDirect3DBaseTexture9* bound = nullptr;
  effect->GetD3DXEffect()->GetTexture("tAnim", &bound);
  EXPECT_NE(bound, anim->GetD3DBaseTexture());
  if (bound != nullptr) bound->Release();

  object.Update(2 * FIXED_STEP_MS + 1.0f);
  EXPECT_EQ(object.m_nSteps, 2);
  effect->GetD3DXEffect()->GetTexture("tAnim", &bound);
  EXPECT_EQ(bound, anim->GetD3DBaseTexture());
  if (bound != nullptr) bound->Release();
}
