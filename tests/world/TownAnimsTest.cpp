// Town animations made from a house's Skms entry over small generated models: the clips
// taken from Unit (one clip or a list), named script errors, a figure without clips, the
// draw distance, game and editor mode, collision and placement by the house's matrix.
#include "world/TownAnims.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>

#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/MO3DManager.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/StackAnim.h"
#include "render/Camera.h"
#include "render/DrawableBBox.h"
#include "render/Frustum.h"
#include "render/EditorMode.h"
#include "script/LuaArrayRecords.h"
#include "platform/D3DX9MatrixStack.h"
#include "tests/mesh/TrackMesh.h"
#include "tests/mesh/FigureShadowProbe.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/FakeEditorHost.h"
#include "world/SAOClips.h"
#include "tests/world/ModelBytes.h"

namespace {

// The smith's entry: the hammer clips are a list of two, the rest one clip each.
constexpr const char* kTownAnimsScript = R"(
Unit = {
  Smith = { Animation = {
    Hammer = { {'smith', 0, 3, 2}, {'smith', 2, 3, 1} },
    Rest = {'smith', 0, 1, 1},
  } },
  Dog = { Animation = { Sit = {'dog', 0, 1, 1} } },
}
Entry = { Effect = 'figure', Pos = {10, nil, -4}, Rot = 30,
          Anim = { {'Smith', 'Hammer', 1}, {'Smith', 'Rest', 1}, {'Dog', 'Sit', 1} } }
)";

// An animated quad of four frames over x0..x1, y0..y1 whose model box is that quad.
std::string TownAnimsModel(float x0, float y0, float x1, float y1) {
  nGdlTest::ST_GDL_MODEL_DESC model;
  model.m_Nodes = {nGdlTest::AnimatedQuad("body", x0, y0, x1, y1, 0, {0, 0.1f},
                                          std::vector<nGdlTest::ST_GDL_FRAME_DESC>(4))};
  const float min[3] = {x0, y0, 0}, max[3] = {x1, y1, 0};
  nModelWrite::SetBoxFromBounds(model, min, max);
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  return std::string(bytes.begin(), bytes.end());
}

class TownAnimsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pEnv = std::make_unique<CRenderTestEnv>(16, 16);
    if (!s_pEnv->Ready()) return;
    // The demo's town figures, their colour swatches and effect beside the small models.
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    for (const auto& file : std::filesystem::directory_iterator(generated)) {
      const std::string name = file.path().filename().string();
      if (name.rfind("town", 0) != 0 && name.rfind("mdl", 0) != 0) continue;
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      s_pEnv->Add(lower, ReadWholeFile(file.path()));
    }
    // The editor mode's selection box draws its edges with the line effect.
    s_pEnv->Add("creature.fx", ContentFile("Creature.fx"))
        .Add("3dlinecolor.fx", ContentFile("3DLineColor.fx"))
        .Add("figure.fx", TEXTURE_ONLY_EFFECT)
        .Add("unitsshadow.fx", ContentFile("unitsShadow.fx"))
        .Add("unittoshadow.fx", ContentFile("unitToShadow.fx"))
        .Add("3dlinecolor.fx", ContentFile("3DLineColor.fx"))  // the editor box's edges
        .Add("smith.gdl", TownAnimsModel(-1, 0, 1, 3))
        .Add("dog.gdl", TownAnimsModel(-2, 0, 2, 1));
    s_pEnv->Mount();
  }
  static void TearDownTestSuite() { s_pEnv.reset(); }

  void SetUp() override {
    REQUIRE_DEVICE(*s_pEnv);
    m_Lua.Run(kTownAnimsScript);
    // A view box 20000 units wide round the origin, looking down the y axis: all in view.
    D3DXMATRIX look, box;
    D3DXMatrixRotationX(&look, 1.5707964f);
    D3DXMatrixOrthoLH(&box, 20000.0f, 20000.0f, -10000.0f, 10000.0f);
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->SetViewMatrix(look);  // kept when the drawing sets the camera up again
    camera->SetProjectionMatrix(box);
    D3DXMatrixMultiply(&box, &look, &box);
    camera->m_pFrustum = CSingleton<CFrustum>::Instance();
    camera->m_pFrustum->Build(box);
  }
  void TearDown() override {
    SetWorldEditorEnabled(false);
    KillSingleton<CMO3DManager>();
  }

  std::unique_ptr<TownAnims> Make() { return std::make_unique<TownAnims>(nScript::Table("Entry"), nullptr); }

  static inline std::unique_ptr<CRenderTestEnv> s_pEnv;
  CScriptEnv m_Lua;
  // Figures made in editor mode add their selection box to the editor.
  CFakeEditorHost m_Editor;
};

