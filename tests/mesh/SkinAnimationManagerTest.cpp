// The skin animation manager on real files: sharing of mesh sets by lower-cased name and
// of tracks by exact name, animation name errors, the script mesh file's assignments, the
// unshared gate bar, missing files, and the ring of buffers around a device reset.
#include <gtest/gtest.h>

#include "core/GameException.h"
#include "mesh/SkeletonMeshSubObject.h"
#include "mesh/SkinMesh.h"
#include "mesh/SkinMeshObject.h"
#include "mesh/SkinTrack.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "tests/mesh/SkinTestEnv.h"

using namespace skin_fixture;
using NSkinAnimation::CSkinAnimationManager;
using NSkinAnimation::CSkinMesh;
using NSkinAnimation::CSkinTrack;

namespace {

// Two skeleton parts and a matrix part: three pairs after pair 0.
ST_SKM_FILE ThreeParts() {
  // The mesh numbers skeleton parts first and matrix parts after them, so pairs 1 and 2 belong to
  // the skeletons and pair 3 to the matrix quad.
  ST_SKM_FILE file;
  file.skeletons.push_back(QuadSkeleton({{-2, 2, 10, 1}}));
  file.skeletons.push_back(QuadSkeleton({{2, 2, 10, 1}}));
  file.matrices.push_back(QuadMatrix({0, 0, 0, 1}));
  return file;
}

class SkinAnimationManagerTest : public SkinDrawTest {
 protected:
  void AddFiles(CRenderTestEnv& env) override {
    // The digit before .skm is the level, so a two-level body needs body0 and body1. knight.lskm
    // leaves its first string empty and takes its level from knight0.skm; renamed.lskm gives
    // 'body' there, and no renamed0.skm exists. notable.lskm runs as a script but sets no LSKM
    // table.
    env.Add("body0.skm", Skm(ThreeParts()))
        .Add("body1.skm", Skm(OneSkeleton({{0, 0, 10, 1}})))
        .Add("castle01gatebar0.skm", Skm(OneSkeleton({{0, 0, 10, 1}})))
        .Add("walk.ska", Ska({Track(1, 4)}))
        .Add("knight.lskm", "LSKM = { '', '', { 'skin', { 0 } }, '', { 'skin2', { 2, 99, -1 } } }")
        .Add("renamed.lskm", "LSKM = { 'body', '', { 'skin', { 3 } } }")
        .Add("knight0.skm", Skm(ThreeParts()))
        .Add("notable.lskm", "Something = 1");
  }

  // What one load gives back: a mesh per level, finest first, the track and the pairs. The mesh
  // and track pointers are the manager's own objects, so tests compare them by address and must
  // not delete them.
  struct ST_LOADED {
    std::vector<CSkinMesh*> meshes;
    CSkinTrack* track = nullptr;
    std::vector<ST_TEXTURE_EFFECT> pairs;
  };
  // An animation name has three fields split by semicolons: mesh file, number of levels, track
  // file.
  ST_LOADED Load(const std::string& animationName) {
    ST_LOADED loaded;
    CSkinAnimationManager::Instance()->Load(animationName, loaded.meshes, loaded.track, loaded.pairs);
    return loaded;
  }
  static std::string EffectName(const ST_TEXTURE_EFFECT& pair) {
    return pair.m_pEffect != nullptr ? pair.m_pEffect->GetName() : std::string();
  }
};

// Only CGameException becomes text; another exception type escapes and fails the test. A call that
// does not throw gives "no error", which contains none of the searched texts, so a missing refusal
// fails too.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const CGameException& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST_F(SkinAnimationManagerTest, MeshSetsAreSharedByLowerCasedNameAndTracksByExactName) {
  const ST_LOADED a = Load("body.skm;2;walk.ska");
  const ST_LOADED b = Load("BODY.SKM;2;walk.ska");
  // WALK.ska is a different key from walk.ska, so a second track is read while the mesh set is
  // still shared: one set and two tracks in all.
  const ST_LOADED c = Load("Body.skm;2;WALK.ska");
  ASSERT_EQ(a.meshes.size(), 2u);
  EXPECT_EQ(a.meshes, b.meshes);
  EXPECT_EQ(a.meshes, c.meshes);
  EXPECT_EQ(a.track, b.track);
  EXPECT_NE(a.track, c.track);
  EXPECT_EQ(CSkinAnimationManager::Instance()->GetMeshSetCount(), 1u);
  EXPECT_EQ(CSkinAnimationManager::Instance()->GetTrackCount(), 2u);
  // Pairs are sized by the last level: one sub-object, so pair 0 and pair 1.
  EXPECT_EQ(a.pairs.size(), 2u);
  // Level 0 keeps its three parts although the pairs were sized for level 1's single part.
  EXPECT_EQ(a.meshes[0]->GetSubObjectCount(), 3u);
  EXPECT_EQ(a.meshes[0]->GetSkeletonCount(), 2u);
}

