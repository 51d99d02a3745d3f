// The developer scenes drawn offscreen: the viewer's models by extension, its red box read
// back, its keys (levels, frames with the track motion and the wrap to the origin, the way
// out) and its "input.cfg"; the test shader scene's copies placed by CalcPos in order, its
// hostile "posmesh" values, its level keys, and its script references held per scene.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/FileSystemArchive.h"
#include "core/GameException.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/LGDLObject.h"
#include "mesh/MO3DManager.h"
#include "mesh/MeshObject3D.h"
#include "mesh/SkeletonMO3DManager.h"
#include "mesh/SkinAnimationManager.h"
#include "mesh/SkinMeshObject.h"
#include "render/Camera.h"
#include "render/RenderString.h"
#include "screens/GdlViewerScene.h"
#include "screens/TestShaderScene.h"
#include "screens/ViewerInfo.h"
#include "script/DatFile.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/gui/GUIFixture.h"
#include "tests/mesh/GdlFixture.h"
#include "tests/support/FakeGUIHost.h"
#include "tests/support/TempDir.h"

namespace {

using namespace nGdlTest;

// The model's track and the expected wraps and clamps are written with these two counts, but some
// expected texts and positions, such as "Frames = 1(10)" and x = 8, hold the numbers themselves
// and must be changed along with them.
constexpr int kFrames = 10;
constexpr int kLods = 3;

// The test model: a small quad of 10 frames in a box from (-1, 0, -1) to (1, 2, 1), three
// levels of detail (2, 2 and 1 triangles), and a root track one unit along x per frame.
std::string TrackModel() {
  // The model is written in memory, so the tests know its exact frames, levels, box and track
  // without depending on a content file.
  ST_GDL_MODEL_DESC model;
  ST_GDL_NODE_DESC node = AnimatedQuad("Quad", -0.2f, 0.0f, 0.2f, 0.5f, 0.0f, {0.0f}, std::vector<ST_GDL_FRAME_DESC>(kFrames));
  node.m_IndexBuffers = {QuadIndices(), QuadIndices(), QuadIndices()};
  // All three levels share the same quad indices. The group's count makes the last level smaller:
  // it draws 1 of the 2 triangles.
  node.m_Groups = {{Material(2)}, {Material(2)}, {Material(1)}};
  model.m_Nodes = {node};
  // The stored x grows by 0.5 a frame while the loaded model moves by 1: frame 3 stores 1.5, and
  // the playing animation test expects the model at x = 3.
  for (int i = 0; i < kFrames; ++i) model.m_Track.insert(model.m_Track.end(), {0.5f * static_cast<float>(i), 0.0f, 0.0f});
  model.m_bHasBox = true;
  // The corner's index is a bit pattern: bit 0 picks z, bit 1 picks x and bit 2 picks y. Corner 5
  // (binary 101) is (-1, 2, 1). The edge table of the box test relies on this numbering.
  for (int i = 0; i < 8; ++i) {
    model.m_BoxCorners[i][0] = (i & 2) != 0 ? 1.0f : -1.0f;
    model.m_BoxCorners[i][1] = (i & 4) != 0 ? 2.0f : 0.0f;
    model.m_BoxCorners[i][2] = (i & 1) != 0 ? 1.0f : -1.0f;
  }
  const std::vector<unsigned char> bytes = nModelWrite::WriteGdl(model);
  // Copying by iterators keeps the zero bytes of the binary model, which a conversion from a C
  // string would cut off.
  return std::string(bytes.begin(), bytes.end());
}


// SetUp only collects files and settings. A test then calls Mount to finish the archive and create
// the input instance, and only after that builds a scene; Keys needs Mount too, as m_pInput is
// null before it.
class ViewerSceneTest : public CCursorFixture {
 protected:
  void SetUp() override {
    CCursorFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the set-up would go on with a half-made environment.
    if (HasFatalFailure()) return;
    AddContentFiles({{"text.fx", "text.fx"},
                     {"default2dalpha.fx", "Quad2D.fx"},
                     {"standart3d.fx", "Standart3D.fx"},
                     {"creature.fx", "Creature.fx"},
                     {"tfactorcoloralpha.fx", "TFactorColorAlpha.fx"},
                     {"3dlinecolor.fx", "3DLineColor.fx"}});
    // The layered model names 'track' as its part, so "track.gdl" has to be in the archive for it
    // as well.
    m_Env.Add("track.gdl", TrackModel())
        .Add("layered.lgdl", "LGDL = { Track = '', '', { 'standart3d', { 'track' } } }\n")
        // The tests give the script's globals through PosmeshSetUp before each build.
        .Add("posmesh.lua", "PosmeshSetUp()\n");
    AddGeneratedFiles({"SphereIdent", "Skeleton", "heroWarrior", "mdl", "color", "fCenturyGothic"});
    // The viewer's "input.cfg" is looked for in the executable's directory. Pointing that at a
    // temporary directory lets each test write its own keys.
    CSingleton<CConfig>::Instance()->m_sExeDir = m_ConfigDir.Dir();
    WriteKeys("#CameraForward w\n#CameraBack s\n#CameraLeft a\n#CameraRight d\n#CameraUp q\n#CameraDown z\n"
              "#CameraToggle t\n");
  }

