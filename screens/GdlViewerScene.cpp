/*
 * Shows one loaded model with helper objects round it and lets keys and mouse drive the view.
 * Build loads the model first, because its box corners place the skeleton, the camera and the red
 * lines; a null model is replaced by a box of zeros. The scene's collector holds the helpers,
 * while the model stays a member. OnFrame then handles the mouse and after it the keys: model and
 * info keys are dealt with here, camera movement goes to m_Control.
 */
#include "screens/GdlViewerScene.h"

#include <algorithm>

#include "core/Config.h"
#include "core/GameException.h"
#include "core/Input.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/MeshObject3D.h"
#include "render/3DLine.h"
#include "render/FPSCounter.h"
#include "render/TextManager.h"
#include "screens/ViewerInfo.h"
#include "script/DatFile.h"

namespace {

constexpr std::uint8_t KEY_1 = 2;
constexpr std::uint8_t KEY_0 = 11;
constexpr std::uint8_t KEY_TAB = 15;
constexpr std::uint8_t KEY_GRAVE = 41;  // the key left of 1
constexpr std::uint8_t KEY_SPACE = 57;
constexpr std::uint8_t KEY_UP = 200;
constexpr std::uint8_t KEY_LEFT = 203;
constexpr std::uint8_t KEY_RIGHT = 205;
constexpr std::uint8_t KEY_DOWN = 208;
constexpr DWORD BOX_COLOUR = 0xFFFF0000u;
// The corners of the box's twelve edges, in the corner order of CalcBoxCorners.
constexpr int BOX_EDGES[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {4, 6},
                                  {2, 6}, {4, 5}, {5, 7}, {6, 7}, {1, 5}, {3, 7}};
// A model of no known kind has no box: every corner at the origin.
const D3DXVECTOR3 NO_BOX[8] = {};

// The event table: one entry that does nothing.
const CCallbackTable<CGdlViewerScene> s_Callbacks{&CGdlViewerScene::OnNothing};

}  // namespace

CGdlViewerScene::CGdlViewerScene() : CCodeScene(SCENE_NAME) {}

// The body runs before the members are destroyed, so m_ViewedMesh, which the collector lists
// without owning, still exists while the collector's objects are deleted.
CGdlViewerScene::~CGdlViewerScene() noexcept(false) { DeleteOwnedObjects(); }

std::uint8_t CGdlViewerScene::KeyCodeOfLetter(char letter) { return CViewerCameraControl::KeyCodeOfLowerLetter(letter); }

int CGdlViewerScene::FindCallback(void (CGdlViewerScene::*handler)(const std::string&)) {
  return s_Callbacks.Find(handler);
}

void CGdlViewerScene::OnNothing(const std::string& /*control*/) {}

void CGdlViewerScene::OnCallBack(const std::string& control, int value) { s_Callbacks.Call(*this, value, control); }

std::string CGdlViewerScene::FileNameOfPath(const std::string& path) {
  // "models\knight.gdl" gives "knight.gdl"; a path without a separator is kept whole, and one
  // ending in a separator gives an empty name.
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  return name;
}

void CGdlViewerScene::Build(const std::string& modelPath) {
  m_sName = SCENE_NAME;
  m_ViewedMesh.Load(FileNameOfPath(modelPath), "standart3d", 1);
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  const D3DXVECTOR3* box = model != nullptr ? model->GetBoxCorners() : NO_BOX;

  auto* sphere = new CMeshObject3D("SphereIdent", "TFactorColorAlpha", 1);
  AddObject(sphere);
  sphere->m_vScale = D3DXVECTOR3(1000.0f, 1000.0f, 1000.0f);
  sphere->m_bScaleDirty = true;
  sphere->UpdateNow();

  auto* skeleton = new CMeshObject3D("Skeleton", "standart3d", 1);
  AddObject(skeleton);
  // The offset follows the first corner: an x of -20 puts the skeleton at -50, and the zero box
  // puts it at the origin.
  skeleton->SetPosition(D3DXVECTOR3(2.5f * box[0].x, 0.0f, 0.0f));
  skeleton->UpdateNow();

  // A member must not be deleted by the collector, hence the variant that takes no ownership.
  AddObjectNotOwned(&m_ViewedMesh);
  m_pTextManager = new CTextManager;
  m_pTextManager->SetCurrent();
  m_pInfo = new NGdlViewerScene::CViewerInfo(model);
  AddObject(m_pInfo);
  m_pFrameCounter = AddFrameCounter(5.0f, 18.0f, "colorWhiteBlue.tga");
  AddObject(m_pTextManager);

  m_pInput = CSingleton<CInput>::Instance();
  // ReadKeys builds its path from m_pConfig, so this must be set before that call.
  m_pConfig = CSingleton<CConfig>::Instance();
  m_Control.SetUpCursor();
  ReadKeys();
  m_Control.SetUpCamera(box);
  AddBoxLines();
}

