#pragma once
// The notes book's picture: a video ("Notes.bik") whose frames hold the page turns. Between
// turns the video rests on the page's frame and a still picture of the open page stands
// over it ("Notcl<frame>.tga", effect "NotesPage"); the page's mask
// ("maskSelectNotes<frame>.bmp") goes to the owner's mask manager, so that the cursor finds
// the next-page (byte 100) and previous-page (byte 200) areas of that page.
//
// Pages sit at five positions of the video: pages 0, 1 and 2, the odd pages from 3 on and
// the even pages from 4 on; each position rests on one frame when the page is the last and
// on another when more pages follow (odd pages from 5 on rest on 228 / 242 with the odd
// position's pictures). Every frame, picture and mask choice is kept inside its table and
// inside the video's frames.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/MeshObject2DRes.h"

class CMaskControlsManager;
class CMaskTexture;
class CScene;
class CTexture;

class CNotesBook : public CMeshObject2DRes {
 public:
  static constexpr int POSITION_COUNT = 5;
  static constexpr const char* VIDEO_NAME = "Notes.bik";
  // Where the page picture stands on the book.
  static constexpr float PAGE_OFFSET_X = 182.0f;
  static constexpr float PAGE_OFFSET_Y = 43.0f;

  // Loads the video, the ten stills and the ten masks; the page picture goes to the owner's
  // collector (owned there). Either may be null in tests that need no owner or manager.
  CNotesBook(CScene* owner, CMaskControlsManager* maskManager);
  ~CNotesBook() noexcept(false) override;

  // Appends a page; it counts as new until it is reached.
  void AddPage(const std::string& text);
  // Shows a page without the turning animation (the video steps onto its rest frame);
  // nothing for a page at or above the page count.
  void SetPage(std::uint16_t page);
  // Turns one page on / back; nothing on the last / first page.
  void NextPage();
  void PrevPage();

  int GetVideoWidth() const;
  int GetVideoHeight() const;
  bool IsTurning() const { return m_bTurning; }

  // Keeps the page picture on the book and ends a turn when the video reaches its target.
  void FixedUpdate() override;

  // --- The frame tables (pure).
  // The position (0..4) of a page.
  static int GetPosition(int page);
  // The rest frame of a page: T(p); `last` when the page is the last one.
  static int GetTurnFrame(int page, bool last);
  // The frame a turn onto page p (p >= 1) starts from: where page p - 1 rests with more
  // pages following.
  static int GetNextStartFrame(int page);
  // The frame a turn back onto page p (p >= 3) starts from; `leftWasLast` when the page left
  // was the last one. Pages 0..2 start from the video's current frame (-1 here).
  static int GetPrevStartFrame(int page, bool leftWasLast);
  // The still picture / mask name of a position: "Notcl<frame>.tga", "maskSelectNotes<frame>.bmp".
  static std::string GetStillName(int position, bool last);
  static std::string GetMaskName(int position, bool last);

  // --- State for the scene and tests.
  int GetCurrentPage() const { return m_nCurrentPage; }
  std::size_t GetPageCount() const { return m_Pages.size(); }
  const std::vector<std::string>& GetPages() const { return m_Pages; }
  std::uint16_t GetNewPages() const { return m_nNewPages; }
  std::uint16_t GetTargetFrame() const { return m_nTargetFrame; }
  bool IsTurnHandled() const { return m_bTurnHandled; }
  CTexture* GetVideo() const { return m_pVideo; }
  CMeshObject2DRes* GetPagePicture() const { return m_pPagePicture; }
  CTexture* GetStill(int position, bool last) const;
  CMaskTexture* GetMask(int position, bool last) const;

 private:
  // Plays the video once from `from` to `to` (both kept inside its frames), hides the page
  // picture and starts a turn towards `to`.
  void StartTurn(int from, int to);
  void EndTurn();
  bool IsLastPage(int page) const;

  int m_nCurrentPage = 0;
  std::vector<std::string> m_Pages;
  std::uint16_t m_nNewPages = 0;
  CTexture* m_pVideo = nullptr;
  std::array<std::array<CTexture*, 2>, POSITION_COUNT> m_Stills{};     // {last, more}, owned
  std::array<std::array<CMaskTexture*, 2>, POSITION_COUNT> m_Masks{};  // {last, more}, owned
  CMeshObject2DRes* m_pPagePicture = nullptr;
  CScene* m_pOwner = nullptr;
  bool m_bTurnHandled = false;
  std::uint16_t m_nTargetFrame = 0;
  CMaskControlsManager* m_pMaskManager = nullptr;
  bool m_bTurning = false;
};