  void TearDown() override {
    // The scenes go first, while the managers, the script and the base fixture's environment still
    // exist. Only then are the managers removed, so that no model or file text is carried over
    // into the next test.
    m_pViewer.reset();
    m_pScene.reset();
    KillSingleton<CDatFile>();
    KillSingleton<CMO3DManager>();
    KillSingleton<NSkinAnimation::CSkinAnimationManager>();
    KillSingleton<NSkinAnimation::CSkeletonMO3DManager>();
    FrameMeshCalc::Destroy();
    CCursorFixture::TearDown();
  }

  // The archive with the test model as "torso" (or the demo content's torso), then the
  // cursors; the input and cursor instances.
  void Mount(bool demoTorso = false) {
    const std::filesystem::path generated = std::filesystem::path(CORVANEX_BINARY_DIR) / "generated-content";
    // Both choices use the same archive name, so the test scene's code path is the same for the
    // small test model and for the demo torso.
    m_Env.Add("torso.gdl", demoTorso ? ReadWholeFile(generated / "torso.gdl") : TrackModel());
    MountCursors(CursorsDat());
    new fs::FileSystemArchive;  // the scripts' file layer; the file layer's environment deletes it
    CSingleton<CCursor>::Instance()->m_bMouseDriven = false;
    m_pInput = CSingleton<CInput>::Instance();
  }

  // The stream is a temporary, so the file is flushed and closed at the end of its statement,
  // before a reader can open it. Truncation removes keys left by an earlier call.
  void WriteKeys(const std::string& text) const {
    std::ofstream(m_ConfigDir.Path() / "input.cfg", std::ios::binary | std::ios::trunc) << text;
    KillSingleton<CDatFile>();  // the reader keeps the texts it read
  }

  // One update's input: these key presses, these keys held.
  void Keys(std::initializer_list<int> presses, std::initializer_list<int> held = {}) {
    m_pInput->m_Keys.Clear();
    m_pInput->m_Buttons.Clear();
    for (std::uint8_t& state : m_pInput->m_KeyState) state = 0;
    for (int key : presses) m_pInput->m_Keys.Push({static_cast<std::uint8_t>(key), 1});
    for (int key : held) m_pInput->m_KeyState[key] = 0x80;
  }

  // The scene is stored before Build runs, so after an exception a partly built viewer remains in
  // m_pViewer. Tests that build again reset it first; otherwise the old viewer would still exist
  // while the new one is constructed.
  void BuildViewer(const std::string& path) {
    m_pViewer = std::make_unique<CGdlViewerScene>();
    m_pViewer->Build(path);
  }

  // The script's globals for the next build.
  void Posmesh(const std::string& body) { m_Script.Run(("function PosmeshSetUp()\n" + body + "\nend").c_str()); }

  // Posmesh replaces the global PosmeshSetUp, which "posmesh.lua" calls when the scene is built.
  // If Build throws, the local pointer destroys the scene on the way out, so a refused script
  // leaves no scene behind. Lua globals set by the body do stay for later builds.
  std::unique_ptr<CTestShaderScene> BuildScene(const std::string& body) {
    Posmesh(body);
    auto scene = std::make_unique<CTestShaderScene>();
    scene->Build();
    return scene;
  }

