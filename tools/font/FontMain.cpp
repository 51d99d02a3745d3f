// corvanex-font: makes the game's bitmap fonts and the colour swatches their text is tinted with.
//
//   corvanex-font font FONT.ttf OUTDIR NAME [--pixels N] [--outline R]
//       OUTDIR/NAME.dds (the glyph texture) and OUTDIR/NAME.dat (the 256 glyph records);
//       with R, every glyph is ringed with a dark edge R pixels wide
//   corvanex-font swatch OUT.tga|OUT.dds AARRGGBB
//       a picture of one colour: a 4 x 4 TGA picture, or an 8 x 8 DDS texture (A8R8G8B8) with
//       its mip levels for swatches that textured models show smaller than their size
//
// N is the size in pixels per em (default 28), R 0 to 4 (default 0). Exit status: 0 on success, 1 when a file
// cannot be made, 2 for a wrong command line.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/font/GlyphAtlas.h"
#include "tools/image/ImageFiles.h"
#include "tools/image/MipChain.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "corvanex-font: " << problem << "\n"
            << "usage: corvanex-font font FONT.ttf OUTDIR NAME [--pixels N] [--outline R]\n"
            << "       corvanex-font swatch OUT.tga|OUT.dds AARRGGBB\n";
  return 2;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::cerr << "corvanex-font: cannot write " << path.string() << "\n";
  return static_cast<bool>(out);
}

bool ParseUnsigned(const std::string& text, int base, unsigned long max, unsigned long& value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, base);
  return *end == '\0' && value <= max;
}

int MakeFont(const std::vector<std::string>& args) {
  if (args.size() < 4 || args.size() % 2 != 0)
    return Usage("font needs FONT.ttf OUTDIR NAME [--pixels N] [--outline R]");
  unsigned long pixels = 28, outline = 0;
  bool pixelsGiven = false, outlineGiven = false;
  for (std::size_t i = 4; i < args.size(); i += 2) {
    if (args[i] == "--pixels" && !pixelsGiven) {
      pixelsGiven = true;
      if (!ParseUnsigned(args[i + 1], 10, 256, pixels) || pixels < 4) return Usage("--pixels takes 4 to 256");
    } else if (args[i] == "--outline" && !outlineGiven) {
      outlineGiven = true;
      if (!ParseUnsigned(args[i + 1], 10, 4, outline)) return Usage("--outline takes 0 to 4");
    } else {
      return Usage("unknown or repeated option " + args[i]);
    }
  }
  CGlyphAtlas atlas;
  std::string error;
  if (!atlas.Build(args[1], static_cast<unsigned>(pixels), error)) {
    std::cerr << "corvanex-font: " << error << "\n";
    return 1;
  }
  atlas.AddOutline(static_cast<unsigned>(outline));
  const std::filesystem::path dir = args[2];
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  const std::string& name = args[3];
  const bool ok = WriteFile(dir / (name + ".dds"), MakeDdsA8R8G8B8(atlas.GetWidth(), atlas.GetHeight(),
                                                                  atlas.GetPixels())) &&
                  WriteFile(dir / (name + ".dat"), atlas.GlyphRecords());
  return ok ? 0 : 1;
}

int MakeSwatch(const std::vector<std::string>& args) {
  unsigned long colour = 0;
  if (args.size() != 3 || !ParseUnsigned(args[2], 16, 0xFFFFFFFFul, colour))
    return Usage("swatch needs OUT.tga|OUT.dds AARRGGBB");
  const std::filesystem::path out = args[1];
  std::error_code ignored;
  if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ignored);
  // The DDS texture is 8 x 8: the default texture quality drops its largest level.
  if (out.extension() == ".dds") {
    CMipChain chain(8, 8, std::vector<std::uint32_t>(64, static_cast<std::uint32_t>(colour)));
    return WriteFile(out, chain.Dds(CMipChain::DF_A8R8G8B8)) ? 0 : 1;
  }
  return WriteFile(out, MakeTga32(4, 4, std::vector<std::uint32_t>(16, static_cast<std::uint32_t>(colour)))) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  if (args[0] == "font") return MakeFont(args);
  if (args[0] == "swatch") return MakeSwatch(args);
  return Usage("unknown command " + args[0]);
}
