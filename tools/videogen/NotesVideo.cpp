#include "tools/videogen/NotesVideo.h"

#include "tools/videogen/DemoClipWriter.h"

ST_DEMO_CLIP NotesVideoClip() {
  ST_DEMO_CLIP clip;
  clip.width = 512;
  clip.height = 320;
  clip.frames = 243;
  clip.framesPerSecond = 25;
  clip.backdrop = 0x5A3A20;  // the leather of the cover
  clip.shape = 0xE8DCC0;     // the paper of the turning page
  clip.sound = false;
  clip.keyFrameInterval = 1;  // every frame a key frame: exact frames both ways
  clip.quantiser = 8;         // flat colours: a coarse step keeps the file small
  return clip;
}

bool WriteNotesVideo(const std::filesystem::path& dir, std::string* error) {
  return CDemoClipWriter::Write((dir / "Notes.bik").string(), NotesVideoClip(), error);
}