  static D3DXVECTOR3 Position(CViewerMesh& mesh) { return mesh.GetModel()->m_vPosition; }

  TempDir m_ConfigDir;
  CScriptEnv m_Script;
  CInput* m_pInput = nullptr;
  CFakeGUIHost m_GUIHost;
  std::unique_ptr<CGdlViewerScene> m_pViewer;
  std::unique_ptr<CTestShaderScene> m_pScene;
};

// Whether the point is (x, y, z) within 1e-4.
::testing::AssertionResult At(const D3DXVECTOR3& p, float x, float y, float z) {
  // A NaN coordinate fails too, because every comparison with NaN is false.
  if (std::abs(p.x - x) < 1e-4f && std::abs(p.y - y) < 1e-4f && std::abs(p.z - z) < 1e-4f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ") is not (" << x << ", " << y
                                       << ", " << z << ")";
}

}  // namespace

TEST_F(ViewerSceneTest, TheExtensionChoosesTheKindOfModelLoaded) {
  Mount();
  // The archive has "track.gdl" but neither "track" nor "track.gdlx", so those two rows load only
  // if the name is reduced to its stem and given the plain extension again.
  const struct {
    const char* path;
    int kind;  // 0 none, 1 plain, 2 layered, 3 skinned
  } cases[] = {{"track.gdl", 1}, {"track", 1},       {"track.gdlx", 1},
               {"layered.lgdl", 2}, {"herowarrior.skm;1;herowarrior.ska", 3}, {"track.txt", 0}};
  for (const auto& c : cases) {
    CViewerMesh mesh;
    mesh.Load(c.path, "standart3d", 1);
    CBaseMeshObject3D* model = mesh.GetModel();
    // The casts are tried in order and the first match decides. A model of some other class gives
    // -1, which no row expects, so it cannot pass as "none".
    const int kind = model == nullptr                          ? 0
                     : dynamic_cast<CLGDLObject*>(model) != nullptr  ? 2
                     : dynamic_cast<SkinMeshObject*>(model) != nullptr ? 3
                     : dynamic_cast<CMeshObject3D*>(model) != nullptr  ? 1
                                                                        : -1;
    EXPECT_EQ(kind, c.kind) << c.path;
    if (kind == 1) {
      EXPECT_EQ(model->m_nFrameCount, kFrames) << c.path;
    }
  }
}

TEST_F(ViewerSceneTest, TheViewerDrawsTheModelsBoxInRed) {
  Mount();
  // Quotes and a Windows folder surround the name here. The archive knows only "track.gdl", so the
  // viewer has to strip both to find the model.
  BuildViewer("\"C:\\models\\track.gdl\"");
  ASSERT_NE(m_pViewer->GetViewedMesh().GetModel(), nullptr);
  EXPECT_EQ(m_pViewer->GetName(), CGdlViewerScene::SCENE_NAME);
  EXPECT_EQ(m_pViewer->GetBoxLineCount(), 12);
  m_pViewer->Update(FIXED_STEP_MS);
  EXPECT_EQ(m_pViewer->GetInfo()->GetFrameString()->GetText(), "Frames = 1(10)");  // the animation plays

  ASSERT_EQ(g_pD3DDevice->BeginScene(), D3D_OK);
  // The black background matters to the red test below, and the depth buffer is reset to the far
  // value 1 so that nothing drawn earlier hides the lines.
  g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  m_pViewer->Render();
  g_pD3DDevice->EndScene();
  const ST_PIXELS shot = m_Env.ReadBack();
  CRenderTestEnv::SaveScreenshot("viewer_box");

  CCamera* camera = CSingleton<CCamera>::Instance();
  // D3DX multiplies row vectors from the left, so the view comes before the projection.
  const D3DXMATRIX viewProjection = camera->GetView() * camera->GetProjection();
  // The corners are read after the update and are projected without a model matrix, so they are
  // taken as world points that match what Render has just drawn.
  const D3DXVECTOR3* box = m_pViewer->GetViewedMesh().GetModel()->GetBoxCorners();
  auto isRed = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60; };
  // Red within a pixel of the point's projection.
  auto redNear = [&](const D3DXVECTOR3& point) {
    D3DXVECTOR3 ndc;
    D3DXVec3TransformCoord(&ndc, &point, &viewProjection);
    // Device coordinates run from -1 to 1 with y upwards, while rows count downwards, hence 1 - y.
    // The point (0, 0) falls on the middle of the screen and (-1, 1) on its top left pixel.
    const int px = static_cast<int>((ndc.x + 1) * 0.5f * shot.m_nWidth), py = static_cast<int>((1 - ndc.y) * 0.5f * shot.m_nHeight);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = px + dx, y = py + dy;
        // The bounds are checked on signed values before At is called, since a point near the
        // border can give a neighbour at -1.
        if (x >= 0 && y >= 0 && x < static_cast<int>(shot.m_nWidth) && y < static_cast<int>(shot.m_nHeight) && isRed(shot.At(x, y)))
          return true;
      }
    return false;
  };
  // The two corners of each pair differ in exactly one bit, so each pair is an edge along one
  // axis: 0-1 runs along z, 0-2 along x and 0-4 along y. That makes four edges for each axis.
  const int edges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {4, 6}, {2, 6}, {4, 5}, {5, 7}, {6, 7}, {1, 5}, {3, 7}};
  for (const auto& edge : edges) {
    int red = 0;
    // The samples stay between 20% and 80% of the edge, away from the corners, where the red of a
    // neighbouring edge could be counted by mistake. Two of the five may miss.
    for (float t : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) red += redNear(box[edge[0]] + (box[edge[1]] - box[edge[0]]) * t);
    EXPECT_GE(red, 3) << edge[0] << "-" << edge[1];
  }
  // Red only on the lines: the screen's corners are not.
  EXPECT_FALSE(isRed(shot.At(2, 2)));
  EXPECT_FALSE(isRed(shot.At(shot.m_nWidth - 3, shot.m_nHeight - 3)));
}

