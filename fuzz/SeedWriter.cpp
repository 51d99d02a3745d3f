// Writes the fuzz targets' starting inputs, small valid files of each kind:
//   fuzz_seeds OUTDIR CONTENTDIR  ->  OUTDIR/<target>/...
// archives and bitmaps from the tests' hand-built fixtures, effects from the demo content
// and a few of their own, DDS headers of every format, texture names of every rule,
// images written by the layer's encoders and by the tests' builders, keyword text files
// for the disk reader, script text and pattern calls.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/JpegCodec.h"
#include "platform/LittleEndian.h"
#include "platform/PngCodec.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/BitmapFixture.h"
#include "tests/platform/ImageFileFixture.h"
#include "tests/mesh/SkinFixtures.h"
#include "tests/terrain/QuadTreeTestTree.h"
#include "tools/model/write/GdlWriter.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  CArchiveFixture::Write(path, std::string(bytes.begin(), bytes.end()));
}

CBitmapFixture Picture(std::uint16_t bits, std::int32_t width, std::int32_t height) {
  CBitmapFixture bmp;
  bmp.m_nBits = bits;
  bmp.m_nWidth = width;
  bmp.m_nHeight = height;
  if (bits <= 8) {
    for (std::uint32_t i = 0; i < (1u << bits); ++i) bmp.m_Palette.push_back(i * 0x00010203u);
  }
  bmp.ClearPixels();
  for (std::size_t i = 0; i < bmp.m_sPixels.size(); ++i) bmp.m_sPixels[i] = static_cast<char>(i * 37 + 11);
  return bmp;
}


// Effects: the demo content's files, and one that uses the forms they do not.
void WriteEffectSeeds(const fs::path& out, const fs::path& content) {
  for (const fs::directory_entry& entry : fs::directory_iterator(content))
    if (entry.path().extension() == ".fx")
      fs::copy_file(entry.path(), out / entry.path().filename(), fs::copy_options::overwrite_existing);
  CArchiveFixture::Write(out / "forms.fx", R"(shared int dwColour = 0xFF102030;
float4 vTint = float4(1, 0.5, 0.25, 1.0f);
float fList[3] = {{1}, {2}, {-3e2}};
matrix mWorld : WORLD < string UIName = "w"; >;
bool bOn = true;
texture tBase;
string sBase = "base.tga";
sampler sBase2D = sampler_state { Texture = (tBase); AddressU = D3DTADDRESS_WRAP; MipMapLodBias = -0.5; };
technique T0 <int n = 1;> {
  pass P0 {
    VertexShader = compile vs_2_0 VS();
    PixelShader = NULL;
    ColorWriteEnable = Red | Green | 0x8;
    FogColor = {1, 0, 0, 1};
    TextureFactor = <dwColour>;
    WorldTransform[0] = <mWorld>;
    ColorArg1[1] = Texture | Complement;
    Sampler[2] = sBase2D;
    LightEnable[3] = true;
    MaterialDiffuse = <vTint>;
    FogStart = 1.5e1;
    StencilRef = -1;
  }
}
glsl { float Half(float x) { return x * 0.5; } }
vertex_shader VS { void main() { gl_Position = iPosition * mWorld; } }
)");
  // Numbers at the ends of their ranges (one step beyond is an error).
  CArchiveFixture::Write(out / "ranges.fx", R"(int iLow = -2147483648;
int iHigh = 0xFFFFFFFF;
float fHigh = 3.4e38;
technique T { pass P { AlphaRef = 4294967295; StencilRef = -2147483648; FogEnd = -3.4e38; } }
)");
}