TEST_F(SkinAnimationManagerTest, BadAnimationNamesAndMissingFilesAreRefused) {
  EXPECT_NE(ErrorText([&] { Load("body.skm;1"); }).find("Неправильное имя анимации!!!"), std::string::npos);
  // The level count must be a number of at least 1. The refusal quotes the whole animation name,
  // which is what the search looks for.
  for (const char* levels : {"0", "-2", "x"}) {
    const std::string name = std::string("body.skm;") + levels + ";walk.ska";
    EXPECT_NE(ErrorText([&] { Load(name); }).find(name), std::string::npos) << levels;
  }
  std::string text;
  // The exception is caught inside the recorded call, so the recorder ends normally. Levels 0 and
  // 1 exist; level 2 is the first one not found.
  const std::vector<std::string> missing =
      RecordMissingFiles([&] { text = ErrorText([&] { Load("body.skm;3;walk.ska"); }); });
  EXPECT_NE(text.find("Не найден файл body2.skm"), std::string::npos) << text;
  EXPECT_EQ(missing, std::vector<std::string>{"body2.skm"});
  EXPECT_NE(ErrorText([&] { Load("notable.lskm;1;walk.ska"); }).find(".LSKM - не Lua-таблица."), std::string::npos);
  // No refused load leaves a set behind, not even the one that failed on its third level.
  EXPECT_EQ(CSkinAnimationManager::Instance()->GetMeshSetCount(), 0u);
}

TEST_F(SkinAnimationManagerTest, ScriptMeshFilesAssignEffectsToNumberedParts) {
  // The assignments run in order: { 0 } puts skin on pairs 1, 2 and 3, then { 2, 99, -1 } replaces
  // pair 2 with skin2. The reverse order would leave skin on all three.
  const ST_LOADED knight = Load("knight.lskm;1;walk.ska");
  ASSERT_EQ(knight.pairs.size(), 4u);
  EXPECT_EQ(EffectName(knight.pairs[0]), "");  // 0 sets every pair but pair 0
  EXPECT_EQ(EffectName(knight.pairs[1]), "skin");
  EXPECT_EQ(EffectName(knight.pairs[2]), "skin2");  // then 2 again; 99 and -1 name nothing
  EXPECT_EQ(EffectName(knight.pairs[3]), "skin");
  const ST_LOADED renamed = Load("renamed.lskm;1;walk.ska");  // levels read from body0.skm
  EXPECT_EQ(renamed.meshes[0]->GetSubObjectCount(), 3u);
  EXPECT_EQ(EffectName(renamed.pairs[3]), "skin");
  EXPECT_EQ(EffectName(renamed.pairs[1]), "");

  // An object's copy of the pairs gives one of them a private effect.
  SkinMeshObject object("knight.lskm;1;walk.ska", "skin");
  CEffect* shared = object.GetPairs()[1].m_pEffect;
  CEffect* own = object.MakeEffectChangeable("skin");
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(object.GetPairs()[1].m_pEffect, own);
  EXPECT_EQ(object.GetPairs()[3].m_pEffect, shared);
  // An unknown name gives null and creates nothing, so the count below is still 1.
  EXPECT_EQ(object.MakeEffectChangeable("absent"), nullptr);
  EXPECT_EQ(EffectManager::Instance()->GetChangableCount(), 1u);
}

