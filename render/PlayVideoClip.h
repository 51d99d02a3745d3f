#pragma once
// The blocking full-screen video player: the video scaled to fit the screen size, centred,
// played to its end unless Escape, Enter or Space is released (after its first 20 frames)
// or the window is asked to close.
#include <string>

void PlayVideoClip(const std::string& name, unsigned width, unsigned height);

// Where a video of the given size is shown on a screen of the given size.
struct ST_VIDEO_PLACE {
  int x, y, w, h;
};
ST_VIDEO_PLACE FitVideoToScreen(unsigned videoWidth, unsigned videoHeight, unsigned width, unsigned height);