// With unit shadows on, a town figure in view casts its shadow on the ground.
TEST_F(TownAnimsTest, AFigureInViewCastsItsShadow) {
  std::unique_ptr<TownAnims> smith = Make();
  smith->m_vRotation.y = 0.0f;
  smith->m_bRotationDirty = true;
  smith->UpdateNow();
  CFigureShadowProbe probe(*s_pEnv, 16, smith->m_vPosition);
  smith->Update(0.0f);
  EXPECT_GT(probe.Darkening([&smith] { smith->RenderShadow(); }, 2.0f, 2.0f), 30);
}

TEST_F(TownAnimsTest, TakesSingleClipsAndListsFromUnitAndPlacesByTheEntry) {
  std::unique_ptr<TownAnims> smith = Make();
  EXPECT_EQ(smith->m_sName, "TownsAnim");
  ASSERT_EQ(smith->GetClips()->GetEntries().size(), 4u);
  EXPECT_EQ(smith->GetClips()->GetTotalWeight(), 5);
  EXPECT_EQ(smith->GetClips()->GetEntries()[3].m_pAnimation->GetMesh()->m_sName, "dog");
  ASSERT_NE(smith->GetCurrent(), nullptr);
  EXPECT_EQ(smith->m_vPosition, D3DXVECTOR3(10, 0, -4));  // no y: on the house's level
  EXPECT_FLOAT_EQ(smith->m_vRotation.y, 30.0f);
  EXPECT_EQ(smith->m_vScale, D3DXVECTOR3(2, 2, 2));

  // Game mode: a shadow on the ground, and the entry let go.
  ASSERT_NE(smith->GetUnitShadow(), nullptr);
  EXPECT_FALSE(ScriptableRenderObject3D::IsBound(smith->m_EditorTable));
  EXPECT_FALSE(ScriptableRenderObject3D::IsBound(smith->m_PositionTable));

  // The editor box over the first clip's model (2 x 3 x 0), scaled by 2.
  smith->UpdateNow();
  ASSERT_NE(smith->GetEditorBox(), nullptr);
  EXPECT_EQ(smith->GetEditorBox()->GetKind(), DrawableBBox::EOT_SKM);
  EXPECT_NEAR(smith->GetHeight(), 6.0f, 1e-3f);
  EXPECT_NEAR(smith->GetRadius(), 0.5f * std::sqrt(4.0f * 4.0f + 6.0f * 6.0f), 1e-3f);

  // The clips play on: a step runs without a hitch and the progress stays in range.
  for (int i = 0; i < 10; ++i) smith->FixedUpdate();
  EXPECT_GE(smith->GetAnimProgress(), 0.0f);
  EXPECT_LE(smith->GetAnimProgress(), 1.0f);
}

TEST_F(TownAnimsTest, AMissingNameIsAScriptErrorNamingIt) {
  struct Case {
    const char* script;
    const char* named;
  };
  const Case cases[] = {
      {"Entry.Anim = nil", "Anim"},
      {"Entry.Pos = nil", "Pos"},
      {"Unit = nil", "Unit"},
      {"Entry.Anim[2] = {'Miller', 'Rest'}", "Unit.Miller"},
      {"Unit.Dog.Animation = nil", "Unit.Dog.Animation"},
      {"Entry.Anim[1][2] = 'Sleep'", "Unit.Smith.Animation.Sleep"},
  };
  for (const Case& c : cases) {
    m_Lua.Run(kTownAnimsScript);
    m_Lua.Run(c.script);
    try {
      Make();
      ADD_FAILURE() << c.script << " was accepted";
    } catch (const CGameException& e) {
      EXPECT_NE(std::string(e).find(std::string("no table ") + c.named), std::string::npos)
          << c.script << ": " << std::string(e);
    }
  }
}

TEST_F(TownAnimsTest, AFigureWithoutClipsDrawsNothing) {
  m_Lua.Run("Entry.Anim = {}");
  std::unique_ptr<TownAnims> empty = Make();
  EXPECT_EQ(empty->GetCurrent(), nullptr);
  empty->FixedUpdate();
  empty->Update(10.0f);
  empty->Render();
  empty->RenderReflection();
  empty->RenderShadow();
  int lod = 0;
  EXPECT_FALSE(empty->IsDrawable(INT_MAX, lod));
  EXPECT_FLOAT_EQ(empty->GetAnimProgress(), 0.0f);
}

