/*
 * Shows the pages of a book by playing stretches of one video and laying a still picture over the
 * frame where it stops. SetPage, NextPage and PrevPage choose the page and hand a start and a
 * target frame to StartTurn, which hides the still. FixedUpdate watches the video and calls
 * EndTurn once when the target is reached; that shows the matching still, sets the mask and counts
 * down the new pages. Page numbers start at 0, and the frame tables depend on whether a page is
 * the last.
 */
#include "screens/NotesBook.h"

#include <algorithm>
#include <cstdio>

#include "core/Scene.h"
#include "gui/MaskControlsManager.h"
#include "gui/MaskTexture.h"
#include "render/Effect.h"
#include "render/Texture.h"
#include "render/TextureNode.h"

namespace {

// The rest frames of the five positions: {last page, more pages follow}.
constexpr int POSITION_FRAMES[CNotesBook::POSITION_COUNT][2] = {{0, 14}, {46, 58}, {92, 104}, {138, 150}, {184, 195}};
// Odd pages from 5 on rest here, with the pictures and masks of the odd position.
constexpr int LATE_ODD_FRAMES[2] = {228, 242};

std::string FrameName(const char* prefix, int frame, const char* extension) {
  // Three digits with leading zeros: frame 46 with "Notcl" and ".tga" gives "Notcl046.tga".
  char number[8];
  std::snprintf(number, sizeof number, "%03d", frame);
  return std::string(prefix) + number + extension;
}

// The column order {last, more} is shared by the frame tables, m_Stills and m_Masks, so it must
// change in all of them together.
int Column(bool last) { return last ? 0 : 1; }

}  // namespace

CNotesBook::CNotesBook(CScene* owner, CMaskControlsManager* maskManager)
    : CMeshObject2DRes("Notesbook"), m_pOwner(owner), m_pMaskManager(maskManager) {
  LoadEffect("Notesbook", true);
  m_pVideo = new CTexture(VIDEO_NAME, 0);
  if (GetEffect() != nullptr) GetEffect()->SetTexture("tNotesbook", m_pVideo);
  // The size comes from the video's current frame, so the video has to be loaded first.
  SetSize(static_cast<float>(GetVideoWidth()), static_cast<float>(GetVideoHeight()));

  for (int position = 0; position < POSITION_COUNT; ++position) {
    for (bool last : {true, false}) {
      const auto p = static_cast<std::size_t>(position), c = static_cast<std::size_t>(Column(last));
      m_Stills[p][c] = new CTexture(GetStillName(position, last), 0);
      m_Masks[p][c] = new CMaskTexture(GetMaskName(position, last));
    }
  }

  m_pPagePicture = new CMeshObject2DRes("NotesPage");
  m_pPagePicture->SetTexture(m_Stills[0][0]);
  m_pPagePicture->SetSize(0.0f, 0.0f);
  if (m_pOwner != nullptr) m_pOwner->AddObject(m_pPagePicture);
  m_bTurnHandled = false;
  m_bTurning = false;
  // There are no pages yet, so this returns without starting a turn. As m_bTurnHandled is false
  // and the target is 0, the first FixedUpdate that finds the video on frame 0 still calls
  // EndTurn, which sets the first picture and mask.
  SetPage(0);
}

CNotesBook::~CNotesBook() noexcept(false) {
  // The page picture belongs to the owner's list when there is an owner; otherwise to the book.
  if (m_pOwner == nullptr) delete m_pPagePicture;
  m_pPagePicture = nullptr;
  // The effect lets go of the video before the video is deleted, so it keeps no dangling texture.
  if (GetEffect() != nullptr) GetEffect()->SetTexture("tNotesbook", nullptr);
  delete m_pVideo;
  for (auto& pair : m_Stills)
    for (CTexture*& still : pair) {
      delete still;
      still = nullptr;
    }
  for (auto& pair : m_Masks)
    for (CMaskTexture*& mask : pair) {
      delete mask;
      mask = nullptr;
    }
}

void CNotesBook::AddPage(const std::string& text) {
  m_Pages.push_back(text);
  // The count stops at 65535 instead of wrapping round to 0.
  if (m_nNewPages < UINT16_MAX) ++m_nNewPages;
}

