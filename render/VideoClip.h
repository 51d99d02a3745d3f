#pragma once
// A video shown full screen by its own message loop (the start-up videos and the scripts'
// "_PlayMovie", through PlayVideoClip): the video's texture on a screen rectangle, each
// frame presented when it is due. Nothing else is updated or drawn while it plays.
#include <string>
#include <vector>

#include "render/BinkFile.h"

class CSprite;

class CVideoClip {
 public:
  // Opens the video from the archives; the rectangle is the video's own size at (0, 0).
  CVideoClip(const std::string& name, int flags);
  virtual ~CVideoClip();
  CVideoClip(const CVideoClip&) = delete;
  CVideoClip& operator=(const CVideoClip&) = delete;

  void Draw(int x, int y, int w, int h);
  // Black, the current frame, and the back buffer to the screen.
  void Present();
  // Plays the video to its end, or until a close request or (after more than 20 frames
  // shown) the release of one of the keys (virtual-key codes).
  void Run(const std::vector<int>& keys);

  // Test seam: called after each frame the player presents, with the number of frames shown
  // so far; tests drive the player's keys through it and set it back to FrameShownNothing.
  // Production code never sets it.
  static void FrameShownNothing(unsigned shown);
  static inline void (*s_testSeamFrameShown)(unsigned shown) = &FrameShownNothing;

  NBinkFile::CBinkFile m_BinkFile;
  CSprite* m_pSprite = nullptr;

 private:
  // Takes the waiting messages; true when one of them ends the video.
  // skipKept: a skip key released too early, kept until the video may be skipped.
  bool PumpMessages(const std::vector<int>& keys, unsigned shown, bool* skipKept);
};
