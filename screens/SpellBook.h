#pragma once
// The book of the code-built spell book: a video ("Spellbook.bik") whose frames show the book
// open at each of its four pages, 25 frames apart (rest frames 0, 25, 50, 75), with the page
// turns between them. Turning plays the video from where it stands to the page's rest frame,
// forward or backward; jumping shows the rest frame at once.
#include <memory>

#include "render/MeshObject2DRes.h"

class CTexture;

class CSpellBook : public CMeshObject2DRes {
 public:
  static constexpr int FRAMES_PER_PAGE = 25;

  // The quad with the effect "Spellbook", then a private changeable copy of "SpellBook" with
  // the video bound to "tSpellbook"; the quad takes the video's size; rests on frame 0.
  CSpellBook();
  ~CSpellBook() noexcept(false) override;

  // The render object's update (the 2D transform and the fixed steps); the video itself
  // steps with the texture updator.
  void Update(float elapsedMs) override;
  // Turning = the video has not reached the target frame yet.
  void FixedUpdate() override;

  // Plays the video once from its current frame to page * 25 (backward when the page lies
  // before the current frame). The page is kept within 0..3.
  void TurnTo(int page);
  // Shows frame page * 25 at once (page kept within 0..3).
  void JumpTo(int page);
  bool IsTurning() const { return m_bTurning; }

  int GetTargetFrame() const { return m_nTargetFrame; }
  CTexture* GetVideo() const { return m_pVideo.get(); }
  // The size of the video's current frame (0 without a video).
  float GetBookWidth() const;
  float GetBookHeight() const;

  std::unique_ptr<CTexture> m_pVideo;
  int m_nTargetFrame = 0;
  bool m_bTurning = false;

 private:
  void RebindVideo();
};
