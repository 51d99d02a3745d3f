#include "render/VideoClip.h"

#include <algorithm>

#include "core/GameFile.h"
#include "platform/MessageQueue.h"
#include "render/RenderDevice.h"
#include "render/Sprite.h"

namespace {

// Frames that must have been shown before a key ends the video.
constexpr unsigned MIN_FRAMES_BEFORE_SKIP = 20;

bool IsCloseRequest(const MSG& msg) {
  return (msg.message == WM_SYSCOMMAND && (msg.wParam & 0xFFF0) == SC_CLOSE) || msg.message == WM_CLOSE ||
         msg.message == WM_QUERYENDSESSION;
}

}  // namespace

void CVideoClip::FrameShownNothing(unsigned /*shown*/) {}

CVideoClip::CVideoClip(const std::string& name, int flags) {
  m_BinkFile.Init(g_pD3DDevice);
  m_pSprite = new CSprite(g_pD3DDevice);
  try {
    CGameFile file(name, true);
    m_BinkFile.OpenMemory(file, file.GetSize(), flags);
  } catch (...) {
    delete m_pSprite;
    throw;
  }
  m_pSprite->SetTexture(m_BinkFile.GetTexture());
  m_pSprite->SetRect(0.0f, 0.0f, static_cast<float>(m_BinkFile.GetWidth()),
                     static_cast<float>(m_BinkFile.GetHeight()));
}

CVideoClip::~CVideoClip() {
  if (m_pSprite != nullptr) m_pSprite->Release();
  delete m_pSprite;
  m_BinkFile.Close();
}

void CVideoClip::Draw(int x, int y, int w, int h) {
  m_BinkFile.CheckOpen();
  m_pSprite->SetRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

void CVideoClip::Present() {
  IDirect3DDevice9* device = m_BinkFile.m_pDevice;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->BeginScene();
  m_pSprite->Bind();
  m_pSprite->Draw();
  m_pSprite->Unbind();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

bool CVideoClip::PumpMessages(const std::vector<int>& keys, unsigned shown, bool* skipKept) {
  MSG msg{};
  while (PeekMessage(&msg, PM_REMOVE)) {
    DispatchMessage(&msg);
    if (IsCloseRequest(msg)) {
      // The main loop receives it again after the video.
      PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      return true;
    }
    if (msg.message == WM_KEYUP && std::find(keys.begin(), keys.end(), static_cast<int>(msg.wParam)) != keys.end()) {
      if (shown > MIN_FRAMES_BEFORE_SKIP) return true;
      // Released before the video may be skipped (its first, often black, frames): kept
      // until it may, so that the player's key is not lost.
      *skipKept = true;
    }
  }
  return *skipKept && shown > MIN_FRAMES_BEFORE_SKIP;
}

void CVideoClip::Run(const std::vector<int>& keys) {
  m_BinkFile.CheckOpen();
  unsigned shown = 0;
  m_BinkFile.GotoFrame(0);
  m_BinkFile.DecodeFrame();
  Present();
  bool ending = false;
  bool skipKept = false;
  for (;;) {
    if (PumpMessages(keys, shown, &skipKept) || ending) break;
    if (m_BinkFile.Wait()) continue;
    if (shown < m_BinkFile.GetFrameCount()) {
      ++shown;
      m_BinkFile.DecodeFrame();
      Present();
      m_BinkFile.NextFrame();
      s_testSeamFrameShown(shown);
    } else {
      ending = true;  // one more look at the messages, then the end
    }
  }
}
