#pragma once
// The clip list text written beside an animated model: one line per animation clip, its
// name (white space replaced by '_'), first frame and last frame on the model's frame axis,
// so that scripts can name the ranges ({mesh name, first, last, weight}).
#include <string>
#include <vector>

#include "tools/model/converter/AnimationSampler.h"

class CClipList {
 public:
  static std::string Text(const std::vector<ST_CLIP>& clips);
  // Throws CModelError when the file cannot be written.
  static void Write(const std::string& path, const std::vector<ST_CLIP>& clips);
};