TEST_F(ViewerSceneTest, ViewerKeysChooseLevelsToggleTheInfoAndStepFramesAlongTheTrack) {
  Mount();
  BuildViewer("track.gdl");
  CBaseMeshObject3D* model = m_pViewer->GetViewedMesh().GetModel();
  // The keys are scan codes. In the viewer a digit means the level of the same number, so level 0
  // needs the separate key 41; the test scene counts from zero instead.
  const struct {
    int key;
    int lod;
  } levels[] = {{2, 1}, {3, 2}, {11, kLods - 1}, {41, 0}};  // 1, 2, 0 (level 10, kept within), the key left of 1
  for (const auto& l : levels) {
    Keys({l.key});
    m_pViewer->HandleKeys();
    EXPECT_EQ(model->m_nCurrentLod, l.lod) << l.key;
  }
  Keys({15});
  m_pViewer->HandleKeys();
  EXPECT_FALSE(m_pViewer->GetInfo()->IsVisible());
  EXPECT_FALSE(m_pViewer->GetInfo()->GetFrameString()->IsVisible());
  Keys({57});  // Space stops the animation
  m_pViewer->HandleKeys();
  EXPECT_FALSE(m_pViewer->IsAnimating());
  EXPECT_FALSE(model->m_bAnimate);

  // Right steps a frame; the model moves by the track's step (1 along the model's x) turned
  // by its yaw; Up held steps on; past the last frame the model goes back to the origin.
  model->m_vRotation.y = 90.0f;
  // With a yaw of 90 degrees the track's step along x becomes a step along -z, which tells a
  // turned step from an unturned one.
  Keys({205});
  m_pViewer->HandleKeys();
  EXPECT_EQ(model->m_nCurrentFrame, 1);
  EXPECT_TRUE(At(model->m_vPosition, 0.0f, 0.0f, -1.0f));
  model->m_vRotation.y = 0.0f;
  // Frames 2 to 9 are eight steps with the yaw back at 0. They add 8 to x and leave the -1 in z
  // from the turned step.
  for (int frame = 2; frame < kFrames; ++frame) {
    Keys({}, {200});
    m_pViewer->HandleKeys();
    EXPECT_EQ(model->m_nCurrentFrame, frame);
  }
  EXPECT_TRUE(At(model->m_vPosition, 8.0f, 0.0f, -1.0f));
  Keys({205});
  m_pViewer->HandleKeys();
  EXPECT_EQ(model->m_nCurrentFrame, 0);
  EXPECT_TRUE(At(model->m_vPosition, 0.0f, 0.0f, 0.0f));
  // The previous position keeps the place before the wrap, so the jump to the origin can be told
  // from an ordinary step.
  EXPECT_TRUE(At(model->m_vPreviousPosition, 8.0f, 0.0f, -1.0f));
  Keys({203});  // Left from frame 0 wraps to the last frame
  m_pViewer->HandleKeys();
  EXPECT_EQ(model->m_nCurrentFrame, kFrames - 1);
  // No request has been made up to here, so the single one counted below must come from Escape.
  EXPECT_TRUE(m_GUIHost.m_Requests.empty());

  Keys({}, {1});  // Escape: the main menu with the credits
  m_pViewer->HandleKeys();
  ASSERT_EQ(m_GUIHost.m_Requests.size(), 1u);
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::MainMenuWithCredits);
}

