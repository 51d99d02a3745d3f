#pragma once
// The text of an FFmpeg result code, for the video layer's error reports.
#include <string>

std::string VideoErrorText(int result);