void CGdlViewerScene::ReadKeys() {
  static const char* const KEYWORDS[7] = {"CameraForward", "CameraBack", "CameraLeft", "CameraRight",
                                          "CameraUp",      "CameraDown", "CameraToggle"};
  // No separator is put between the two parts, so m_sExeDir has to end with one.
  const std::string file = m_pConfig->m_sExeDir + KEY_FILE;
  // The order is that of KEYWORDS, and the assignments below rely on the same indices. A keyword
  // with no usable letter keeps code 0.
  std::uint8_t codes[7] = {};
  for (int i = 0; i < 7; ++i) {
    ST_DAT_VALUE_SET* sets = nullptr;
    int count = 0;
    // A missing file or keyword raises as the reader reports it.
    CSingleton<CDatFile>::Instance()->ReadKeywords(file, KEYWORDS[i], &sets, &count, 1);
    // An empty value block names no key.
    if (count > 0 && !sets[0].m_Words.empty() && !sets[0].m_Words[0].empty())
      codes[i] = KeyCodeOfLetter(sets[0].m_Words[0][0]);
  }
  ST_VIEWER_KEYS keys;
  keys.m_nForward = codes[0];
  keys.m_nBack = codes[1];
  keys.m_nLeft = codes[2];
  keys.m_nRight = codes[3];
  keys.m_nUp = codes[4];
  keys.m_nDown = codes[5];
  keys.m_nToggle = codes[6];
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  m_Control.SetUpKeys(keys, model != nullptr ? model->GetBoxCorners() : NO_BOX);
  m_bAnimate = true;
}

void CGdlViewerScene::AddBoxLines() {
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  // Without a model no lines are added and m_nBoxLines stays as it was.
  if (model == nullptr) return;
  const D3DXVECTOR3* box = model->GetBoxCorners();
  for (const auto& edge : BOX_EDGES) {
    AddObject(new C3DLine(box[edge[0]], box[edge[1]], BOX_COLOUR));
    ++m_nBoxLines;
  }
}

void CGdlViewerScene::OnFrame() {
  HandleMouse();
  HandleKeys();
}

void CGdlViewerScene::HandleMouse() { m_Control.HandleMouse(); }

void CGdlViewerScene::HandleKeys() {
  CBaseMeshObject3D* model = m_ViewedMesh.GetModel();
  const ST_VIEWER_KEYS& keys = m_Control.GetKeys();
  for (const NInput::ST_KEY_TYPE& event : m_pInput->m_Keys) {
    // Only presses act here, not releases, and the toggle key is passed over.
    if (!event.isDown || event.key == keys.m_nToggle) continue;
    // The codes of the digit keys run from 2 to 11, so code minus 1 is the level: key 1 asks for
    // level 1. With four levels, key 9 (code 10) asks for 9 and gets 3. The inner max keeps the
    // upper bound at 0 or more when the model has no levels.
    if (event.key >= KEY_1 && event.key <= KEY_0) {
      // Levels 1 to 10, kept within the model's levels.
      if (model != nullptr) model->m_nCurrentLod = std::clamp(event.key - 1, 0, std::max(model->m_nLodCount - 1, 0));
    } else if (event.key == KEY_GRAVE) {
      // The digits start at level 1, so level 0 has its own key.
      if (model != nullptr) model->m_nCurrentLod = 0;
    } else if (event.key == KEY_TAB) {
      if (m_pInfo != nullptr) m_pInfo->ToggleVisible();
    } else if (event.key == KEY_SPACE) {
      m_bAnimate = !m_bAnimate;
      if (model != nullptr) model->m_bAnimate = m_bAnimate;
    } else if (event.key == KEY_LEFT) {
      // Left and Right step once per press event, while Up and Down below step in every frame in
      // which they are held.
      m_ViewedMesh.StepFrame(-1);
    } else if (event.key == KEY_RIGHT) {
      m_ViewedMesh.StepFrame(1);
    }
  }
  if (m_Control.IsHeld(KEY_UP)) m_ViewedMesh.StepFrame(1);
  if (m_Control.IsHeld(KEY_DOWN)) m_ViewedMesh.StepFrame(-1);
  // Once the scene is being left, the camera no longer moves in this frame.
  if (m_Control.IsExitHeld()) {
    LeaveToMainMenuWithCredits();
    return;
  }
  m_Control.HandleMovementKeys(m_fElapsed);
}
