// corvanex-soundgen: writes the demo content's sound files, made by the synthesizer here
// (nothing is sampled or copied).
//   corvanex-soundgen OUTDIR            every demo sound into OUTDIR
//   corvanex-soundgen --list            the file names, one a line
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/soundgen/DemoSounds.h"
#include "tools/soundgen/WaveWriter.h"

int main(int argc, char** argv) {
  using namespace nSoundGen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: corvanex-soundgen OUTDIR | --list\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--list") == 0) {
    for (const ST_DEMO_SOUND& sound : DemoSounds()) std::printf("%s\n", sound.name);
    return 0;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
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