TEST_F(ViewerSceneTest, ThePlayingAnimationMovesTheModelAlongTheTrack) {
  Mount();
  BuildViewer("track");
  CBaseMeshObject3D* model = m_pViewer->GetViewedMesh().GetModel();
  // One fixed step advances one frame, so three updates lead from frame 0 to frame 3 and three
  // track steps along x.
  for (int step = 1; step <= 3; ++step) m_pViewer->Update(FIXED_STEP_MS);
  EXPECT_EQ(model->m_nCurrentFrame, 3);
  EXPECT_TRUE(At(model->m_vPosition, 3.0f, 0.0f, 0.0f));
}

TEST_F(ViewerSceneTest, TheViewersKeysComeFromInputCfg) {
  Mount();
  // A value that is a longer word or a table is accepted and gives key code 0. A keyword that is
  // absent raises an exception naming it in lower case; with an empty file this is the first one
  // looked up, 'cameraforward'.
  const struct {
    const char* file;
    int forward, toggle;
    const char* failure;  // part of the exception's text, or null
  } cases[] = {
      // The reader lower-cases the file, so an upper-case letter there reads as its lower case.
      {"#CameraForward W\n#CameraBack s\n#CameraLeft a\n#CameraRight d\n#CameraUp q\n#CameraDown z\n#CameraToggle t\n",
       17, 20, nullptr},
      {"#CameraForward xylophone\n#CameraBack s\n#CameraLeft a\n#CameraRight d\n#CameraUp q\n#CameraDown z\n"
       "#CameraToggle { }\n",
       0, 0, nullptr},
      {"#CameraForward w\n#CameraBack s\n#CameraLeft a\n#CameraRight d\n#CameraUp q\n#CameraDown z\n", 0, 0,
       "Can't find keyword 'cameratoggle'"},
      {"", 0, 0, "Can't find keyword 'cameraforward'"},
  };
  for (const auto& c : cases) {
    // Writing the file also drops the reader, so the next build parses the new text.
    WriteKeys(c.file);
    m_pViewer.reset();
    if (c.failure != nullptr) {
      EXPECT_NE(GameExceptionText([&] { BuildViewer("track.gdl"); }).find(c.failure), std::string::npos) << c.file;
      continue;
    }
    BuildViewer("track.gdl");
    EXPECT_EQ(m_pViewer->GetCameraControl().GetKeys().m_nForward, c.forward) << c.file;
    EXPECT_EQ(m_pViewer->GetCameraControl().GetKeys().m_nToggle, c.toggle) << c.file;
  }
  std::filesystem::remove(m_ConfigDir.Path() / "input.cfg");
  // Without this the reader could still answer from the text it kept, and the removed file would
  // go unnoticed.
  KillSingleton<CDatFile>();
  m_pViewer.reset();
  EXPECT_NE(GameExceptionText([&] { BuildViewer("track.gdl"); }).find("input.cfg"), std::string::npos);
}

