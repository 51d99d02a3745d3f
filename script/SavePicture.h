#pragma once
// Whether a save's picture file is one the save and load screens show. The game writes a
// save's picture itself, Config.SaveWidth x Config.SaveHeight pixels (256 x 192), as a JPEG
// of a few ten thousand bytes; a slot shows a file only when it is a regular file of at most
// MAX_SAVE_PICTURE_BYTES whose header gives at most MAX_SAVE_PICTURE_WIDTH x
// MAX_SAVE_PICTURE_HEIGHT pixels. The header is read before anything is decoded, so a file
// claiming a larger picture (a PNG of 4096 x 4096 packs into 75 KB, and five of them would
// hold the Load screen for seconds and hundreds of megabytes) costs nothing: its slot shows
// "No picture". The scripts ask through the global SavePictureFits(path).
#include <cstddef>
#include <string>

namespace nScript {

constexpr unsigned MAX_SAVE_PICTURE_WIDTH = 256;
constexpr unsigned MAX_SAVE_PICTURE_HEIGHT = 192;
constexpr std::size_t MAX_SAVE_PICTURE_BYTES = 1u << 20;

bool SavePictureFits(const std::string& path);

}  // namespace nScript