TEST_F(TownAnimsTest, DrawsAndReflectsOnlyWithin500UnitsOfTheCamera) {
  std::unique_ptr<TownAnims> smith = Make();
  smith->UpdateNow();
  struct Case {
    float eyeX;
    bool drawn;
  };
  const Case cases[] = {{10.0f, true}, {10.0f + 499.0f, true}, {10.0f + 500.0f, false}, {10.0f - 800.0f, false}};
  for (const Case& c : cases) {
    CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(c.eyeX, 0.0f, -4.0f);
    int lod = 0;
    EXPECT_EQ(smith->IsDrawable(INT_MAX, lod), c.drawn) << c.eyeX;
  }
}

// Drawing over a model-less clip that records the frames it was drawn at: the clip is drawn
// once per pass within the distance, not at all beyond it, and the hierarchy drawing of
// editor mode leaves the matrix stack as it found it.
TEST_F(TownAnimsTest, EachPassDrawsTheClipOnlyNearTheCamera) {
  // Editor mode: no unit shadow (whose drawing sets up the camera of its own).
  SetWorldEditorEnabled(true);
  m_Lua.Run("Entry.Anim = {} utils = { FindObjectAndClear = function() end }");
  std::unique_ptr<TownAnims> figure = Make();
  ST_ANIM_RANGE range;
  range.m_sName = "walk";
  range.m_nLast = 3;
  auto* mesh = new CTrackMesh(CTrackMesh::Walk(4));
  figure->GetClips()->AddAnimation(new CSimpleAnimation(range, mesh, true), 1);
  figure->GetClips()->Next(false);
  figure->UpdateNow();
  ASSERT_EQ(D3DXCreateMatrixStack(0, &CRenderObject3D::s_pMatrixStack), D3D_OK);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  struct Case {
    float eyeX;
    std::size_t draws;  // Render, reflection, hierarchy
  };
  const Case cases[] = {{10.0f, 3u}, {400.0f, 3u}, {600.0f, 0u}};
  for (const Case& c : cases) {
    CSingleton<CCamera>::Instance()->m_vPosition = D3DXVECTOR3(c.eyeX, 0.0f, -4.0f);
    mesh->m_DrawnFrames.clear();
    figure->Render();
    figure->RenderReflection();
    figure->RenderHierarchy(false, 0);
    EXPECT_EQ(mesh->m_DrawnFrames.size(), c.draws) << c.eyeX;
    EXPECT_EQ(*CRenderObject3D::s_pMatrixStack->GetTop(), identity);
  }
  CRenderObject3D::s_pMatrixStack->Release();
  CRenderObject3D::s_pMatrixStack = nullptr;
}

TEST_F(TownAnimsTest, EditorModeKeepsTheEntryAndWritesMovesBack) {
  SetWorldEditorEnabled(true);
  std::unique_ptr<TownAnims> smith = Make();
  EXPECT_EQ(smith->GetUnitShadow(), nullptr);
  ASSERT_TRUE(ScriptableRenderObject3D::IsBound(smith->m_PositionTable));
  smith->SetPosition(D3DXVECTOR3(3, 1, 2));
  smith->UpdateNow();
  EXPECT_EQ(m_Lua.Eval("Entry.Pos[1] .. ',' .. Entry.Pos[2] .. ',' .. Entry.Pos[3]"), "3,1,2");
  // LoadAnims reads a changed Anim again.
  m_Lua.Run("Entry.Anim = { {'Dog', 'Sit', 1} }");
  smith->LoadAnims();
  ASSERT_EQ(smith->GetClips()->GetEntries().size(), 1u);
  EXPECT_EQ(smith->GetCurrent(), smith->GetClips()->GetEntries()[0].m_pAnimation.Get());
  m_Lua.Run("utils = { FindObjectAndClear = function() end }");
}

