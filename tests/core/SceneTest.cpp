#include "core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GlobalTimer.h"

namespace {

std::vector<std::string> g_Journal;

class Item : public CUpdateObject {
 public:
  explicit Item(const std::string& name) : CUpdateObject(name) {}
  ~Item() noexcept(false) override = default;
  void Update(float) override { g_Journal.push_back("update " + m_sName); }
  void Render() override { g_Journal.push_back("render " + m_sName); }
};

class TestScene : public CScene {
 public:
  explicit TestScene(std::string name, CScene* parent = nullptr, bool overlay = true)
      : CScene(parent), m_bOverlay(overlay) {
    m_sName = std::move(name);
  }
  ~TestScene() noexcept(false) override { DeleteOwnedObjects(); }
  void OnFixedTick() override {
    ++ticks;
    g_Journal.push_back("tick " + m_sName);
  }
  void OnFrame() override { g_Journal.push_back("frame " + m_sName); }
  void Update(float elapsed) override {
    g_Journal.push_back("begin " + m_sName);
    CScene::Update(elapsed);
  }
  void Render() override {
    g_Journal.push_back("draw " + m_sName);
    CScene::Render();
  }
  bool IsOverlay() override { return m_bOverlay; }

  int ticks = 0;
  bool m_bOverlay;
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Journal.clear();
    CSingleton<CGlobalTimer>::Instance()->Start();
  }
  void TearDown() override { KillSingleton<CGlobalTimer>(); }
};

}  // namespace

TEST_F(SceneTest, SecondCollectorUpdatesFirstAndDrawsLast) {
  TestScene scene("s");
  scene.AddObject(new Item("first"));
  scene.m_SecondCollector.AddObject(new Item("second"));
  scene.Update(1.0f);
  scene.Render();
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"begin s", "frame s", "update second", "update first", "draw s",
                                                 "render first", "render second"}));
}

TEST_F(SceneTest, StoppedTimerFreezesObjectsButNotTheScene) {
  TestScene scene("s");
  scene.AddObject(new Item("obj"));
  CSingleton<CGlobalTimer>::Instance()->Stop();
  scene.Update(40.0f);
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"begin s", "tick s", "frame s"}));
}

TEST_F(SceneTest, FixedTicksKeepTheRemainder) {
  TestScene scene("s");
  scene.Update(70.0f);
  EXPECT_EQ(scene.ticks, 2);
  EXPECT_NEAR(scene.m_fTickAccum, 70.0f - 2 * FIXED_STEP_MS, 1e-4f);
  scene.Update(30.0f);  // 3.33 + 30 reaches a third tick
  EXPECT_EQ(scene.ticks, 3);
}

TEST_F(SceneTest, OverlaySubSceneRunsFirstAndDrawsLast) {
  TestScene scene("parent");
  scene.AddObject(new Item("obj"));
  scene.SetSubScene(new TestScene("sub", &scene));
  scene.Update(1.0f);
  scene.Render();
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"begin parent", "begin sub", "frame sub", "frame parent",
                                                 "update obj", "draw parent", "render obj", "draw sub"}));
}

TEST_F(SceneTest, ModalSubSceneFreezesAndHidesItsParent) {
  TestScene scene("parent");
  scene.AddObject(new Item("obj"));
  scene.SetSubScene(new TestScene("modal", &scene, false));
  scene.Update(40.0f);
  scene.Render();
  EXPECT_EQ(scene.ticks, 0);
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"begin parent", "begin modal", "tick modal", "frame modal",
                                                 "draw parent", "render obj"}));
}

TEST_F(SceneTest, ReleasingTheLastReferenceDeletesTheSubScene) {
  TestScene scene("parent");
  auto* shared = new TestScene("shared");
  {
    CRefPtr<CScene> elsewhere(shared);
    scene.SetSubScene(shared);
    scene.ReleaseSubScene();
    EXPECT_EQ(scene.GetSubScene(), nullptr);
    EXPECT_EQ(shared->m_nRefCount, 1);  // still held elsewhere
  }
  // The last holder went: the sub-scene was deleted (ASan would report a leak otherwise).
  scene.SetSubScene(new TestScene("own"));
  scene.ReleaseSubScene();
}

TEST_F(SceneTest, DeletingACountedSceneThrows) {
  auto* scene = new TestScene("counted");
  scene->m_nRefCount = 1;
  EXPECT_THROW(delete scene, CGameException);
}
