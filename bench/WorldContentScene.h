#pragma once
// What the world content benchmarks draw on: an 800 x 600 offscreen device over a copy of
// the build's demo content, the second file layer and the skinned-mesh helper, a Lua state,
// flat ground at height 0 over a square map, the engine frame counter the scenery's
// once-per-frame stamps read, and a perspective camera. Frames are cleared, drawn, ended by
// a read of one pixel (which waits for the frame) and presented.
#include <cstdint>
#include <memory>
#include <string>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchGame.h"
#include "core/FileSystemArchive.h"
#include "mesh/FrameMeshCalc.h"
#include "mesh/MO3DManager.h"
#include "mesh/SkeletonMO3DManager.h"
#include "platform/GLDevice.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/Frustum.h"
#include "render/ObjectCells.h"
#include "render/RenderObject.h"
#include "render/iHeightMap.h"
#include "script/VM.h"

namespace nBench {

constexpr float CONTENT_MAP_HALF = 1000.0f;
constexpr std::uint32_t CONTENT_CLEAR_COLOUR = 0xFF203040u;

class CContentFlatGround : public iHeightMap {
 public:
  float GetHeight(float /*x*/, float /*z*/) override { return 0.0f; }
  bool GetExtent(float& minX, float& maxX, float& minZ, float& maxZ) override {
    minX = minZ = -CONTENT_MAP_HALF;
    maxX = maxZ = CONTENT_MAP_HALF;
    return true;
  }
};

class CWorldContentScene {
 public:
  CWorldContentScene() : m_Device(ContentArchive(), GAME_WIDTH, GAME_HEIGHT) {
    new fs::FileSystemArchive;
    FrameMeshCalc::Create();
    iHeightMap::SetInstance(&m_Ground);
    CBackBufferTexture::s_pFrameCounter = &m_nFrame;
    m_pVm = std::make_unique<nScript::VM>();
  }
  ~CWorldContentScene() {
    KillSingleton<CMO3DManager>();
    KillSingleton<NSkinAnimation::CSkeletonMO3DManager>();
    m_pVm.reset();
    CBackBufferTexture::s_pFrameCounter = nullptr;
    iHeightMap::SetInstance(nullptr);
    FrameMeshCalc::Destroy();
    delete fs::FileSystemArchive::Instance();
  }
  CWorldContentScene(const CWorldContentScene&) = delete;
  CWorldContentScene& operator=(const CWorldContentScene&) = delete;

  nScript::VM& Lua() { return *m_pVm; }
  // What scenery reads while it is made: the content's GizmoRanges, default cells, no editor.
  void LoadScenerySettings() {
    m_pVm->DoFile("GizmoRanges");
    m_pVm->DoString("ObjectCells = {} Editor = {}");
  }

  // A camera at eye looking at target with a vertical field of view of fovDegrees.
  static void Look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, float fovDegrees, float farZ) {
    CCamera* camera = CSingleton<CCamera>::Instance();
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&projection, fovDegrees * 0.0174533f,
                               static_cast<float>(GAME_WIDTH) / static_cast<float>(GAME_HEIGHT), 1.0f, farZ);
    camera->m_vPosition = eye;
    camera->m_fFov = fovDegrees;
    camera->SetViewMatrix(view);
    camera->SetProjectionMatrix(projection);
    CSingleton<CFrustum>::Instance()->Build(view * projection);
    CRenderObject::s_pCamera = camera;
    CRenderObject::s_pFrustum = CSingleton<CFrustum>::Instance();
  }

  // One engine frame drawn by draw(): empty when all went well, else what failed.
  // *glDraws: the GL draws it issued.
  template <class Draw>
  std::string Frame(Draw draw, std::uint64_t* glDraws) {
    ++m_nFrame;
    if (FAILED(g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, CONTENT_CLEAR_COLOUR, 1.0f, 0)))
      return "the clear failed";
    if (FAILED(g_pD3DDevice->BeginScene())) return "the scene could not begin";
    CCamera* camera = CSingleton<CCamera>::Instance();
    camera->ResetMode();
    camera->Apply3D();
    const GLDevice* gl = GLDevice::Live();
    const std::uint64_t before = gl != nullptr ? gl->GLDrawsIssued() : 0;
    draw();
    if (FAILED(g_pD3DDevice->EndScene())) return "the scene could not end";
    *glDraws = gl != nullptr ? gl->GLDrawsIssued() - before : 0;
    std::uint32_t pixel = 0;
    if (!ReadOnePixel(g_pD3DDevice, &pixel)) return "the frame could not be read";
    if (FAILED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr))) return "the present failed";
    return {};
  }

 private:
  CBenchDevice m_Device;
  CContentFlatGround m_Ground;
  std::unique_ptr<nScript::VM> m_pVm;
  std::uint32_t m_nFrame = 0;
};

}  // namespace nBench
