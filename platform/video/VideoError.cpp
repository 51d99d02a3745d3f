/*
 * Asks FFmpeg to describe the code and falls back to the bare number when it has no description.
 */
#include "platform/video/VideoError.h"

extern "C" {
#include <libavutil/error.h>
}

std::string VideoErrorText(int result) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(result, text, sizeof text) < 0) return "error " + std::to_string(result);
  return text;
}