// A DDS file: the header for the format fields, then `levels` levels of w x h halving.
std::vector<std::uint8_t> Dds(unsigned w, unsigned h, unsigned mips, std::uint32_t flags, std::uint32_t fourCC,
                              unsigned bits, std::uint32_t green, std::uint32_t alpha) {
  std::vector<std::uint8_t> file(128, 0);
  WriteLE32(&file[0], 0x20534444);  // "DDS "
  WriteLE32(&file[4], 124);
  WriteLE32(&file[12], h);
  WriteLE32(&file[16], w);
  WriteLE32(&file[28], mips);
  WriteLE32(&file[80], flags);
  WriteLE32(&file[84], fourCC);
  WriteLE32(&file[88], bits);
  WriteLE32(&file[96], green);
  WriteLE32(&file[104], alpha);
  const bool compressed = (flags & 4) != 0;
  for (unsigned level = 0; level < (mips == 0 ? 1 : mips); ++level) {
    const std::size_t bytes = compressed ? std::size_t{(w + 3) / 4} * ((h + 3) / 4) * ((fourCC >> 24) == '1' ? 8 : 16)
                                         : std::size_t{w} * h * (bits / 8);
    for (std::size_t i = 0; i < bytes; ++i) file.push_back(static_cast<std::uint8_t>(i * 29 + level));
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return file;
}

void WriteDdsSeeds(const fs::path& out, const fs::path& content) {
  const fs::path grass = content / "textures/grass.dds";
  if (fs::exists(grass)) fs::copy_file(grass, out / "grass.dds", fs::copy_options::overwrite_existing);
  WriteBytes(out / "dxt1-mips.dds", Dds(16, 8, 5, 4, 0x31545844, 0, 0, 0));
  WriteBytes(out / "dxt5.dds", Dds(4, 4, 0, 4, 0x35545844, 0, 0, 0));
  WriteBytes(out / "r3g3b2.dds", Dds(4, 2, 2, 0x40, 0, 8, 0, 0));
  WriteBytes(out / "r5g6b5.dds", Dds(4, 4, 3, 0x40, 0, 16, 0x07E0, 0));
  WriteBytes(out / "a1r5g5b5.dds", Dds(2, 2, 2, 0x41, 0, 16, 0x03E0, 0x8000));
  WriteBytes(out / "x4r4g4b4.dds", Dds(2, 2, 1, 0x40, 0, 16, 0x00F0, 0));
  WriteBytes(out / "v8u8.dds", Dds(2, 2, 1, 0x80000, 0, 16, 0xFF00, 0));
  WriteBytes(out / "r8g8b8.dds", Dds(2, 2, 2, 0x40, 0, 24, 0xFF00, 0));
  WriteBytes(out / "a8r8g8b8.dds", Dds(4, 1, 3, 0x41, 0, 32, 0xFF00, 0xFF000000u));
  WriteBytes(out / "a2b10g10r10.dds", Dds(1, 1, 1, 0x41, 0, 32, 0xFFC00, 0xC0000000u));
}

void WriteTextureNameSeeds(const fs::path& out) {
  const char* names[] = {"Grass", "grass.dds", "a_4_2_fire.tga", "a_3_1_smoke", "a_2_0.5_Water.PNG x", "intro.bik",
                         "ui\\Cursor.tga", "abc"};
  int i = 0;
  for (const char* name : names) CArchiveFixture::Write(out / ("name" + std::to_string(i++)), name);
}

// Pixels of a small picture with every channel changing, alpha included.
std::vector<std::uint32_t> Pixels(unsigned w, unsigned h) {
  std::vector<std::uint32_t> argb(std::size_t{w} * h);
  for (std::size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<std::uint32_t>(i * 0x9E3779B1u) | 0x3F000000u;
  return argb;
}

void WriteImageSeeds(const fs::path& out) {
  std::vector<std::uint8_t> file;
  if (EncodeJpeg(Pixels(9, 7).data(), 9, 7, 75, &file)) WriteBytes(out / "photo.jpg", file);
  if (EncodeJpeg(Pixels(1, 1).data(), 1, 1, 20, &file)) WriteBytes(out / "dot.jpg", file);
  if (EncodePng(Pixels(5, 3).data(), 5, 3, &file)) WriteBytes(out / "alpha.png", file);
  // PNG colour types the encoder does not write: grey with a transparent value, a 2-bit
  // palette with alpha, 16-bit colour.
  WriteBytes(out / "grey.png", image_fixture::MakePng(2, 1, 8, 0, {0, 0x40, 0x41}, {{"tRNS", {0, 0x40}}}));
  WriteBytes(out / "palette.png", image_fixture::MakePng(3, 1, 2, 3, {0, 0x18},
                                                         {{"PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255}}, {"tRNS", {0, 0x80}}}));
  WriteBytes(out / "deep.png", image_fixture::MakePng(1, 1, 16, 2, {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}));
  CArchiveFixture::Write(out / "palette.bmp", Picture(8, 3, 2).Build());
  CArchiveFixture::Write(out / "colour.bmp", Picture(24, 3, 2).Build());
  CBitmapFixture fields = Picture(16, 2, -2);
  fields.m_nCompression = 3;
  for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) CBitmapFixture::PutU32(fields.m_sExtra, mask);
  CArchiveFixture::Write(out / "fields.bmp", fields.Build());
  // TGA: raw 24-bit top row first, run-length 32-bit, and an 8-bit colour map.
  WriteBytes(out / "raw.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, 1, 2, 3, 4, 5, 6});
  WriteBytes(out / "packed.tga", {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8,
                                  0x83, 1, 2, 3, 4, 0x01, 5, 6, 7, 8, 9, 10, 11, 12});
  WriteBytes(out / "mapped.tga", {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0x20,
                                  0, 0, 255, 255, 255, 255, 0, 1});
}

// Keyword files: a cursor list, an input binding list, and the forms the scanner knows.
void WriteKeywordSeeds(const fs::path& out) {
  CArchiveFixture::Write(out / "cursors.dat",
                         "// cursors\n#cursors {\n  Arrow \"cursor.tga\" 0 0\n  Wait \"wait.tga\" 15.5 -2\n}\n");
  CArchiveFixture::Write(out / "bindings.cfg", "Up UP\nDown DOWN\nFire LCONTROL\n");
  CArchiveFixture::Write(out / "forms.dat", "/* block */ #scene name { #background a 1 2 \"quoted text\" 1e3 -.5 }\n");
}

// Keyword text files on the disk: the camera keys, display settings in blocks and lines
// with every comment form, and CR LF line ends.
void WriteDatFileSeeds(const fs::path& out) {
  CArchiveFixture::Write(out / "camera.cfg",
                         "// camera keys\n#CameraForward W\n#CameraBack S /* back */\n#CameraLeft A;\n"
                         "#CameraRight D\n#CameraUp Q\n#CameraDown E\n#GamePause P\n#CameraToggle C\n");
  CArchiveFixture::Write(out / "display.cfg",
                         "#fullscreen 1\n#resolution { 800 600, 1024 768\n  1280.5 -.5 }\n#texturequality +2.\n");
  CArchiveFixture::Write(out / "crlf.cfg", "#resolution 800\r\n600\r\n#fullscreen\t0\r\n");
}

// "input.dat": a uint32 length and frames {held keys, key events, button events, motion}.
void WriteInputReplaySeeds(const fs::path& out) {
  std::vector<std::uint8_t> frame = {1, 57, 0x80, 1, 57, 1, 1, 0};
  for (float motion : {3.0f, -2.0f, 120.0f}) {
    std::uint8_t bytes[4];
    WriteLE32(bytes, std::bit_cast<std::uint32_t>(motion));
    frame.insert(frame.end(), bytes, bytes + 4);
  }
  std::vector<std::uint8_t> file(4);
  for (int i = 0; i < 3; ++i) file.insert(file.end(), frame.begin(), frame.end());
  WriteLE32(file.data(), static_cast<std::uint32_t>(file.size() - 4));
  WriteBytes(out / "three-frames.dat", file);
  WriteBytes(out / "empty.dat", {0, 0, 0, 0});
}

// Horizon files of depth 1 and 64 sectors (the fuzz target's shape): records that hide
// and records that see, and one block too few.
void WriteHorizonSeeds(const fs::path& out) {
  std::vector<std::uint8_t> file;
  for (unsigned record = 0; record < 5 * 64 * 8; ++record) {
    const float values[4] = {record % 3 == 0 ? 0.5f : 0.02f, -1.0f, 0.0f, static_cast<float>(record % 97) * 10.0f};
    for (float value : values) {
      std::uint8_t bytes[4];
      WriteLE32(bytes, std::bit_cast<std::uint32_t>(value));
      file.insert(file.end(), bytes, bytes + 4);
    }
  }
  WriteBytes(out / "depth1.dat", file);
  file.resize(4 * 64 * 8 * 16);
  WriteBytes(out / "short.dat", file);
}

// Terrain quadtree files of depth 2 (the fuzz target's): a flat grid, one whose leaves list
// neighbours, and one cut inside its indices.
void WriteQuadTreeSeeds(const fs::path& out) {
  CQuadTreeData tree;
  CQuadTreeTestTree::Make(tree, 2, 10.0f);
  WriteBytes(out / "grid.dat", tree.Serialize());
  tree.ForEachLeaf([](ST_QUAD_NODE& leaf) {
    leaf.neighbours[0] = {(leaf.cellX + 1) % 4, leaf.cellZ};
    leaf.neighbours[1] = {leaf.cellX, (leaf.cellZ + 3) % 4};
  });
  std::vector<std::uint8_t> bytes = tree.Serialize();
  WriteBytes(out / "neighbours.dat", bytes);
  bytes.resize(bytes.size() - 7);
  WriteBytes(out / "cut.dat", bytes);
}

// Font glyph tables (256 records of 9 floats): a plain one, one record short, one with a
// NaN.
void WriteGlyphTableSeeds(const fs::path& out) {
  std::vector<std::uint8_t> file;
  for (unsigned record = 0; record < 256 * 9; ++record) {
    const float value = record % 9 == 0 ? 0.25f + static_cast<float>(record % 7) * 0.1f : (record % 5) * 0.2f;
    std::uint8_t bytes[4];
    WriteLE32(bytes, std::bit_cast<std::uint32_t>(value));
    file.insert(file.end(), bytes, bytes + 4);
  }
  WriteBytes(out / "plain.dat", file);
  std::vector<std::uint8_t> nan = file;
  WriteLE32(nan.data() + 36 * 65, 0x7FC00000u);
  WriteBytes(out / "nan.dat", nan);
  file.resize(file.size() - 36);
  WriteBytes(out / "short.dat", file);
}

// Models: a static quad with a box, track and textured material, with an animated child of
// two keys whose frames show one key and blend two; and a bare static quad.
void WriteGdlSeeds(const fs::path& out) {
  using namespace nModelWrite;
  ST_GDL_NODE_DESC quad;
  quad.m_sName = "quad";
  for (int i = 0; i < 4; ++i) {
    ST_GDL_STATIC_VERTEX v;
    v.m_Position[0] = (i & 2) != 0 ? 1.0f : -1.0f;
    v.m_Position[1] = i == 1 || i == 2 ? 1.0f : -1.0f;
    v.m_Uv[0] = v.m_Position[0];
    quad.m_Vertices.push_back(v);
  }
  quad.m_IndexBuffers = {{0, 1, 2, 0, 2, 3}, {0, 1, 2}};
  ST_GDL_MATERIAL_DESC material;
  material.m_nPrimitiveCount = 2;
  material.m_sTexture = "skin.dds";
  ST_GDL_MATERIAL_DESC coarse;
  coarse.m_nPrimitiveCount = 1;
  quad.m_Groups = {{material}, {coarse}};

  ST_GDL_MODEL_DESC plain;
  plain.m_Nodes = {quad};
  const std::vector<unsigned char> plainBytes = WriteGdl(plain);
  WriteBytes(out / "static.gdl", std::vector<std::uint8_t>(plainBytes.begin(), plainBytes.end()));

  ST_GDL_NODE_DESC child;
  child.m_sName = "child";
  child.m_Uv = {0, 0, 0, 1, 1, 1};
  child.m_Keys = {std::vector<ST_GDL_KEY_VERTEX>(3), std::vector<ST_GDL_KEY_VERTEX>(3)};
  child.m_Keys[1][2].m_Position[0] = 1;
  child.m_Frames = {{0, 0}, {0, 0.5f}, {1, 0}};
  child.m_IndexBuffers = {{0, 1, 2}};
  child.m_Groups = {{coarse}};
  ST_GDL_MODEL_DESC full = plain;
  full.m_Nodes[0].m_Children = {child};
  full.m_Track = {0, 0, 0, 1, 0, 0.5f, 2, 0, 1};
  const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
  SetBoxFromBounds(full, min, max);
  const std::vector<unsigned char> fullBytes = WriteGdl(full);
  WriteBytes(out / "animated.gdl", std::vector<std::uint8_t>(fullBytes.begin(), fullBytes.end()));
}

// Appends the low `size` bytes of v, least significant first.
void AppendLE(std::string& bytes, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// A grass map of 10 x 3 bits (one row's stored byte count wrong, as the reader allows) and
// node files of a 2 x 2 grid (first byte: the grid count) with one quad in two cells.
void WriteGrassSeeds(const fs::path& out) {
  std::string bytes;
  const auto u16 = [&bytes](std::uint32_t v) { AppendLE(bytes, v, 2); };
  const auto u32 = [&bytes](std::uint32_t v) { AppendLE(bytes, v, 4); };
  u32(10), u32(3);
  for (std::uint32_t r = 0; r < 3; ++r) u32(r == 1 ? 7 : 2), u32(10), u16(0x0155 << r);
  CArchiveFixture::Write(out / "grass_map/map.dat", bytes);
  bytes.clear();

  bytes.push_back(2);
  u32(8);
  for (int v = 0; v < 8; ++v)
    for (float f : {static_cast<float>(v % 2), 0.0f, static_cast<float>(v / 2 % 2), 0.0f, 1.0f, 0.0f, 0.0f, 1.0f})
      u32(std::bit_cast<std::uint32_t>(f));
  u32(4);
  for (std::uint32_t i : {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3}) u16(i);
  for (float f : {-2.0f, 2.0f, 2.0f, 2.0f, 2.0f, -2.0f, -2.0f, -2.0f, 0.0f, 0.0f}) u32(std::bit_cast<std::uint32_t>(f));
  u32(0), u32(4), u32(0), u32(2), u32(0);
  u32(4), u32(4), u32(2), u32(2), u32(4);
  u32(4), u32(8), u32(2), u32(4), u32(4);
  u32(0), u32(0), u32(0), u32(0), u32(0);
  CArchiveFixture::Write(out / "grass_nodes/field.dat", bytes);
}

}  // namespace

// Skinned meshes: quads that are one bone each with a rigid part on a second track, and a
// part that blends two, three and four bones under two textured materials.
void WriteSkmSeeds(const fs::path& out) {
  using namespace skin_fixture;
  ST_SKM_FILE quads = OneSkeleton({{-2, 2, 10, 1}, {2, 2, 10, 1}});
  quads.matrices.push_back(QuadMatrix({0, 0, 0, 1}, 1));
  WriteBytes(out / "quads.skm", nModelWrite::WriteSkm(quads));
  ST_SKM_FILE blend;
  nModelWrite::ST_SKM_SKELETON s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  s.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  s.boneRanges = {{0, 1}, {1, 3}, {3, 4}};
  s.oneBone = {0};
  s.twoBones = {{{0, 1}, {0.25f, 0.75f}}};
  s.threeBones = {{{0, 1, 2}, {0.5f, 0.25f, 0.25f}}};
  s.fourBones = {{{0, 1, 2, 3}, {0.25f, 0.25f, 0.25f, 0.25f}}};
  s.uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  s.indices = {0, 1, 2, 1, 3, 2};
  s.materials.resize(2);
  s.materials[0].texture = "skin.dds";
  s.materials[1].startIndex = 3;
  s.materials[1].texture = "cloth.dds";
  blend.skeletons.push_back(s);
  WriteBytes(out / "blend.skm", nModelWrite::WriteSkm(blend));
}

// Skeletal animations: three keys for ten frames and a second track; a track without keys.
void WriteSkaSeeds(const fs::path& out) {
  using namespace skin_fixture;
  const auto moved = [](int frame, int bone) {
    ST_SKA_KEY key;
    key.yaw = 0.1f * static_cast<float>(frame);
    key.y = static_cast<float>(bone);
    return key;
  };
  nModelWrite::ST_SKA_FILE walk;
  walk.tracks = {Track(3, 10, moved), Track(1, 2, moved)};
  WriteBytes(out / "walk.ska", nModelWrite::WriteSka(walk));
  nModelWrite::ST_SKA_FILE still;
  still.tracks = {Track(0, 5)};
  WriteBytes(out / "still.ska", nModelWrite::WriteSka(still));
}

// Talks: the demo conversations, and two talks whose second keeps the first's NPC header.
void WriteTalkDatSeeds(const fs::path& out, const fs::path& content) {
  fs::copy_file(content / "Talks.dat", out / "talks.dat", fs::copy_options::overwrite_existing);
  CArchiveFixture::Write(out / "two.dat", "#talk 1 { #hero w You 14 f #npc y Brenna 12 f #npc \"Halt!\" #hero Hi }\n"
                                          "#talk 4.7 { #hero b Me 10 f #hero b Me 10 f #hero x }\n");
}

// Terrain files over the grid mesh the terrain targets use (4 x 4 squares, 32 faces): a
// height map, the edge table of one triangle, face cells with a level map, and neighbour
// records.
// The demo outlines, a small square, and forest files of one and three records.
void WriteForestSeeds(const fs::path& out, const fs::path& content) {
  for (const char* name : {"ForestNorth.dat", "ForestEast.dat"}) fs::copy_file(content / name, out / "forest_outline" / name, fs::copy_options::overwrite_existing);
  const std::string square = "4\n0, 0, 0,\n8, 0, 0,\n8, 0, 8,\n0, 0, 8,\n-\n2\n-\n0;0;1;2\n1,0,2,3\n";
  WriteBytes(out / "forest_outline/square.dat", std::vector<std::uint8_t>(square.begin(), square.end()));
  for (int records : {1, 3}) {
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < records; ++r) {
      const std::uint32_t index = static_cast<std::uint32_t>(r);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(index >> (8 * b)));
      for (int k = 0; k < 16; ++k) {
        const float value = k % 5 == 0 ? 1.0f : k == 12 ? 10.0f * static_cast<float>(r) : 0.0f;
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
      }
    }
    WriteBytes(out / ("forest_file/records" + std::to_string(records) + ".fst"), bytes);
  }
}

void WriteTerrainSeeds(const fs::path& out) {
  std::string bytes;
  const auto u16 = [&bytes](std::uint32_t v) { AppendLE(bytes, v, 2); };
  const auto u32 = [&bytes](std::uint32_t v) { AppendLE(bytes, v, 4); };
  const auto flush = [&bytes](const fs::path& path) {
    CArchiveFixture::Write(path, bytes);
    bytes.clear();
  };
  const std::uint32_t faces = 32;

  u32(3), u32(2), u32(static_cast<std::uint32_t>(-10)), u32(20);
  for (std::uint32_t sample : {0u, 100u, 65535u, 7u, 300u, 12u}) u16(sample);
  u32(std::bit_cast<std::uint32_t>(2.0f)), u32(std::bit_cast<std::uint32_t>(-5.0f));
  flush(out / "height_map/grid.nmph");

  u32(3), u32(2), u16(1), u16(0xFFFF), u16(2), u16(0xFFFF), u32(1), u16(2), u16(0xFFFF), u32(0);
  flush(out / "neighbours_map/triangle.dat");

  u32(4 + faces * 8), u32(faces);
  for (std::uint32_t f = 0; f < faces; ++f) u32(f % 2), u32(f / 2 % 2);
  u32(faces), u32(5);
  for (std::uint32_t r = 0; r < faces; ++r) {
    u32(1), u16((r + 9) % faces);
    u32(2), u16((r + 2) % faces), u16((r + 5) % faces);
    u32(1), u16((r + 1) % faces | 1u << 14);
    u32(1), u16(r);
  }
  flush(out / "tesselation_levels/grid.bin");

  for (std::uint32_t f = 0; f < faces; ++f) {
    u32(f == 0 || f + 1 == faces ? 1 : 2), u16(f == 0 ? 1 : f - 1), u16(f + 1 < faces ? f + 1 : 0), u16(0), u16(0);
  }
  flush(out / "face_adjacency/chain.arr");
  bytes.assign(faces * 12, '\0');
  flush(out / "face_adjacency/none.arr");
}

// Steps of the world methods' target: figures, an army and a ring made, methods called with
// plain and hostile arguments, frames run, objects and the hero deleted under the scripts.
void WriteWorldMethodsSeeds(const fs::path& out) {
  WriteBytes(out / "figures", {0, 6, 16, 0, 7, 17, 1, 8, 2, 2, 6, 16, 10, 1, 0, 2, 23, 8, 10, 0, 3, 3, 2, 24, 6,
                               8, 30, 6, 6, 8, 30, 11, 0, 4, 2, 23, 6});
  WriteBytes(out / "hostile", {2, 9, 2, 2, 13, 11, 3, 2, 10, 3, 1, 8, 9, 10, 1, 1, 2, 23, 9, 11, 2, 0, 3, 8,
                               13, 10, 7, 10, 3, 2, 1, 4, 8, 50});
  WriteBytes(out / "borders", {4, 10, 5, 10, 4, 0, 0, 20, 0, 20, 20, 0, 20, 10, 10, 10, 4, 1, 3, 24, 10, 4, 11, 4,
                               2, 2, 3, 9, 8, 1, 9, 10});
}

// Steps of the battle methods' target: methods of the creatures, the turn engine and the
// level called with plain and hostile arguments, frames of the turn engine, Kill.
void WriteBattleMethodsSeeds(const fs::path& out) {
  WriteBytes(out / "methods", {3, 0, 0, 0, 2, 4, 24, 4, 3, 1, 1, 6, 1, 5, 4, 2, 2, 7, 2, 3, 4, 0, 0, 1, 3, 5, 3, 2, 8,
                               2, 3, 0, 2, 0, 0, 3, 0, 1, 50, 3});
  WriteBytes(out / "hostile", {3, 0, 3, 200, 10, 3, 10, 11, 12, 3, 1, 2, 5, 3, 13, 14, 15, 3, 2, 6, 3, 8, 22, 3, 65,
                               66, 67, 2, 1, 3, 2, 4, 3, 4, 10, 11, 20, 127, 128, 0, 0, 1, 2, 9, 10});
  WriteBytes(out / "frames", {0, 40, 3, 0, 100, 3, 1, 0, 2, 1, 0, 40, 3, 3, 2, 1, 2, 1, 2, 4, 2, 0, 150, 3, 0, 40, 3});
}

// The demo ground's closed cells and small hand-made files: signs, blank kinds, a lone
// last number, a word in between.
void WriteBarrierSeeds(const fs::path& out, const fs::path& content) {
  fs::copy_file(content / "barrier.bar", out / "barrier.bar", fs::copy_options::overwrite_existing);
  CArchiveFixture::Write(out / "mixed.bar", "3 -2\r\n0\t0\n+4 -0007\n-2147483648 2147483647 9");
  CArchiveFixture::Write(out / "word.bar", "1 2 rock 3 4\n");
}

// The demo book's places and small hand-made files: signs and points, one number short, a
// word, a value beyond the limit.
void WriteSpellIconPlacesSeeds(const fs::path& out, const fs::path& content) {
  fs::copy_file(content / "SpellIconPos.dat", out / "SpellIconPos.dat", fs::copy_options::overwrite_existing);
  std::string signs, shortOne;
  for (int i = 0; i < 104; ++i) signs += (i % 3 == 0 ? "+" : i % 3 == 1 ? "-" : "") + std::to_string(i) + ".25\t";
  for (int i = 0; i < 103; ++i) shortOne += "7\n";
  CArchiveFixture::Write(out / "signs.dat", signs);
  CArchiveFixture::Write(out / "short.dat", shortOne);
  CArchiveFixture::Write(out / "word.dat", shortOne + "x");
  CArchiveFixture::Write(out / "far.dat", shortOne + "16385");
}

// Message records for the dialog kit (kind, wParam, lParam; 9 bytes each): open the first
// combo box and choose in its list, click a button, type into an edit box and press Enter.
void WriteDialogMessagesSeeds(const fs::path& out) {
  std::string bytes;
  const auto record = [&bytes](std::uint8_t kind, std::uint32_t wParam, int x, int y) {
    const std::uint32_t lParam = (static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF);
    bytes.push_back(static_cast<char>(kind));
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((wParam >> shift) & 0xFF));
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((lParam >> shift) & 0xFF));
  };
  // Kinds: 1 left down, 2 left up, 8 key down, 10 character.
  record(1, 1, 20, 45);
  record(2, 0, 20, 45);
  record(1, 1, 20, 100);
  record(2, 0, 20, 100);
  record(1, 1, 320, 45);
  record(2, 0, 320, 45);
  record(1, 1, 20, 125);
  record(2, 0, 20, 125);
  for (const char c : std::string("-3.5\xC6"))
    record(10, static_cast<unsigned char>(c), 0, 0);
  record(8, 0x0D, 0, 0);
  record(10, 0x0D, 0, 0);
  CArchiveFixture::Write(out / "clicks_and_typing.bin", bytes);
}

// Script text: the demo content's smaller scripts, and small chunks of the forms the
// loaders treat apart (a first line starting with '#', Lua's binary signature at the start
// or after that line, syntax errors, deep nesting).
void WriteTextChunkSeeds(const fs::path& out, const fs::path& content) {
  for (const fs::directory_entry& entry : fs::directory_iterator(content))
    if (entry.path().extension() == ".lua" && entry.file_size() <= 4096)
      fs::copy_file(entry.path(), out / entry.path().filename(), fs::copy_options::overwrite_existing);
  const std::pair<const char*, std::string> chunks[] = {
      {"shebang.lua", "#!/usr/bin/lua\nreturn 1 + 2\n"},
      {"signature.luac", std::string("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12)},
      {"signature-after-line.luac", "# first\n\x1bLua"},
      {"error.lua", "local t = { 1, 2\nprint(t[1]"},
      {"nested.lua", "return " + std::string(150, '(') + "1" + std::string(150, ')')},
      {"long-string.lua", "local s = [==[ a ]] ]=] ]==] return s .. '\\0\\255\\n'"},
      {"functions.lua", "local function f(...) return select('#', ...), ... end\nfor i = 1, 3 do f(i) end\n"
                        "while false do break end repeat local x = #{} until true return f"},
  };
  for (const auto& [name, text] : chunks) CArchiveFixture::Write(out / name, text);
}

// Pattern calls (byte 0 the call, byte 1 the init or count, bytes 2-3 the sizes of subject
// and pattern, then subject, pattern, replacement): each kind of item, on each function.
void WritePatternsSeeds(const fs::path& out) {
  const struct {
    std::uint8_t call;
    std::int8_t number;
    const char* subject;
    const char* pattern;
    const char* replacement;
  } calls[] = {
      {0, 0, "x(a(b)c)y", "%b()", ""},
      {1, 0, "key = value; other=2", "(%w+)%s*=%s*(%w+)", ""},
      {2, 0, "THE (quick) fox", "%f[%a]%a+", ""},
      {3, 0, "hello world", "(o)()", "[%1%2%%]"},
      {0x13, 0, "a b c", "%a", ""},
      {0x23, 0, "abc", "(%w)(%w?)", ""},
      {0x0B, 2, "aaaa", "a-", "b"},
      {0x0C, -3, "a.b.c", ".", ""},
      {1, 0, "say \"hi\" and 'bye'", "([\"'])(.-)%1", ""},
      {2, 0, "[a-z] ]^-", "[]^%-a-]", ""},
      {1, 0, "  trim me  ", "^%s*(.-)%s*$", ""},
      {3, 0, "x\0y", "%z", "%0"},
  };
  int i = 0;
  for (const auto& c : calls) {
    std::string bytes;
    const std::string subject = c.subject;
    const std::string pattern = c.pattern;
    bytes += static_cast<char>(c.call);
    bytes += static_cast<char>(c.number);
    bytes += static_cast<char>(subject.size());
    bytes += static_cast<char>(pattern.size());
    bytes += subject + pattern + c.replacement;
    CArchiveFixture::Write(out / ("call" + std::to_string(i++)), bytes);
  }
}

// Library calls (per call: the function, the count of arguments, the arguments; 0xFF and a
// text names a function or gives an argument as a Lua expression): the calls that showed
// the library's faults on extreme arguments, and runs over the tables of functions and values.
void WriteLibrarySeeds(const fs::path& out) {
  const auto text = [](const std::string& s) { return static_cast<char>(s.size()) + s; };
  const std::vector<std::vector<std::string>> calls = {
      {"unpack", "{}", "0", "2^31 - 1"},     {"unpack", "{}", "-2^31", "2^31 - 1"}, {"table.insert", "{}", "-2^31", "1"},
      {"table.remove", "SPARSE", "1"},       {"table.foreachi", "SPARSE", "math.randomseed"},
      {"math.random", "0", "2^31 - 1"},      {"file:read", "OPEN", "'*n'", "'*n'"},  {"string.format", "'%d'", "0/0"},
      {"select", "-2^31", "1"},              {"string.byte", "'abc'", "-2^31", "2^31 - 1"},
      {"table.concat", "{}", "''", "2^31 - 1", "-2^31"}, {"os.date", "'*t'", "2^63"},
  };
  int i = 0;
  for (const auto& call : calls) {
    std::string bytes = "\xFF" + text(call[0]) + static_cast<char>(call.size() - 1);
    for (std::size_t a = 1; a < call.size(); ++a) bytes += "\xFF" + text(call[a]);
    CArchiveFixture::Write(out / ("fault" + std::to_string(i++)), bytes);
  }
  for (int seed = 0; seed < 4; ++seed) {
    std::string bytes;
    for (int call = 0; call < 16; ++call) {
      bytes += static_cast<char>(seed * 16 + call);
      bytes += static_cast<char>(1 + (seed + call) % 4);
      for (int argument = 0; argument < 1 + (seed + call) % 4; ++argument)
        bytes += static_cast<char>((seed * 37 + call * 11 + argument * 23) % 255);
    }
    CArchiveFixture::Write(out / ("calls" + std::to_string(seed)), bytes);
  }
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTDIR CONTENTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path content = argv[2];
  for (const char* target :
       {"archive", "bitmap", "effect", "dds", "texture_name", "image", "keyword", "input_replay", "horizon", "quadtree",
        "glyph_table", "gdl", "skm", "ska", "dat_file", "talk_dat", "save_chunk", "height_map", "neighbours_map",
        "tesselation_levels", "face_adjacency", "grass_map", "grass_nodes", "forest_outline", "forest_file",
        "world_methods", "barrier", "battle_methods", "spell_icon_places", "dialog_messages", "text_chunk",
        "patterns", "library"})
    fs::create_directories(out / target);
  WriteEffectSeeds(out / "effect", content);
  WriteDdsSeeds(out / "dds", content);
  WriteTextureNameSeeds(out / "texture_name");
  WriteImageSeeds(out / "image");
  WriteKeywordSeeds(out / "keyword");
  WriteInputReplaySeeds(out / "input_replay");
  WriteHorizonSeeds(out / "horizon");
  WriteQuadTreeSeeds(out / "quadtree");
  WriteGlyphTableSeeds(out / "glyph_table");
  WriteGdlSeeds(out / "gdl");
  WriteSkmSeeds(out / "skm");
  WriteSkaSeeds(out / "ska");
  WriteDatFileSeeds(out / "dat_file");
  WriteTalkDatSeeds(out / "talk_dat", content);
  WriteTerrainSeeds(out);
  WriteGrassSeeds(out);
  WriteForestSeeds(out, content);
  WriteWorldMethodsSeeds(out / "world_methods");
  WriteBarrierSeeds(out / "barrier", content);
  WriteBattleMethodsSeeds(out / "battle_methods");
  WriteSpellIconPlacesSeeds(out / "spell_icon_places", content);
  WriteDialogMessagesSeeds(out / "dialog_messages");
  WriteTextChunkSeeds(out / "text_chunk", content);
  WritePatternsSeeds(out / "patterns");
  WriteLibrarySeeds(out / "library");

  const std::string text = "a file longer than the sixteen scrambled bytes";
  CArchiveFixture::Write(out / "archive/plain.pak",
                         CArchiveFixture(1).Add("scripts/config.lua", text).Add("a.txt", "x").Add("empty", "").Build());
  CArchiveFixture::Write(out / "archive/scrambled.pak",
                         CArchiveFixture(200).Add("textures/a.dds", text).Add("b", "bee").Build());
  CArchiveFixture::Write(out / "archive/duplicates.pak", CArchiveFixture(1).Add("dup", "first").Add("dup", "second").Build());
  CArchiveFixture::Write(out / "archive/empty.pak", CArchiveFixture(200).Build());

  CArchiveFixture::Write(out / "bitmap/1bit.bmp", Picture(1, 9, 3).Build());
  CArchiveFixture::Write(out / "bitmap/4bit.bmp", Picture(4, 5, 2).Build());
  CBitmapFixture few = Picture(8, 3, 3);
  few.m_Palette.resize(16);
  few.m_nColoursUsed = 16;
  CArchiveFixture::Write(out / "bitmap/8bit-16colours.bmp", few.Build());
  CArchiveFixture::Write(out / "bitmap/16bit.bmp", Picture(16, 3, 2).Build());
  CArchiveFixture::Write(out / "bitmap/24bit.bmp", Picture(24, 3, 2).Build());
  CArchiveFixture::Write(out / "bitmap/32bit-topdown.bmp", Picture(32, 2, -2).Build());
  CBitmapFixture fields = Picture(32, 2, 2);
  fields.m_nCompression = 3;
  for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) CBitmapFixture::PutU32(fields.m_sExtra, mask);
  CArchiveFixture::Write(out / "bitmap/32bit-bitfields.bmp", fields.Build());
  CBitmapFixture longer = Picture(24, 2, 2);
  longer.m_nInfoSize = 108;
  CArchiveFixture::Write(out / "bitmap/24bit-v4.bmp", longer.Build());
  return 0;
}
