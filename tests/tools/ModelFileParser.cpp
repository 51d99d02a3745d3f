/*
 * Decodes three binary model formats into plain structs by walking a file, loaded whole into
 * memory, with one forward cursor. Each Parse method builds a CReader, takes the fields in the
 * order they lie in the file and ends by demanding that the cursor has reached the end, so a
 * misread layout tends to surface as an exception. Fields the structs have no place for are still
 * read, to keep the cursor in step. SkinnedPositions then joins a parsed skeleton with a parsed
 * track that supplies one key per bone range in each frame.
 */
#include "tests/tools/ModelFileParser.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/D3DX9Math.h"

namespace {

class CReader {
 public:
  explicit CReader(const std::string& path) : m_sPath(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs before bytes are taken, so a short file throws with the cursor's offset and the cursor
  // itself does not move.
  void Need(std::size_t n) const {
    if (m_nAt + n > m_Bytes.size()) throw std::runtime_error(m_sPath + ": ends early at " + std::to_string(m_nAt));
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    // Little-endian, built from the top byte down: 01 02 00 00 gives 0x0201, or 513. The cast to
    // unsigned char stops a byte of 0x80 or more from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(m_Bytes[m_nAt + i]);
    m_nAt += 4;
    return v;
  }
  std::uint16_t U16() {
    Need(2);
    const auto v = static_cast<std::uint16_t>(static_cast<unsigned char>(m_Bytes[m_nAt]) |
                                              (static_cast<unsigned char>(m_Bytes[m_nAt + 1]) << 8));
    m_nAt += 2;
    return v;
  }
  float F32() {
    const std::uint32_t bits = U32();
    float v = 0;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  // The braces matter: they guarantee left to right evaluation, so x, y and z come off the file in
  // that order. Function arguments would not promise it.
  Float3 Vec3() { return {F32(), F32(), F32()}; }
  std::string Text() {
    const std::uint32_t n = U32();
    Need(n);
    std::string s = m_Bytes.substr(m_nAt, n);
    m_nAt += n;
    return s;
  }
  // Reads a count and checks at once that so many records of the given minimum size can still
  // follow. A corrupt count then fails here, before a loop starts filling vectors.
  std::uint32_t Count(std::size_t recordSize) {
    const std::uint32_t n = U32();
    Need(static_cast<std::size_t>(n) * recordSize);
    return n;
  }
  std::string Raw(std::size_t n) {
    Need(n);
    std::string s = m_Bytes.substr(m_nAt, n);
    m_nAt += n;
    return s;
  }
  bool AtEnd() const { return m_nAt == m_Bytes.size(); }
  const std::string& Path() const { return m_sPath; }

 private:
  std::string m_sPath;
  std::string m_Bytes;
  std::size_t m_nAt = 0;
};

// Shared by both mesh formats; the caller's flag decides whether the trailing primitive count
// exists in the file. Passing the wrong flag shifts whatever is read next by four bytes.
ST_PARSED_MATERIAL Material(CReader& in, bool gdl) {
  ST_PARSED_MATERIAL m;
  for (float& c : m.m_Diffuse) c = in.F32();
  for (int i = 0; i < 13; ++i) in.F32();  // ambient, specular, emissive, power
  m.m_sTexture = in.Text();
  m.m_nStart = in.U16();
  if (gdl) m.m_nPrimitives = static_cast<std::int32_t>(in.U32());
  return m;
}

// Reads one node and then its children by recursion. The depth is what keeps the hierarchy in the
// flat list: a node's parent is the nearest earlier node whose depth is one less.
void GdlNode(CReader& in, int depth, ST_PARSED_GDL& out) {
  ST_PARSED_GDL_NODE node;
  node.m_sName = in.Text();
  node.m_nDepth = depth;
  node.m_Pivot = in.Vec3();
  node.m_nFrames = in.U32();
  const std::uint32_t buffers = in.Count(4);
  for (std::uint32_t b = 0; b < buffers; ++b) {
    const std::uint32_t triangles = in.Count(6);
    std::vector<std::uint16_t> indices;
    for (std::uint32_t i = 0; i < triangles * 3; ++i) indices.push_back(in.U16());
    node.m_Indices.push_back(indices);
  }
  // The frame count read above selects the vertex layout. Zero means one interleaved list of 32
  // bytes per vertex: position 12, normal 12 and 8 that are dropped.
  if (node.m_nFrames == 0) {
    const std::uint32_t vertices = in.Count(32);
    for (std::uint32_t v = 0; v < vertices; ++v) {
      node.m_Positions.push_back(in.Vec3());
      node.m_Normals.push_back(in.Vec3());
      in.F32(), in.F32();
    }
  } else {
    const std::uint32_t vertices = in.Count(8);
    for (std::uint32_t v = 0; v < vertices * 2; ++v) in.F32();
    // One key holds a position and a normal for each vertex, 24 bytes, so 10 vertices make 240
    // bytes per key. The normals are read past and not kept.
    const std::uint32_t keys = in.Count(static_cast<std::size_t>(vertices) * 24);
    for (std::uint32_t k = 0; k < keys; ++k) {
      std::vector<Float3> positions;
      for (std::uint32_t v = 0; v < vertices; ++v) {
        positions.push_back(in.Vec3());
        in.Vec3();
      }
      node.m_KeyPositions.push_back(positions);
    }
    // The frame count was read long before its records, so Count could not check it and the 8
    // bytes per frame are checked here.
    in.Need(static_cast<std::size_t>(node.m_nFrames) * 8);
    for (std::uint32_t f = 0; f < node.m_nFrames; ++f) {
      const auto key = static_cast<std::int32_t>(in.U32());
      node.m_Frames.push_back({key, in.F32()});
    }
  }
  const std::uint32_t groups = in.Count(4);
  for (std::uint32_t g = 0; g < groups; ++g) {
    const std::uint32_t materials = in.Count(80);
    std::vector<ST_PARSED_MATERIAL> group;
    for (std::uint32_t m = 0; m < materials; ++m) group.push_back(Material(in, true));
    node.m_Groups.push_back(group);
  }
  // Stored before the children are read, which puts a parent ahead of its descendants in the list.
  out.m_Nodes.push_back(node);
  const std::uint32_t children = in.Count(4);
  for (std::uint32_t c = 0; c < children; ++c) GdlNode(in, depth + 1, out);
}

}  // namespace

ST_PARSED_GDL CModelFileParser::ParseGdl(const std::string& path) {
  CReader in(path);
  ST_PARSED_GDL out;
  if (in.Raw(4) != "GMDL") throw std::runtime_error(path + ": not a gdl file");
  in.U32();
  const std::uint32_t flags = in.U32();
  const std::uint32_t track = in.Count(4);
  for (std::uint32_t i = 0; i < track; ++i) out.m_Track.push_back(in.F32());
  const std::uint32_t nodes = in.Count(4);
  for (std::uint32_t n = 0; n < nodes; ++n) GdlNode(in, 0, out);
  out.m_bBox = (flags & 1) != 0;
  if (out.m_bBox) {
    for (Float3& corner : out.m_Box) corner = in.Vec3();
    // Kept out of the result, but they must be consumed or the end check below would throw.
    for (int i = 0; i < 36; ++i) in.U16();
  }
  if (!in.AtEnd()) throw std::runtime_error(path + ": bytes after the model");
  return out;
}

ST_PARSED_SKM CModelFileParser::ParseSkm(const std::string& path) {
  CReader in(path);
  ST_PARSED_SKM out;
  const std::uint32_t skeletons = in.U32();
  for (std::uint32_t s = 0; s < skeletons; ++s) {
    ST_PARSED_SKELETON k;
    k.m_sName = in.Text();
    for (std::uint32_t i = 0, n = in.Count(2); i < n; ++i) k.m_Indices.push_back(in.U16());
    for (std::uint32_t i = 0, n = in.Count(12); i < n; ++i) k.m_Points.push_back(in.Vec3());
    for (std::uint32_t i = 0, n = in.Count(12); i < n; ++i) k.m_Normals.push_back(in.Vec3());
    for (std::uint32_t i = 0, n = in.Count(8); i < n; ++i) k.m_Uv.push_back({in.F32(), in.F32()});
    for (std::uint32_t i = 0, n = in.Count(8); i < n; ++i) {
      const auto first = static_cast<std::int32_t>(in.U32());
      // The file gives the start and end of a range and only the length is kept: 4 and 9 become 5.
      // SkinnedPositions relies on the ranges following one another from point 0.
      k.m_RangeSizes.push_back(static_cast<std::int32_t>(in.U32()) - first);
    }
    // Vertices bound to a single point carry no weight in the file, so they get 1. They come first
    // in m_Outputs, before those with two, three and four points.
    for (std::uint32_t i = 0, n = in.Count(2); i < n; ++i) k.m_Outputs.push_back({{in.U16(), 1.0f}});
    // Record sizes for two, three and four points, with 2 bytes per index and 4 per weight: 4 + 8
    // = 12, 6 + 2 of padding + 12 = 20, 8 + 16 = 24.
    const std::size_t sizes[3] = {12, 20, 24};
    for (std::size_t bones = 2; bones <= 4; ++bones) {
      for (std::uint32_t i = 0, n = in.Count(sizes[bones - 2]); i < n; ++i) {
        std::vector<std::uint16_t> points;
        for (std::size_t b = 0; b < bones; ++b) points.push_back(in.U16());
        // Three indices take 6 bytes; this skips the padding that brings the weights to a multiple
        // of four.
        if (bones == 3) in.U16();
        std::vector<std::pair<std::uint16_t, float>> output;
        for (std::size_t b = 0; b < bones; ++b) output.push_back({points[b], in.F32()});
        k.m_Outputs.push_back(output);
      }
    }
    // 74 is the smallest material without a primitive count: 17 floats (68), an empty texture's
    // length (4) and the start (2).
    for (std::uint32_t i = 0, n = in.Count(74); i < n; ++i) k.m_Materials.push_back(Material(in, false));
    k.m_nTrack = in.U32();
    out.m_Skeletons.push_back(k);
  }
  out.m_nMatrices = static_cast<std::int32_t>(in.U32());
  // Their records are not decoded, so the box behind them could not be found.
  if (out.m_nMatrices != 0) throw std::runtime_error(path + ": matrix sub-objects are not expected here");
  for (Float3& corner : out.m_Box) corner = in.Vec3();
  if (!in.AtEnd()) throw std::runtime_error(path + ": bytes after the box");
  return out;
}

std::vector<ST_PARSED_TRACK> CModelFileParser::ParseSka(const std::string& path) {
  CReader in(path);
  std::vector<ST_PARSED_TRACK> tracks(in.U32());
  in.Raw(1);
  for (ST_PARSED_TRACK& track : tracks) {
    track.m_nKeysPerFrame = static_cast<std::int32_t>(in.U32());
    track.m_nFrames = static_cast<std::int32_t>(in.U32());
    in.Need(static_cast<std::size_t>(track.m_nKeysPerFrame) * static_cast<std::size_t>(track.m_nFrames) * 24);
    for (std::int32_t k = 0; k < track.m_nKeysPerFrame * track.m_nFrames; ++k) {
      track.m_Keys.push_back({in.F32(), in.F32(), in.F32(), in.F32(), in.F32(), in.F32()});
    }
  }
  if (!in.AtEnd()) throw std::runtime_error(path + ": bytes after the tracks");
  return tracks;
}

std::vector<Float3> CModelFileParser::SkinnedPositions(const ST_PARSED_SKELETON& skeleton, const ST_PARSED_TRACK& track,
                                                       int frame) {
  // Points bone after bone, each by its bone's key matrix of the frame.
  std::vector<D3DXVECTOR3> moved;
  // Keys lie frame after frame: with 5 keys per frame, frame 10 starts at key 50 and its third
  // bone uses key 52. A frame at or past the end falls back to frame 0.
  const std::size_t firstKey = frame < track.m_nFrames ? static_cast<std::size_t>(frame * track.m_nKeysPerFrame) : 0;
  std::size_t point = 0;
  for (std::size_t bone = 0; bone < skeleton.m_RangeSizes.size(); ++bone) {
    const std::array<float, 6>& key = track.m_Keys.at(firstKey + bone);
    D3DXMATRIX matrix;
    // Keys store pitch before yaw, while the function takes yaw first, hence the swapped indices.
    D3DXMatrixRotationYawPitchRoll(&matrix, key[1], key[0], key[2]);
    // D3DX multiplies row vectors, so the translation belongs in the fourth row.
    matrix._41 = key[3], matrix._42 = key[4], matrix._43 = key[5];
    for (std::int32_t i = 0; i < skeleton.m_RangeSizes[bone]; ++i, ++point) {
      const Float3& p = skeleton.m_Points.at(point);
      const D3DXVECTOR3 in(p[0], p[1], p[2]);
      D3DXVECTOR3 out;
      D3DXVec3TransformCoord(&out, &in, &matrix);
      moved.push_back(out);
    }
  }
  std::vector<Float3> outputs;
  for (const auto& output : skeleton.m_Outputs) {
    Float3 sum{0, 0, 0};
    for (const auto& [p, w] : output) {
      // Each point has already been moved by its own bone, so blending is a plain weighted sum.
      // The weights are used as stored, without normalizing; an index beyond the moved points
      // throws.
      const D3DXVECTOR3& v = moved.at(p);
      sum = {sum[0] + w * v.x, sum[1] + w * v.y, sum[2] + w * v.z};
    }
    outputs.push_back(sum);
  }
  return outputs;
}
