#include "screens/SpellBook.h"

#include <algorithm>

#include "render/Effect.h"
#include "render/Texture.h"

namespace {
constexpr int LAST_PAGE = 3;
}

CSpellBook::CSpellBook() : CMeshObject2DRes("Spellbook") {
  // The shared "Spellbook" goes for a private copy: the video is bound to this book alone.
  LoadEffect("SpellBook", true);
  m_pVideo = std::make_unique<CTexture>("Spellbook.bik", 1);
  if (GetEffect() != nullptr) GetEffect()->SetTexture("tSpellbook", m_pVideo.get());
  SetTexture(m_pVideo.get());
  SetSize(0.0f, 0.0f);
  m_nTargetFrame = 0;
  m_pVideo->PlayFrames(0, 0);
  RebindVideo();
  m_bTurning = false;
}

CSpellBook::~CSpellBook() noexcept(false) {
  // The base borrows the video; it lets it go before the video is deleted.
  SetTexture(nullptr);
}

void CSpellBook::Update(float elapsedMs) { CMeshObject2DRes::Update(elapsedMs); }

void CSpellBook::FixedUpdate() { m_bTurning = m_pVideo->GetCurrentFrame() != m_nTargetFrame; }

// The rest frame of a page, kept inside the video: a shorter video than four pages would
// otherwise never reach its target and the book would stay turning (and the controls off).
static int RestFrame(CTexture& video, int page) {
  const int frame = std::clamp(page, 0, LAST_PAGE) * CSpellBook::FRAMES_PER_PAGE;
  return std::min(frame, std::max(0, static_cast<int>(video.GetFrameCount()) - 1));
}

void CSpellBook::TurnTo(int page) {
  m_nTargetFrame = RestFrame(*m_pVideo, page);
  m_pVideo->PlayFrames(m_pVideo->GetCurrentFrame(), m_nTargetFrame);
  RebindVideo();
  m_bTurning = true;
}

void CSpellBook::JumpTo(int page) {
  m_nTargetFrame = RestFrame(*m_pVideo, page);
  m_pVideo->PlayFrames(m_nTargetFrame, m_nTargetFrame);
  m_pVideo->m_bChanged = true;
  RebindVideo();
}

float CSpellBook::GetBookWidth() const { return GetTextureWidth(); }

float CSpellBook::GetBookHeight() const { return GetTextureHeight(); }

void CSpellBook::RebindVideo() {
  if (GetEffect() != nullptr) GetEffect()->RebindChangedTextures();
}