TEST_F(ViewerSceneTest, WithOneMeshOnlyTheViewedCopyStandsAndCalcPosWaitsForTheFirstUpdate) {
  Mount();
  m_pScene = BuildScene(
      "begFrame = 4 countMesh = 1 curLOD = 1 x, y, z = 7, 8, 9 calls = 0\n"
      "function CalcPos(ms) calls = calls + 1 x, y, z = calls, 0, 0 end");
  // countMesh includes the viewed model, so 1 leaves no further copies. CalcPos places copies
  // during the build, so it has not been called yet and the viewed model stands at the script's
  // own x, y, z.
  EXPECT_EQ(m_pScene->GetCopyCount(), 0u);
  EXPECT_EQ(m_Script.Eval("calls"), "0");
  CViewerMesh& viewed = m_pScene->GetViewedMesh();
  EXPECT_TRUE(At(Position(viewed), 7.0f, 8.0f, 9.0f));
  EXPECT_EQ(viewed.GetModel()->m_nCurrentFrame, 4);
  EXPECT_FALSE(viewed.GetModel()->m_bAnimate);
  m_pScene->Update(FIXED_STEP_MS);
  EXPECT_EQ(m_Script.Eval("calls"), "1");
  EXPECT_TRUE(At(Position(viewed), 1.0f, 0.0f, 0.0f));
  // The frame is still 4 after the update because the model does not animate. Level 1 has 2
  // triangles, which gives the face count.
  EXPECT_EQ(m_pScene->GetInfoString()->GetText(), "Frames = 4(10)\nFaces = 2");
}

TEST_F(ViewerSceneTest, EachCopyStandsWhereItsOwnCalcPosCallPutIt) {
  Mount();
  m_pScene = BuildScene(
      "begFrame = 2 countMesh = 3 curLOD = 2 x, y, z = 7, 8, 9 calls = 0\n"
      "function CalcPos(ms) calls = calls + 1 x, y, z = calls * 10, -calls, ms end");
  ASSERT_EQ(m_pScene->GetCopyCount(), 2u);
  // One call for each of the two copies; the viewed model takes none during the build.
  EXPECT_EQ(m_Script.Eval("calls"), "2");
  EXPECT_TRUE(At(Position(m_pScene->GetViewedMesh()), 7.0f, 8.0f, 9.0f));
  for (std::size_t i = 0; i < 2; ++i) {
    CBaseMeshObject3D* model = m_pScene->GetCopy(i).GetModel();
    // Call n sets (10n, -n, ms), so copy 0 stands at (10, -1, 0) and copy 1 at (20, -2, 0). The z
    // of 0 shows that the build passes a time of 0.
    const float n = static_cast<float>(i + 1);
    EXPECT_TRUE(At(model->m_vPosition, 10.0f * n, -n, 0.0f)) << i;
    EXPECT_EQ(model->m_nCurrentFrame, 2);
    EXPECT_EQ(model->m_nCurrentLod, 2);
    EXPECT_FALSE(model->m_bAnimate);
  }
  m_pScene->Update(FIXED_STEP_MS);  // the viewed copy moves on; the others stay
  // This is the third call: x = 30, y = -3, and z is the step's time that Update passed on.
  EXPECT_TRUE(At(Position(m_pScene->GetViewedMesh()), 30.0f, -3.0f, FIXED_STEP_MS));
  EXPECT_TRUE(At(Position(m_pScene->GetCopy(0)), 10.0f, -1.0f, 0.0f));
}

