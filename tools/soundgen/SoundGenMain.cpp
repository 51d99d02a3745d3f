// corvanex-soundgen: writes the demo content's sound files, made by the synthesizer here
// (nothing is sampled or copied).
//   corvanex-soundgen OUTDIR            every demo sound into OUTDIR
//   corvanex-soundgen --list            the file names, one a line
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/soundgen/DemoSounds.h"
#include "tools/soundgen/WaveWriter.h"

namespace {

// Returns 2 for a wrong call, 1 when the folder, a sound or a file fails, and 0 on success, --list
// included. The list and the files both come from DemoSounds, so the names printed are the names
// written.
int Run(int argc, char** argv) {
  using namespace nSoundGen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanex-soundgen OUTDIR | --list\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const ST_DEMO_SOUND& sound : DemoSounds()) std::printf("%s\n", sound.name);
    return 0;
  }
  if (argv[1][0] == '\0') {
    std::fprintf(stderr, "corvanex-soundgen: the output folder is empty\nusage: corvanex-soundgen OUTDIR | --list\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  // An existing folder is no error for create_directories, so a second run into it passes. When
  // the path is something else and no error was reported, the message falls back to "not a
  // folder".
  if (error || !std::filesystem::is_directory(out, error)) {
    std::fprintf(stderr, "corvanex-soundgen: cannot create the folder %s: %s\n", argv[1],
                 error ? error.message().c_str() : "not a folder");
    return 1;
  }
  // One signal is held in memory at a time. The first failure ends the run, and files written
  // before it stay in the folder.
  for (const ST_DEMO_SOUND& sound : DemoSounds()) {
    const CSignal signal = sound.make(sound.variant);
    if (sound.kind == E_SOUND_3D && signal.Channels() != 1) {
      std::fprintf(stderr, "corvanex-soundgen: %s is placed in the world and must be mono\n", sound.name);
      return 1;
    }
    if (!WriteWave((out / sound.name).string(), signal.Channels(), signal.Rate(), signal.ToPcm16())) {
      std::fprintf(stderr, "corvanex-soundgen: cannot write %s\n", (out / sound.name).string().c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // An exception, such as a failed allocation while a signal is built, becomes a message and
  // status 1.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvanex-soundgen: %s\n", e.what());
    return 1;
  }
}
