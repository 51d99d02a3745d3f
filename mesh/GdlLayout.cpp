/*
 * Parses the parts of a model file from a forward-moving reader and refuses data whose counts or
 * indices do not fit together. Each step leaves the reader at the start of the next part, so the
 * steps must run in file order: header, track, nodes, then the optional box. Counts and levels
 * from earlier steps are handed to later ones as limits for indices, frame records and material
 * runs. SkimGdl runs the whole sequence into local containers.
 */
#include "mesh/GdlLayout.h"

#include <cstring>

#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "platform/LittleEndian.h"

namespace nGdl {

namespace {

// The smallest material: colours and power, empty texture name, start index, count.
constexpr std::size_t MIN_MATERIAL_BYTES = 68 + 4 + 2 + 4;

D3DCOLORVALUE ReadColour(CGdlReader& file) {
  D3DCOLORVALUE c{};
  c.r = file.F32();
  c.g = file.F32();
  c.b = file.F32();
  c.a = file.F32();
  return c;
}

// A negative count is refused before its cast to unsigned could make it huge. In a level of 300
// indices, start 270 with 10 primitives ends exactly at 300 and passes, while 11 primitives end at
// 303 and fail.
void ReadMaterial(CGdlReader& file, std::size_t levelIndexCount, ST_MATERIAL_RECORD& material) {
  material.m_Material.Diffuse = ReadColour(file);
  material.m_Material.Ambient = ReadColour(file);
  material.m_Material.Specular = ReadColour(file);
  material.m_Material.Emissive = ReadColour(file);
  material.m_Material.Power = file.F32();
  material.m_sTextureName = file.Name();
  material.m_nStartIndex = file.U16();
  material.m_nPrimitiveCount = file.I32();
  // The run of triangles must lie inside the level's index buffer.
  if (material.m_nPrimitiveCount < 0 ||
      std::size_t{material.m_nStartIndex} + std::size_t{3} * static_cast<std::uint32_t>(material.m_nPrimitiveCount) >
          levelIndexCount) {
    file.Fail();
  }
}

// Every part is consumed even though its result is dropped, because the next read starts where
// this one ends.
void SkimNode(CGdlReader& file, int loadFlags, int depth) {
  // Root nodes have depth 0, so a node at depth 256 is still read, and a child of it is refused
  // before its head is read.
  if (depth > MAX_NODE_DEPTH) file.Fail();
  const ST_NODE_HEAD node = ReadNodeHead(file);
  const bool keep = (loadFlags & GDL_KEEP_GEOMETRY) != 0;
  std::vector<ST_IND_BUF> levels;
  std::vector<std::uint8_t> kept;
  std::uint32_t position = 0;
  ReadIndexLevels(file, keep, levels);
  // The frame count selects the layout. Without frames, one run holds whole static vertices; with
  // frames, the run holds uv alone, followed by the keys and frame records.
  if (node.m_nFrameCount == 0) {
    const std::uint32_t vertices = ReadVertexRun(file, STATIC_VERTEX_BYTES, keep, kept, position);
    CheckIndexValues(file, levels, vertices);
  } else {
    const std::uint32_t vertices = ReadVertexRun(file, UV_BYTES, keep, kept, position);
    CheckIndexValues(file, levels, vertices);
    std::vector<ST_KEY_FRAME> keys;
    ReadKeyFrames(file, vertices, keep, keys);
    ReadFrameRecords(file, node.m_nFrameCount, keys.size());
  }
  ReadGroups(file, levels);
  const std::uint32_t children = file.Count(MIN_NODE_BYTES);
  for (std::uint32_t i = 0; i < children; ++i) SkimNode(file, loadFlags, depth + 1);
}

}  // namespace

std::uint32_t ReadHeader(CGdlReader& file) {
  char magic[4];
  file.Bytes(4, magic);
  if (std::memcmp(magic, "GMDL", 4) != 0) file.Fail();
  // Reading the word moves the reader on to the flags.
  file.U32();  // not interpreted
  return file.U32();
}

std::vector<D3DXVECTOR3> ReadTrack(CGdlReader& file) {
  const std::uint32_t floats = file.Count(4);
  // Three floats make a point: 12 floats give 4 points, and 13 are refused.
  if (floats % 3 != 0) file.Fail();
  std::vector<D3DXVECTOR3> track;
  track.reserve(floats / 3);
  for (std::uint32_t i = 0; i < floats / 3; ++i) track.push_back(file.Vec3() * 2.0f);
  return track;
}

ST_NODE_HEAD ReadNodeHead(CGdlReader& file) {
  ST_NODE_HEAD head;
  head.m_sName = file.Name();
  head.m_vPivot = file.Vec3();
  head.m_nFrameCount = file.U32();
  return head;
}

void ReadIndexLevels(CGdlReader& file, bool keep, std::vector<ST_IND_BUF>& levels) {
  const std::uint32_t count = file.Count(4);
  levels.clear();
  levels.resize(count);
  for (ST_IND_BUF& level : levels) {
    level.m_nTriangleCount = file.Count(6);
    // Taken after the count, so it marks the first index. CheckIndexValues and the buffer creation
    // come back to this position.
    level.m_nFilePosition = static_cast<std::uint32_t>(file.Tell());
    const std::size_t indices = std::size_t{level.m_nTriangleCount} * 3;
    if (!keep) {
      file.Skip(indices * 2);
      continue;
    }
    level.m_Indices.resize(indices);
    for (std::uint16_t& index : level.m_Indices) index = file.U16();
  }
}

// Reads by absolute position, so the check works whether or not the indices were kept, and leaves
// the reader where the next part starts.
void CheckIndexValues(const CGdlReader& file, const std::vector<ST_IND_BUF>& levels, std::uint32_t vertexCount) {
  for (const ST_IND_BUF& level : levels) {
    const std::size_t indices = std::size_t{level.m_nTriangleCount} * 3;
    const std::uint8_t* data = file.At(level.m_nFilePosition, indices * 2);
    for (std::size_t i = 0; i < indices; ++i) {
      // With 10 vertices, index 9 passes and 10 fails. With no vertices, a single index is enough
      // to refuse the file.
      if (ReadLE16(data + 2 * i) >= vertexCount) file.Fail();
    }
  }
}

std::uint32_t ReadVertexRun(CGdlReader& file, std::size_t stride, bool keep, std::vector<std::uint8_t>& kept,
                            std::uint32_t& position) {
  const std::uint32_t count = file.Count(stride);
  position = static_cast<std::uint32_t>(file.Tell());
  if (keep) {
    file.Bytes(std::size_t{count} * stride, kept);
  } else {
    // Callers take a non-empty vector as kept data, so bytes from an earlier read must not remain.
    kept.clear();
    file.Skip(std::size_t{count} * stride);
  }
  return count;
}

void ReadKeyFrames(CGdlReader& file, std::uint32_t vertexCount, bool keep, std::vector<ST_KEY_FRAME>& keys) {
  // A block of 100 vertices needs 2400 bytes for each key.
  const std::size_t keyBytes = std::size_t{vertexCount} * KEY_VERTEX_BYTES;
  // Keys of no vertices take no bytes; their number is still bounded by the bytes left.
  const std::uint32_t count = file.Count(keyBytes != 0 ? keyBytes : 1);
  keys.clear();
  keys.resize(count);
  for (ST_KEY_FRAME& key : keys) {
    key.m_nFilePosition = static_cast<std::uint32_t>(file.Tell());
    if (keep) {
      file.Bytes(keyBytes, key.m_Data);
    } else {
      file.Skip(keyBytes);
    }
  }
}

std::vector<ST_FRAME_RECORD> ReadFrameRecords(CGdlReader& file, std::uint32_t frameCount, std::size_t keyCount) {
  // The frame count comes from the node head, so it is checked here, before the vector is
  // allocated. With 80 bytes left, at most 10 records of 8 bytes pass. Dividing the bytes left
  // avoids the overflow that multiplying the count could cause.
  if (frameCount > file.Remaining() / 8) file.Fail();
  std::vector<ST_FRAME_RECORD> frames(frameCount);
  for (ST_FRAME_RECORD& frame : frames) {
    frame.m_nKey = file.I32();
    frame.m_fTween = file.F32();
    // The key shown, and the next one when the frame blends towards it, must exist.
    if (frame.m_nKey < 0 || static_cast<std::size_t>(frame.m_nKey) >= keyCount) file.Fail();
    // With 5 keys, key 4 passes with tween 0 but not with tween 0.5, because there is no key 5.
    if (frame.m_fTween != 0 && static_cast<std::size_t>(frame.m_nKey) + 1 >= keyCount) file.Fail();
  }
  return frames;
}

std::vector<std::vector<ST_MATERIAL_RECORD>> ReadGroups(CGdlReader& file, const std::vector<ST_IND_BUF>& levels) {
  const std::uint32_t count = file.Count(4);
  std::vector<std::vector<ST_MATERIAL_RECORD>> groups(count);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::uint32_t materials = file.Count(MIN_MATERIAL_BYTES);
    // A group without a level gets a limit of 0, so its materials pass only with start index 0 and
    // no primitives.
    const std::size_t indexCount = g < levels.size() ? std::size_t{levels[g].m_nTriangleCount} * 3 : 0;
    groups[g].resize(materials);
    for (ST_MATERIAL_RECORD& material : groups[g]) ReadMaterial(file, indexCount, material);
  }
  return groups;
}

void ReadBox(CGdlReader& file, D3DXVECTOR3 corners[8], std::int16_t triangles[12][3]) {
  for (int i = 0; i < 8; ++i) corners[i] = file.Vec3();
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The cast to signed turns a stored 65535 into -1, which is why the check also looks below
      // zero.
      triangles[i][j] = static_cast<std::int16_t>(file.U16());
      // The triangles index the 8 corners.
      if (triangles[i][j] < 0 || triangles[i][j] > 7) file.Fail();
    }
  }
}

void SkimGdl(CGdlReader& file, int loadFlags) {
  const std::uint32_t fileFlags = ReadHeader(file);
  // The points are dropped; the call moves the reader to the node count and refuses a malformed
  // track.
  ReadTrack(file);
  const std::uint32_t nodes = file.Count(MIN_NODE_BYTES);
  for (std::uint32_t i = 0; i < nodes; ++i) SkimNode(file, loadFlags, 0);
  // Bit 0 of the file flags announces a box after the last node.
  if ((fileFlags & 1) != 0) {
    D3DXVECTOR3 corners[8];
    std::int16_t triangles[12][3];
    ReadBox(file, corners, triangles);
  }
}

}  // namespace nGdl