TEST_F(ViewerSceneTest, TheTestScenesKeysChooseLevelsFromZeroAndTurnTheModel) {
  Mount();
  m_pScene = BuildScene("begFrame = 0 countMesh = 1 curLOD = 2 x, y, z = 0, 0, 0 function CalcPos(ms) end");
  CBaseMeshObject3D* model = m_pScene->GetViewedMesh().GetModel();
  ASSERT_EQ(model->m_nCurrentLod, 2);
  // Digit 1 chooses level 0 here, one less than in the viewer. Digit 0 asks for a level beyond the
  // model's and gets the last one, 2, and the two keys after it must leave that level unchanged.
  const struct {
    int key;
    int lod;
  } levels[] = {{2, 0}, {3, 1}, {4, 2}, {11, kLods - 1}, {41, kLods - 1}, {15, kLods - 1}};  // 1, 2, 3, 0; grave and Tab do nothing
  for (const auto& l : levels) {
    Keys({l.key});
    m_pScene->HandleKeys();
    EXPECT_EQ(model->m_nCurrentLod, l.lod) << l.key;
  }
  Keys({}, {201});
  // A held key turns the model by one degree on each HandleKeys call, so two calls give 2, and one
  // call with the opposite key brings it back to 1.
  m_pScene->HandleKeys();
  m_pScene->HandleKeys();
  EXPECT_FLOAT_EQ(model->m_vRotation.y, 2.0f);
  Keys({}, {209});
  m_pScene->HandleKeys();
  EXPECT_FLOAT_EQ(model->m_vRotation.y, 1.0f);
  // W zooms in, S out (from 6 half-heights: 6).
  const float start = m_pScene->GetCameraControl().GetCamera()->m_fDistance;
  Keys({}, {31});
  m_pScene->Update(20.0f);
  EXPECT_GT(m_pScene->GetCameraControl().GetCamera()->m_fDistance, start);
  Keys({}, {17});
  // Three steps inwards follow one step outwards, so the distance ends below its start and not
  // merely closer to it.
  for (int i = 0; i < 3; ++i) m_pScene->Update(20.0f);
  EXPECT_LT(m_pScene->GetCameraControl().GetCamera()->m_fDistance, start);
  Keys({}, {16, 29});  // Ctrl+Q leaves
  m_pScene->HandleKeys();
  EXPECT_EQ(m_GUIHost.m_Requests.back(), E_GUI_ENGINE_REQUEST::MainMenuWithCredits);
}

TEST_F(ViewerSceneTest, HostileScriptValuesAreRefusedOrKeptInRange) {
  Mount();
  // The leading blank separates this from the assignment it is appended to. It makes the rest of
  // the script valid, so that countMesh alone can cause the refusal.
  const char* calc = " x, y, z = 0, 0, 0 function CalcPos(ms) end";
  // The trailing blank in "= 0 " keeps it from matching a longer number. 1e300 is reported as
  // "inf" because it does not fit a float.
  const struct {
    std::string script;
    const char* failure;  // the exception names these, or null
    const char* value;
  } refused[] = {
      {"countMesh = 0", "countMesh", "= 0 "},          {"countMesh = 10002", "countMesh", "10002"},
      {"countMesh = -1", "countMesh", "-1"},           {"countMesh = 0/0", "countMesh", "nan"},
      {"countMesh = 1e300", "countMesh", "inf"},       {"countMesh = 0.5", "countMesh", "0.5"},
      {"countMesh = 'many'", "countMesh", "not a number"}, {"countMesh = nil", "countMesh", "not a number"},
  };
  for (const auto& r : refused) {
    const std::string text = GameExceptionText([&] { BuildScene("begFrame = 0 curLOD = 0 " + r.script + calc); });
    EXPECT_NE(text.find("posmesh"), std::string::npos) << r.script << ": " << text;
    EXPECT_NE(text.find(r.failure), std::string::npos) << r.script << ": " << text;
    EXPECT_NE(text.find(r.value), std::string::npos) << r.script << ": " << text;
  }
  // All builds share one Lua state, where the cases above have already defined CalcPos. It
  // therefore has to be set to nil or 5 explicitly, as leaving it out would find the old function.
  // The last case needs countMesh = 2, because only a further copy makes the build call CalcPos.
  const struct {
    std::string script;
    const char* names;
  } broken[] = {
      {"countMesh = 1 x, y, z = 0, 0, 0 CalcPos = nil", "CalcPos"},
      {"countMesh = 1 x, y, z = 0, 0, 0 CalcPos = 5", "CalcPos"},
      {"countMesh = 1 x, y, z = 'a', 0, 0 function CalcPos(ms) end", "x is string"},
      {"countMesh = 2 x, y, z = 0, 0, 0 function CalcPos(ms) z = nil end", "z is nil"},
  };
  for (const auto& b : broken) {
    const std::string text = GameExceptionText([&] { BuildScene("begFrame = 0 curLOD = 0 " + b.script); });
    EXPECT_NE(text.find("posmesh"), std::string::npos) << b.script << ": " << text;
    EXPECT_NE(text.find(b.names), std::string::npos) << b.script << ": " << text;
  }
  // Frames and levels out of the model's range are brought into it; 1.9 copies are 1.
  const struct {
    const char* values;
    int frame, lod;
  } clamped[] = {{"begFrame = -5 curLOD = -1", 0, 0},   {"begFrame = 50 curLOD = 7", kFrames - 1, kLods - 1},
                 {"begFrame = 0/0 curLOD = 0/0", 0, 0}, {"begFrame = 3.7 curLOD = 1.5", 3, 1},
                 {"begFrame = 1e300 curLOD = 'x'", kFrames - 1, 0}};
  // Fractions are cut off (3.7 gives frame 3, 1.5 gives level 1), NaN and text give 0, and values
  // too high or too low go to the nearest end of the range.
  for (const auto& c : clamped) {
    m_pScene = BuildScene(std::string(c.values) + " countMesh = 1.9" + calc);
    EXPECT_EQ(m_pScene->GetCopyCount(), 0u);
    EXPECT_EQ(m_pScene->GetViewedMesh().GetModel()->m_nCurrentFrame, c.frame) << c.values;
    EXPECT_EQ(m_pScene->GetViewedMesh().GetModel()->m_nCurrentLod, c.lod) << c.values;
  }
}