void CNotesBook::SetPage(std::uint16_t page) {
  if (page >= m_Pages.size()) return;
  m_nCurrentPage = page;
  const int target = GetTurnFrame(page, IsLastPage(page));
  // The video plays just the step onto the rest frame: page 1 of 3 goes from 57 to 58. Frame 0 has
  // none before it, so it starts on itself.
  StartTurn(target == 0 ? 0 : target - 1, target);
}

void CNotesBook::NextPage() {
  if (m_Pages.empty() || IsLastPage(m_nCurrentPage)) return;
  const int page = m_nCurrentPage + 1;
  m_nCurrentPage = page;
  // Of three pages, turning from 0 to 1 plays 14 to 58, and from 1 to the last page 58 to 92.
  StartTurn(GetNextStartFrame(page), GetTurnFrame(page, IsLastPage(page)));
}

void CNotesBook::PrevPage() {
  if (m_nCurrentPage <= 0) return;
  // Must be asked before m_nCurrentPage changes, as it concerns the page being left.
  const bool leftWasLast = IsLastPage(m_nCurrentPage);
  const int page = m_nCurrentPage - 1;
  m_nCurrentPage = page;
  int from = GetPrevStartFrame(page, leftWasLast);
  // Pages 0 to 2 have no start frame in the tables: turning back from page 1 begins wherever the
  // video stands.
  if (from < 0) from = m_pVideo != nullptr ? m_pVideo->GetCurrentFrame() : 0;
  // Turning back, the page always has a page after it. Odd pages from 5 on turn back onto
  // the odd position's frame, as page 3 does.
  const int target = page >= 3 ? POSITION_FRAMES[GetPosition(page)][1] : GetTurnFrame(page, false);
  // From page 6, the last, back to page 5 this plays 184 to 150.
  StartTurn(from, target);
}

int CNotesBook::GetVideoWidth() const {
  CTextureNode* node = m_pVideo != nullptr ? m_pVideo->GetNode(static_cast<unsigned>(m_pVideo->GetCurrentFrame())) : nullptr;
  return node != nullptr ? static_cast<int>(node->GetWidth()) : 0;
}

int CNotesBook::GetVideoHeight() const {
  CTextureNode* node = m_pVideo != nullptr ? m_pVideo->GetNode(static_cast<unsigned>(m_pVideo->GetCurrentFrame())) : nullptr;
  return node != nullptr ? static_cast<int>(node->GetHeight()) : 0;
}

void CNotesBook::FixedUpdate() {
  CMeshObject2DRes::FixedUpdate();
  if (m_pPagePicture != nullptr)
    m_pPagePicture->SetPosition(GetPositionX() + PAGE_OFFSET_X, GetPositionY() + PAGE_OFFSET_Y);
  // The video stays on its target after a turn, so m_bTurnHandled is what keeps EndTurn from
  // running again at every update.
  if (m_pVideo != nullptr && m_pVideo->GetCurrentFrame() == m_nTargetFrame && !m_bTurnHandled) {
    EndTurn();
    m_bTurning = false;
  }
}

int CNotesBook::GetPosition(int page) {
  // A negative page counts as page 0, so the result is always a valid row of POSITION_FRAMES.
  if (page <= 2) return std::max(page, 0);
  return page % 2 == 1 ? 3 : 4;
}

int CNotesBook::GetTurnFrame(int page, bool last) {
  if (page >= 5 && page % 2 == 1) return LATE_ODD_FRAMES[Column(last)];
  return POSITION_FRAMES[GetPosition(page)][Column(last)];
}

int CNotesBook::GetNextStartFrame(int page) {
  if (page <= 0) return 0;
  if (page <= 3) return POSITION_FRAMES[page - 1][1];  // 14, 58, 104
  // Later pages share two starts: page 5 begins at 195 and page 6 at 150.
  return page % 2 == 0 ? POSITION_FRAMES[3][1] : POSITION_FRAMES[4][1];  // 150, 195
}

