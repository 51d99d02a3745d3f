// Hide and Show walked over a collector: every render object in it, owned or borrowed, and
// nothing else.
#include "render/CollectorVisibility.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/UsualCollector.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/RenderObject.h"

namespace {

// Counts the calls, so that a subclass's own Hide and Show are seen to be the ones called.
class CCountingObject : public CRenderObject {
 public:
  using CRenderObject::CRenderObject;
  void Render() override {}
  void Hide() override {
    ++m_nHides;
    CRenderObject::Hide();
  }
  void Show() override {
    ++m_nShows;
    CRenderObject::Show();
  }
  int m_nHides = 0;
  int m_nShows = 0;
};

class CollectorVisibilityTest : public ::testing::Test {
 protected:
  void TearDown() override {
    m_pCollector.reset();  // deletes the owned objects
    KillSingleton<CCamera>();
    KillSingleton<CFrustum>();
  }
  // Held by pointer: the collector's destructor may throw, a fixture's may not.
  std::unique_ptr<CUsualCollector> m_pCollector = std::make_unique<CUsualCollector>();
  CUsualCollector& m_Collector = *m_pCollector;
};

}  // namespace

TEST_F(CollectorVisibilityTest, WalksEveryRenderObjectAndPassesOverTheRest) {
  auto* owned = new CCountingObject("owned", &m_Collector);
  CCountingObject borrowed("borrowed");
  m_Collector.AddObjectNotOwned(&borrowed);
  new CUpdateObject("plain", &m_Collector);  // owned by the collector
  auto* hiddenAlready = new CCountingObject("hidden", &m_Collector);
  hiddenAlready->Hide();
  ASSERT_EQ(m_Collector.GetCount(), 4u);

  CCollectorVisibility::HideAll(m_Collector);
  for (CCountingObject* object : {owned, &borrowed, hiddenAlready}) {
    SCOPED_TRACE(object->GetName());
    EXPECT_FALSE(object->IsVisible());
    EXPECT_EQ(object->m_nShows, 0);
  }
  EXPECT_EQ(owned->m_nHides, 1);
  EXPECT_EQ(borrowed.m_nHides, 1);
  EXPECT_EQ(hiddenAlready->m_nHides, 2);

  CCollectorVisibility::ShowAll(m_Collector);
  for (CCountingObject* object : {owned, &borrowed, hiddenAlready}) {
    SCOPED_TRACE(object->GetName());
    EXPECT_TRUE(object->IsVisible());
    EXPECT_EQ(object->m_nShows, 1);
  }
  EXPECT_EQ(m_Collector.GetCount(), 4u);  // the walks neither add nor take out
  EXPECT_EQ(m_Collector.GetObjects().front(), owned);
  EXPECT_EQ(m_Collector.GetObjects().back(), hiddenAlready);
}