TEST_F(TownAnimsTest, CollisionNeedsARunningManagerAndGoesWithTheFigure) {
  const int before = NCollisionDetection::CollideObject::LiveCount();
  {
    std::unique_ptr<TownAnims> smith = Make();
    smith->EnableCollision();
    EXPECT_EQ(smith->GetCollideObject(), nullptr);
  }
  NCollisionDetection::CollisionManager* manager = NCollisionDetection::CollisionManager::Instance();
  manager->Init(1000.0f, -1000.0f, 2000.0f, 2000.0f, 200, 200, 0);
  {
    std::unique_ptr<TownAnims> smith = Make();
    smith->EnableCollision();
    smith->EnableCollision();  // one is enough
    ASSERT_NE(smith->GetCollideObject(), nullptr);
    EXPECT_EQ(NCollisionDetection::CollideObject::LiveCount(), before + 1);
  }
  EXPECT_EQ(NCollisionDetection::CollideObject::LiveCount(), before);
  KillSingleton<NCollisionDetection::CollisionManager>();
}

TEST_F(TownAnimsTest, PlacedByAHouseMatrixItTakesTheWorldPositionAndFacing) {
  struct Case {
    float houseYaw;  // degrees
    float expectedYaw;
    D3DXVECTOR3 expectedPosition;
  };
  // The figure stands at (10, 0, -4) turned 30 degrees; the house at (100, 5, 200).
  const Case cases[] = {
      {0.0f, 30.0f, D3DXVECTOR3(110, 5, 196)},
      {90.0f, 120.0f, D3DXVECTOR3(96, 5, 190)},
      {-90.0f, 300.0f, D3DXVECTOR3(104, 5, 210)},
      {180.0f, 210.0f, D3DXVECTOR3(90, 5, 204)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TownAnims> smith = Make();
    smith->UpdateNow();
    D3DXMATRIX turn, move, house;
    D3DXMatrixRotationY(&turn, c.houseYaw * D3DX_PI / 180.0f);
    D3DXMatrixTranslation(&move, 100.0f, 5.0f, 200.0f);
    house = turn * move;
    smith->PlaceByMatrix(house);
    EXPECT_NEAR(smith->m_vRotation.y, c.expectedYaw, 1e-2f) << c.houseYaw;
    EXPECT_NEAR(smith->m_vPosition.x, c.expectedPosition.x, 1e-3f) << c.houseYaw;
    EXPECT_NEAR(smith->m_vPosition.y, c.expectedPosition.y, 1e-3f) << c.houseYaw;
    EXPECT_NEAR(smith->m_vPosition.z, c.expectedPosition.z, 1e-3f) << c.houseYaw;
  }
}

}  // namespace

namespace {

// The demo's figures on their generated models: the smith's clips (a list and a single
// clip) play through, and the town gate opens once: transition, then the open clips.
TEST_F(TownAnimsTest, TheDemoSmithAndGatePlayTheirGeneratedClips) {
  const auto files = std::make_unique<fs::FileSystemArchive>();  // the skinned models' reader
  m_Lua.Run("Unit = nil SAO = nil");
  m_Lua.Run(ContentFile("TownFigures.lua").c_str());
  m_Lua.Run(ContentFile("SAO.lua").c_str());
  m_Lua.Run("Entry = { Effect = 'Creature', Pos = {0, 0, 0}, Anim = { {'Smith', 'Hammer', 1}, {'Smith', 'Rest', 1} } }");
  std::unique_ptr<TownAnims> smith = Make();
  ASSERT_EQ(smith->GetClips()->GetEntries().size(), 2u);
  EXPECT_EQ(smith->GetClips()->GetEntries()[0].m_pAnimation->GetLastFrame(), 30);
  EXPECT_EQ(smith->GetClips()->GetEntries()[1].m_pAnimation->GetFirstFrame(), 31);
  smith->UpdateNow();
  EXPECT_GT(smith->GetHeight(), 3.0f);  // about 1.8 units, scaled by 2
  for (int step = 0; step < 100; ++step) smith->FixedUpdate();
  ASSERT_NE(smith->GetCurrent(), nullptr);
  EXPECT_GT(smith->GetAnimDuration(), 0.0f);

  CSimpleAnimation* slot = nullptr;
  SAOClips gate("saoTownGate", "Creature", &slot);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetLastFrame(), 30);
  gate.Inactive();
  EXPECT_EQ(slot->GetFirstFrame(), 31);
  int steps = 0;
  while (gate.GetTalkMode() == SAOClips::TM_TRANSITION && steps < 200) {
    gate.Step();
    ++steps;
  }
  EXPECT_EQ(steps, 30);  // frames 32 .. 61
  EXPECT_EQ(gate.GetInactiveCount(), 1);
  EXPECT_EQ(slot->GetFirstFrame(), 62);
  EXPECT_FALSE(gate.Actived());
}

}  // namespace