TEST_F(SkinAnimationManagerTest, TheGateBarIsLoadedAfreshAndEveryEarlierSetIsKeptUntilTheEnd) {
  // The three spellings lower to one name, which for another mesh would mean one shared set. Here
  // each load replaces the current set and retires the one before: three loads leave 1 current and
  // 2 retired.
  const ST_LOADED first = Load("Castle01GateBar.skm;1;walk.ska");
  const ST_LOADED second = Load("castle01gatebar.SKM;1;walk.ska");
  const ST_LOADED third = Load("CASTLE01GATEBAR.skm;1;walk.ska");
  EXPECT_NE(first.meshes, second.meshes);
  EXPECT_NE(second.meshes, third.meshes);
  EXPECT_EQ(CSkinAnimationManager::Instance()->GetMeshSetCount(), 1u);
  EXPECT_EQ(CSkinAnimationManager::Instance()->GetRetiredSetCount(), 2u);
  // The earlier sets still draw.
  CEffect* effect = EffectManager::Instance()->GetShared("skin");
  BeginFrame();
  UINT passes = 0;
  effect->Begin(&passes, 0);
  effect->BeginPass(0);
  // This set was retired two loads ago, and the caller still holds its raw mesh pointers, so they
  // must stay usable.
  first.meshes[0]->DrawInPass(first.track->GetTracks(), 0, first.pairs);
  effect->EndPass();
  effect->End();
  effect->Release();
  const ST_PIXELS shot = EndFrame("skin_gate_bar");
  EXPECT_TRUE(DrawnAt(shot, 0, 0, 10));
}

TEST_F(SkinAnimationManagerTest, ADeviceLossEmptiesTheRingsAndTheResetRebuildsThem) {
  // body0.skm has two skeleton parts, each with its own registry entry and a ring of 2 buffers, so
  // the two counts below are both 2 for different reasons. The matrix part is not registered.
  SkinMeshObject object("body.skm;1;walk.ska", "skin");
  auto* skeleton = dynamic_cast<NSkinAnimation::CSkeletonMeshSubObject*>(object.GetLevelMeshes()[0]->GetSubObject(0));
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(skeleton->GetRingCount(), 2u);
  NSkinAnimation::CSkeletonMO3DManager* registry = NSkinAnimation::CSkeletonMO3DManager::Instance();
  EXPECT_EQ(registry->GetCount(), 2u);
  // The loss and reset as the engine drives them: the reset fails while a default-pool
  // buffer is left.
  PlatformSimulateDeviceLoss(g_pD3DDevice);
  g_pD3DDevice->TestCooperativeLevel();
  registry->OnLostDevice();
  EffectManager::Instance()->OnLostDevice();
  CSingleton<CManager<CTextureNode>>::Instance()->OnLostDevice();
  EXPECT_EQ(skeleton->GetRingCount(), 0u);
  // Updating the object works with empty rings, but drawing needs a buffer from the ring and
  // throws when there is none.
  object.UpdateNow();
  EXPECT_NE(ErrorText([&] { object.DrawPasses(0); }).find("Trying to operate on empty ObjectPool"), std::string::npos);
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK) << "default-pool buffers were left";
  CSingleton<CManager<CTextureNode>>::Instance()->OnResetDevice();
  EffectManager::Instance()->OnResetDevice();
  registry->OnResetDevice();
  EXPECT_EQ(skeleton->GetRingCount(), 2u);
  BeginFrame();
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kSkinClear, 1.0f, 0);
  object.DrawWithEffect(0);
  object.DrawWithEffect(0);  // the second draw fills the ring's other buffer
  const ST_PIXELS shot = EndFrame("skin_after_reset");
  EXPECT_TRUE(DrawnAt(shot, -2, 2, 10));
  EXPECT_TRUE(DrawnAt(shot, 2, 2, 10));
}
