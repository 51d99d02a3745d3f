// corvanex-videogen: writes the demo content's start-up videos ("StudioLogo.bik",
// "logo.bik", "intro.bik") and the product logo ("ProductLogo.bik"), short original clips
// of moving shapes with a tone, and the code-built spell book's videos (SpellBookClips.h),
// into a folder. The names are the game's; the files are
// AVI/MPEG-4, which the video layer recognises by their content.
//   corvanex-videogen OUT_DIR
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/videogen/DemoClipWriter.h"
#include "tools/videogen/SpellBookClips.h"
#include "tools/videogen/NotesVideo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: corvanex-videogen OUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct SClip {
    const char* name;
    std::uint32_t backdrop, shape;
    int frames;
  };
  const SClip clips[] = {{"StudioLogo.bik", 0x182848, 0xE0C040, 30},
                         {"logo.bik", 0x401818, 0x40C0E0, 30},
                         {"intro.bik", 0x183818, 0xE06040, 45},
                         {"ProductLogo.bik", 0x282828, 0xC0C0C0, 12}};
  for (const SClip& c : clips) {
    ST_DEMO_CLIP clip;
    clip.backdrop = c.backdrop;
    clip.shape = c.shape;
    clip.frames = c.frames;
    std::string error;
    if (!CDemoClipWriter::Write((dir / c.name).string(), clip, &error)) {
      std::cerr << "corvanex-videogen: " << c.name << ": " << error << "\n";
      return 1;
    }
  }
  std::string error;
  if (!WriteSpellBookClips(dir, &error)) {
    std::cerr << "corvanex-videogen: " << error << "\n";
    return 1;
  }
  if (!WriteNotesVideo(dir, &error)) {
    std::cerr << "corvanex-videogen: Notes.bik: " << error << "\n";
    return 1;
  }
  return 0;
}
