#pragma once
// What the benchmarks of the screens built in code stand on: the build's demo content at
// 800 x 600 offscreen, the cursor and input the screens take, the shared back-buffer texture,
// and a drawn scene to open them over (a full-screen picture under a grid of 96 small ones,
// as a busy game screen would be). A frame is the engine's: clear, the current scene, the
// cursor, present, then a one-pixel read that waits for the drawing.
//
// Another screen's benchmark makes the fixture, opens its screen over GetScene() and draws
// it with Frame(); PlainFrameMs() times the scene alone for the ratio.
#include <chrono>
#include <cstdint>
#include <memory>

#include "bench/BackBufferCheck.h"
#include "bench/BenchDevice.h"
#include "bench/BenchGame.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "gui/Cursor.h"
#include "render/BackBufferTexture.h"
#include "render/Camera.h"
#include "render/MeshObject2DRes.h"
#include "render/RenderObject.h"
#include "screens/CodeScene.h"
#include "script/ReadCursorDat.h"
#include "script/ReadInterfaceDat.h"

class CCodeScreenBench {
 public:
  CCodeScreenBench() : m_Device(nBench::ContentArchive(), nBench::GAME_WIDTH, nBench::GAME_HEIGHT) {
    CReadCursorDat::Instance()->Read();
    m_pCursor = CSingleton<CCursor>::Instance();
    m_pCursor->m_bMouseDriven = false;
    CInput* input = CSingleton<CInput>::Instance();
    input->m_Buttons.Clear();
    input->m_Keys.Clear();
    CSingleton<CBackBufferTexture>::Instance()->Init();
    m_pScene = std::make_unique<CCodeScene>("BenchScene");
    auto* ground = new CMeshObject2DRes("Default2DAlpha");
    m_pScene->AddObject(ground);
    ground->LoadTexture("guiWindow.tga", 0);
    ground->SetSize(static_cast<float>(nBench::GAME_WIDTH), static_cast<float>(nBench::GAME_HEIGHT));
    ground->UpdateNow();
    for (int i = 0; i < 96; ++i) {
      auto* tile = new CMeshObject2DRes("Default2DAlpha");
      m_pScene->AddObject(tile);
      tile->LoadTexture(i % 2 == 0 ? "guiSlot.tga" : "guiGem.tga", 0);
      tile->SetPosition(20.0f + static_cast<float>(i % 12) * 64.0f, 40.0f + static_cast<float>(i / 12) * 64.0f);
      tile->SetSize(48.0f, 48.0f);
      tile->UpdateNow();
    }
  }
  ~CCodeScreenBench() {
    m_pScene.reset();
    KillSingleton<CReadInterfaceDat>();
    KillSingleton<CBackBufferTexture>();
    KillSingleton<CCursor>();
    KillSingleton<CReadCursorDat>();
    KillSingleton<CInput>();
  }
  CCodeScreenBench(const CCodeScreenBench&) = delete;
  CCodeScreenBench& operator=(const CCodeScreenBench&) = delete;

  CScene* GetScene() const { return m_pScene.get(); }

  // One presented frame of the scene; false when drawing or the pixel read failed.
  bool Frame(CScene* scene, std::uint32_t* centre) {
    if (FAILED(g_pD3DDevice->BeginScene())) return false;
    g_pD3DDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CRenderObject::s_pCamera->ResetMode();
    scene->Render();
    m_pCursor->Render();
    g_pD3DDevice->EndScene();
    if (FAILED(g_pD3DDevice->Present(nullptr, nullptr, nullptr, nullptr))) return false;
    return ReadPixelAt(g_pD3DDevice, nBench::GAME_WIDTH / 2, nBench::GAME_HEIGHT / 2, centre);
  }

  // The mean time of a frame of the scene alone, over that many frames; negative on failure.
  double PlainFrameMs(int frames) {
    std::uint32_t pixel = 0;
    if (!Frame(m_pScene.get(), &pixel)) return -1.0;  // warm
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
      if (!Frame(m_pScene.get(), &pixel)) return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
  }

 private:
  CBenchDevice m_Device;
  CCursor* m_pCursor = nullptr;
  std::unique_ptr<CCodeScene> m_pScene;
};