int CNotesBook::GetPrevStartFrame(int page, bool leftWasLast) {
  if (page < 3) return -1;
  // Back onto an odd page: from where the even page rests; onto an even page: from where
  // the late odd page rests.
  if (page % 2 == 1) return POSITION_FRAMES[4][Column(leftWasLast)];
  return LATE_ODD_FRAMES[Column(leftWasLast)];
}

std::string CNotesBook::GetStillName(int position, bool last) {
  // A position out of range gives the name of the nearest one, whereas GetStill and GetMask answer
  // null for it.
  const int p = std::clamp(position, 0, POSITION_COUNT - 1);
  return FrameName("Notcl", POSITION_FRAMES[p][Column(last)], ".tga");
}

std::string CNotesBook::GetMaskName(int position, bool last) {
  const int p = std::clamp(position, 0, POSITION_COUNT - 1);
  return FrameName("maskSelectNotes", POSITION_FRAMES[p][Column(last)], ".bmp");
}

CTexture* CNotesBook::GetStill(int position, bool last) const {
  if (position < 0 || position >= POSITION_COUNT) return nullptr;
  return m_Stills[static_cast<std::size_t>(position)][static_cast<std::size_t>(Column(last))];
}

CMaskTexture* CNotesBook::GetMask(int position, bool last) const {
  if (position < 0 || position >= POSITION_COUNT) return nullptr;
  return m_Masks[static_cast<std::size_t>(position)][static_cast<std::size_t>(Column(last))];
}

void CNotesBook::StartTurn(int from, int to) {
  // A video shorter than the book's frames ends the turn on its last frame instead of
  // waiting for a frame it never shows.
  const int top = m_pVideo != nullptr ? std::max(0, static_cast<int>(m_pVideo->GetFrameCount()) - 1) : 0;
  // With 200 frames, a target of 228 becomes 199. The target is stored after clamping, since
  // FixedUpdate compares it with the frame really shown.
  to = std::clamp(to, 0, top);
  from = std::clamp(from, 0, top);
  m_nTargetFrame = static_cast<std::uint16_t>(to);
  if (m_pVideo != nullptr) m_pVideo->PlayFrames(from, to);
  if (m_pPagePicture != nullptr) m_pPagePicture->Hide();
  // Clearing this lets FixedUpdate end the new turn, even when it replaces one still running.
  m_bTurnHandled = false;
  m_bTurning = true;
}

void CNotesBook::EndTurn() {
  if (m_pPagePicture != nullptr) m_pPagePicture->Show();
  m_bTurnHandled = true;
  const int position = GetPosition(m_nCurrentPage);
  const bool lastPage = m_Pages.empty() || IsLastPage(m_nCurrentPage);
  if (m_pPagePicture != nullptr) {
    m_pPagePicture->SetTexture(GetStill(position, lastPage));
    // The stills may differ in size; 0 by 0 means the picture's own size.
    m_pPagePicture->SetSize(0.0f, 0.0f);
  }
  // The page's mask follows the frame the video rests on (a page turned back onto rests on
  // its more-pages frame).
  const int frame = m_pVideo != nullptr ? m_pVideo->GetCurrentFrame() : 0;
  // The second test is for late odd pages: page 5 as the last rests on 228, which is not in its
  // position's row. Turned back onto, it rests on 150, and both tests fail.
  const bool lastMask = frame == POSITION_FRAMES[position][0] || frame == GetTurnFrame(m_nCurrentPage, true);
  if (m_pMaskManager != nullptr) m_pMaskManager->SetMask(GetMask(position, lastMask));
  // Counts down only on the first page still new. Of 5 pages with 2 new, page 3 matches (3 + 2)
  // and leaves 1, then page 4 matches (4 + 1) and leaves 0. Jumping straight to page 4 matches
  // nothing and leaves 2.
  if (m_nNewPages > 0 && static_cast<std::size_t>(m_nCurrentPage) + m_nNewPages == m_Pages.size()) --m_nNewPages;
}

bool CNotesBook::IsLastPage(int page) const {
  // Adding 1 to the page avoids subtracting from an unsigned size, and an index past the end also
  // counts as last.
  return m_Pages.empty() || static_cast<std::size_t>(page) + 1 >= m_Pages.size();
}
