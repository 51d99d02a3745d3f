/*
 * Binds a texture name, or an empty texture made on demand, to cache entries and steps through
 * them as animation frames. Load and CreateUnique first give back what the handle held, then take
 * new entries from the shared manager; ReleaseNodes is the counterpart of both. FixedUpdate moves
 * the current frame inside the range set by StartFrames or SetRange, and GetD3DTexture returns the
 * texture of that frame.
 */
#include "render/Texture.h"

#include <algorithm>
#include <cstdio>

#include "core/GameException.h"
#include "render/TextureManager.h"
#include "render/TextureName.h"
#include "render/TextureUpdator.h"

void CTexture::CountIn() {
  // A manager that was deleted (the engine's end) is never used again, even while a texture
  // of its time is still alive.
  if (s_nLiveCount == 0 || s_pManager == nullptr || s_pManager != CSingleton<CManager<CTextureNode>>::m_instance)
    s_pManager = CSingleton<CManager<CTextureNode>>::Instance();
  ++s_nLiveCount;
}

CTexture::CTexture() { CountIn(); }

CTexture::CTexture(const std::string& name, int flags) {
  CountIn();
  try {
    Load(name, flags);
  } catch (...) {
    // The destructor does not run for an object whose constructor threw, so the count is taken
    // back here.
    --s_nLiveCount;
    throw;
  }
}

CTexture::CTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  CountIn();
  try {
    CreateUnique(width, height, levels, usage, format, pool);
  } catch (...) {
    --s_nLiveCount;
    throw;
  }
}

CTexture::~CTexture() noexcept(false) {
  ReleaseNodes();
  --s_nLiveCount;
}

void CTexture::StartFrames() {
  m_nCurrent = m_nFirst = 0;
  m_nLast = static_cast<int>(m_Frames.size()) - 1;
  m_nStep = 1;
  m_bLooping = true;
  m_bChanged = false;
  // Handles with two or more frames join the updator; ReleaseNodes uses the same limit to take
  // them off again.
  if (m_Frames.size() >= 2) {
    if (TextureUpdator* updator = TextureUpdator::Instance()) updator->Add(this);
  }
}

void CTexture::Load(const std::string& name, int flags) {
  ReleaseNodes();
  const ST_TEXTURE_NAME parsed = ParseTextureName(name);
  m_sName = parsed.m_sName;
  try {
    if (parsed.m_eKind == TK_VIDEO) {
      CTextureNode* node = s_pManager->GetVideoNode(parsed.m_Files[0]);
      m_Frames.push_back(node);  // given back by ReleaseNodes if the checks below fail
      m_bVideo = true;
      unsigned frames = 0, rate = 0;
      if (!node->GetVideoInfo(&frames, &rate) || frames == 0 || rate == 0)
        THROW_GAME_EXCEPTION("Video texture '" + parsed.m_Files[0] + "' has no frames or no frame rate");
      // Each frame points to the same node, yet the handle owns a single reference to it. That is
      // why ReleaseNodes gives a video back once and a frame set once per file.
      m_Frames.assign(frames, node);
      // Whole milliseconds per frame; a rate above a thousand frames per second would give
      // 0, a step the update loop cannot make, and is played at a thousand instead.
      m_fStep = std::max(static_cast<float>(1000u / rate), MIN_TEXTURE_FRAME_MS);
      m_bAnimating = true;
    } else {
      for (const std::string& file : parsed.m_Files) m_Frames.push_back(s_pManager->GetFileNode(file, flags));
      if (parsed.m_eKind == TK_FRAMES) m_fStep = parsed.m_fFrameMs;
      m_bAnimating = parsed.m_eKind == TK_FRAMES;
    }
  } catch (...) {
    // If the third file of a set fails to load, the two entries already taken are given back here.
    ReleaseNodes();
    throw;
  }
  StartFrames();
}

void CTexture::CreateUnique(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  ReleaseNodes();
  char name[32];
  std::snprintf(name, sizeof name, "uniqueTexture%u", s_nUniqueCounter);
  // The counter is shared by all handles and moves on before the creation, so a failed creation
  // uses up its number and the next name is still a new one.
  ++s_nUniqueCounter;
  m_sName = name;
  m_Frames.push_back(s_pManager->CreateUniqueNode(m_sName, width, height, levels, usage, format, pool));
  m_nCurrent = m_nFirst = m_nLast = 0;
  m_nStep = 1;
  m_bLooping = false;
  m_bChanged = false;
  m_bAnimating = false;
}

void CTexture::ReleaseNodes() {
  // This must come before the list is cleared, because the frame count tells whether the handle
  // was registered.
  if (m_Frames.size() > 1) {
    if (TextureUpdator* updator = TextureUpdator::Instance()) updator->Remove(this);
  }
  if (!m_Frames.empty()) {
    if (m_bVideo) {
      s_pManager->Release(m_Frames[0]);
    } else {
      for (CTextureNode* node : m_Frames) s_pManager->Release(node);
    }
  }
  m_Frames.clear();
  m_bVideo = false;
  m_bAnimating = false;
  m_nCurrent = m_nFirst = m_nLast = 0;
}

IDirect3DTexture9* CTexture::GetD3DTexture() {
  CTextureNode* node = GetNode(static_cast<unsigned>(m_nCurrent));
  // The frame number goes along because the frames of a video share one node, which could not tell
  // them apart otherwise.
  return node != nullptr ? node->GetD3DTexture(m_nCurrent) : nullptr;
}

IDirect3DBaseTexture9* CTexture::GetD3DBaseTexture() { return GetD3DTexture(); }

IDirect3DTexture9* CTexture::GetD3DTargetTexture() { return GetD3DTexture(); }

void CTexture::FixedUpdate() {
  if (!m_bAnimating) {
    m_bChanged = false;
    return;
  }
  m_nCurrent += m_nStep;
  // Comparing with one step past the end works in both directions. For 5 down to 2 the step is -1,
  // so reaching 1 goes back to 5 when looping and to 2 when not.
  if (m_nCurrent == m_nLast + m_nStep) m_nCurrent = m_bLooping ? m_nFirst : m_nLast;
  m_bChanged = true;
}

int CTexture::SetRange(int first, int last, bool looping) {
  const int top = std::max(0, static_cast<int>(m_Frames.size()) - 1);
  // With 10 frames, a request for 12 to 3 becomes 9 to 3 with step -1. Without frames both ends
  // become 0.
  first = std::clamp(first, 0, top);
  last = std::clamp(last, 0, top);
  // A range of a single frame stands still: the next FixedUpdate only clears the changed flag.
  m_bAnimating = first != last;
  m_nFirst = first;
  m_nLast = last;
  m_bChanged = m_nCurrent != first;
  m_nCurrent = first;
  m_nStep = last < first ? -1 : 1;
  m_bLooping = looping;
  return m_nStep;
}

int CTexture::LoopFrames(int first, int last) { return SetRange(first, last, true); }

int CTexture::PlayFrames(int first, int last) { return SetRange(first, last, false); }