TEST_F(ViewerSceneTest, EachSceneHoldsItsOwnScriptReferences) {
  Mount();
  auto first = BuildScene("countMesh = 1 x, y, z = 0, 0, 0 function CalcPos(ms) x, y, z = 1, 1, 1 end");
  // Both scripts define the same global CalcPos, so this build overwrites the name the first scene
  // was built from. Only a reference held by the scene itself still leads to the first function.
  auto second = BuildScene("countMesh = 1 x, y, z = 0, 0, 0 function CalcPos(ms) x, y, z = 2, 2, 2 end");
  // The script ran again for the second scene; the first keeps the function it was built with.
  EXPECT_TRUE(At(first->CalcPos(0.0f), 1.0f, 1.0f, 1.0f));
  // Destroying the first scene must release its own reference only. The third scene is then built
  // after that release, to show that taking a new reference does not disturb the second's.
  first.reset();
  EXPECT_TRUE(At(second->CalcPos(0.0f), 2.0f, 2.0f, 2.0f));
  auto third = BuildScene("countMesh = 1 x, y, z = 0, 0, 0 function CalcPos(ms) x, y, z = 3, 3, 3 end");
  EXPECT_TRUE(At(second->CalcPos(0.0f), 2.0f, 2.0f, 2.0f));
  EXPECT_TRUE(At(third->CalcPos(0.0f), 3.0f, 3.0f, 3.0f));
}

TEST_F(ViewerSceneTest, TheDemoScriptLaysOutItsCopiesOfTheDemoTorso) {
  // The demo torso is needed for the 30 frames checked below; the small test model has 10.
  Mount(true);
  // The demo script, run as the body of the set-up function.
  m_pScene = BuildScene(ReadWholeFile(std::filesystem::path(CORVANEX_SOURCE_DIR) / "content" / "posmesh.lua"));
  // The demo script asks for 100 meshes, one of which is the viewed model.
  ASSERT_EQ(m_pScene->GetCopyCount(), 99u);
  EXPECT_EQ(m_pScene->GetViewedMesh().GetModel()->m_nFrameCount, 30);
  // Every copy has a place of its own on the ground.
  std::vector<D3DXVECTOR3> places;
  for (std::size_t i = 0; i < m_pScene->GetCopyCount(); ++i) {
    const D3DXVECTOR3 p = Position(m_pScene->GetCopy(i));
    EXPECT_EQ(p.y, 0.0f);
    // Each copy is compared with all those before it, so every pair is checked once. The fatal
    // assertion stops at the first pair that stands too close, instead of reporting thousands.
    for (const D3DXVECTOR3& q : places) {
      const D3DXVECTOR3 d = p - q;
      ASSERT_GT(D3DXVec3Length(&d), 1.0f) << i;
    }
    places.push_back(p);
  }
  m_pScene->Update(FIXED_STEP_MS);
  // The first update places the viewed model by CalcPos, and the demo script puts it at the
  // origin.
  EXPECT_TRUE(At(Position(m_pScene->GetViewedMesh()), 0.0f, 0.0f, 0.0f));
}
