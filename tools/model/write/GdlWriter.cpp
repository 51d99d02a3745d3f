/*
 * Turns a model description into the bytes of a ".gdl" file and, separately, finds what a loader
 * would refuse in one. WriteGdl appends everything front to back to a single byte vector through a
 * CByteSink, walking the nodes depth first; nothing is patched afterwards, so counts go out ahead
 * of the items they count. The same walk can record named offsets, taken from the vector's size at
 * that moment. CheckGdl walks the same tree without writing, and the writing functions do not call
 * it, so a caller who needs a loadable file has to call it first.
 */
#include "tools/model/write/GdlWriter.h"

#include <cstring>
#include <string_view>

#include "core/SafeFile.h"
#include "platform/LittleEndian.h"

namespace nModelWrite {

namespace {

// Holds the byte vector by reference, so the vector must outlive the sink and may also be appended
// to directly between calls, as WriteGdl does for the magic.
class CByteSink {
 public:
  CByteSink(std::vector<unsigned char>& bytes, std::vector<ST_GDL_FIELD>* fields) : m_Bytes(bytes), m_pFields(fields) {}

  // Takes the current size as the offset of the next byte, so it must be called before the field
  // it names is written. Without a field list it does nothing.
  void Mark(const std::string& name) {
    if (m_pFields != nullptr) m_pFields->push_back({name, m_Bytes.size()});
  }
  void U16(std::uint32_t value) {
    unsigned char b[2];
    WriteLE16(b, value);
    m_Bytes.insert(m_Bytes.end(), b, b + 2);
  }
  void U32(std::uint32_t value) {
    unsigned char b[4];
    WriteLE32(b, value);
    m_Bytes.insert(m_Bytes.end(), b, b + 4);
  }
  // Copies the bit pattern instead of converting the value: 1.0f goes out as the bytes 00 00 80
  // 3F.
  void F32(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    U32(bits);
  }
  void Floats(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) F32(values[i]);
  }
  // The length counts bytes and no terminator follows: "Fir" takes 4 + 3 = 7 bytes, an empty text
  // just the four bytes of its length.
  void Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
  }

 private:
  std::vector<unsigned char>& m_Bytes;
  std::vector<ST_GDL_FIELD>* m_pFields;
};

void WriteIndexBuffers(CByteSink& out, const ST_GDL_NODE_DESC& node, const std::string& at) {
  out.Mark(at + "index buffer count");
  out.U32(static_cast<std::uint32_t>(node.m_IndexBuffers.size()));
  for (std::size_t b = 0; b < node.m_IndexBuffers.size(); ++b) {
    const std::vector<std::uint16_t>& indices = node.m_IndexBuffers[b];
    // The division drops an incomplete triangle, so the count and the data agree: 8 indices give 2
    // triangles and 6 indices written.
    const std::size_t triangles = indices.size() / 3;
    out.Mark(at + "triangle count " + std::to_string(b));
    out.U32(static_cast<std::uint32_t>(triangles));
    // An empty list writes no index bytes; a mark here would share its offset with the field that
    // follows.
    if (triangles > 0) out.Mark(at + "indices " + std::to_string(b));
    for (std::size_t i = 0; i < triangles * 3; ++i) out.U16(indices[i]);
  }
}

// One material takes 78 bytes plus its texture name: 68 for the colours and power, 4 for the name
// length, 2 for the start index and 4 for the primitive count.
void WriteMaterial(CByteSink& out, const ST_GDL_MATERIAL_DESC& material, const std::string& at) {
  out.Mark(at + "colours");
  out.Floats(material.m_Diffuse, 4);
  out.Floats(material.m_Ambient, 4);
  out.Floats(material.m_Specular, 4);
  out.Floats(material.m_Emissive, 4);
  out.F32(material.m_fPower);
  out.Mark(at + "texture name length");
  out.Text(material.m_sTexture);
  out.Mark(at + "start index");
  out.U16(material.m_nStartIndex);
  out.Mark(at + "primitive count");
  out.U32(static_cast<std::uint32_t>(material.m_nPrimitiveCount));
}

// Writes the node and then its children, so a whole subtree is contiguous. The path is the chain
// of positions from the top: child 2 of top node 0 is marked as "node 0.2 ...".
void WriteNode(CByteSink& out, const ST_GDL_NODE_DESC& node, const std::string& path) {
  const std::string at = "node " + path + " ";
  out.Mark(at + "name length");
  out.Text(node.m_sName);
  out.Mark(at + "pivot");
  out.Floats(node.m_Pivot, 3);
  out.Mark(at + "frame count");
  // Has to precede the mesh block, since a zero or nonzero value here tells the reader which of
  // the two layouts follows.
  out.U32(static_cast<std::uint32_t>(node.m_Frames.size()));
  WriteIndexBuffers(out, node, at);
  out.Mark(at + "vertex count");
  if (!node.IsAnimated()) {
    out.U32(static_cast<std::uint32_t>(node.m_Vertices.size()));
    if (!node.m_Vertices.empty()) out.Mark(at + "vertices");
    for (const ST_GDL_STATIC_VERTEX& v : node.m_Vertices) {
      out.Floats(v.m_Position, 3);
      out.Floats(v.m_Normal, 3);
      out.Floats(v.m_Uv, 2);
    }
  } else {
    // In an animated node the uv pairs set the vertex count and m_Vertices is ignored. With 6 uv
    // floats there are 3 vertices, and each key takes 3 × 24 = 72 bytes.
    const std::size_t vertices = node.m_Uv.size() / 2;
    out.U32(static_cast<std::uint32_t>(vertices));
    if (vertices > 0) out.Mark(at + "uv");
    out.Floats(node.m_Uv.data(), vertices * 2);
    out.Mark(at + "key count");
    out.U32(static_cast<std::uint32_t>(node.m_Keys.size()));
    for (std::size_t k = 0; k < node.m_Keys.size(); ++k) {
      if (vertices > 0) out.Mark(at + "key " + std::to_string(k));
      for (std::size_t i = 0; i < vertices; ++i) {
        // A short key is filled up with default vertices and a long one is cut, so each key has
        // the size the vertex count promises and later fields stay where a reader expects them.
        // CheckNode reports such keys.
        const ST_GDL_KEY_VERTEX v = i < node.m_Keys[k].size() ? node.m_Keys[k][i] : ST_GDL_KEY_VERTEX{};
        out.Floats(v.m_Position, 3);
        out.Floats(v.m_Normal, 3);
      }
    }
    // No count precedes these records; the frame count written after the pivot serves for them.
    out.Mark(at + "frame records");
    for (const ST_GDL_FRAME_DESC& frame : node.m_Frames) {
      out.U32(static_cast<std::uint32_t>(frame.m_nKey));
      out.F32(frame.m_fTween);
    }
  }
  out.Mark(at + "group count");
  out.U32(static_cast<std::uint32_t>(node.m_Groups.size()));
  for (std::size_t g = 0; g < node.m_Groups.size(); ++g) {
    out.Mark(at + "material count " + std::to_string(g));
    out.U32(static_cast<std::uint32_t>(node.m_Groups[g].size()));
    for (std::size_t m = 0; m < node.m_Groups[g].size(); ++m) {
      // The prefix carries group and position, so the second material of group 0 in node 0 is
      // marked as "node 0 material 0.1 colours".
      WriteMaterial(out, node.m_Groups[g][m], at + "material " + std::to_string(g) + "." + std::to_string(m) + " ");
    }
  }
  out.Mark(at + "child count");
  out.U32(static_cast<std::uint32_t>(node.m_Children.size()));
  for (std::size_t c = 0; c < node.m_Children.size(); ++c) WriteNode(out, node.m_Children[c], path + "." + std::to_string(c));
}

// Loaders refuse nodes nested deeper than this below a top node.
constexpr int MAX_NODE_DEPTH = 256;

// Returns the first problem of the node or its subtree, the node's own before its children's. Top
// nodes have depth 0, so depth 256 still passes and 257 is refused before anything below it is
// visited, which bounds the recursion.
std::string CheckNode(const ST_GDL_NODE_DESC& node, const std::string& path, int depth) {
  const std::string at = "node " + path + ": ";
  if (depth > MAX_NODE_DEPTH) return at + "nested deeper than " + std::to_string(MAX_NODE_DEPTH);
  if (node.m_sName.size() > 255) return at + "name longer than 255 bytes";
  // The same count that WriteNode writes, so the indices are tested against what a reader gets.
  // With 4 vertices the highest valid index is 3.
  const std::size_t vertices = node.IsAnimated() ? node.m_Uv.size() / 2 : node.m_Vertices.size();
  for (const std::vector<std::uint16_t>& indices : node.m_IndexBuffers) {
    if (indices.size() % 3 != 0) return at + "index list not whole triangles";
    for (std::uint16_t index : indices) {
      if (index >= vertices) return at + "index " + std::to_string(index) + " past the vertices";
    }
  }
  if (node.IsAnimated()) {
    if (node.m_Uv.size() % 2 != 0) return at + "odd uv count";
    for (const std::vector<ST_GDL_KEY_VERTEX>& key : node.m_Keys) {
      if (key.size() != vertices) return at + "a key frame's vertex count differs from the uv";
    }
    for (const ST_GDL_FRAME_DESC& frame : node.m_Frames) {
      // A nonzero tween blends towards the next key, which must then exist too: with 3 keys, key 2
      // passes at tween 0 but is refused at 0.5. The sign needs its own test, because key -1 with
      // a tween would wrap to 0 here.
      const std::size_t last = frame.m_fTween != 0 ? static_cast<std::size_t>(frame.m_nKey) + 1 : frame.m_nKey;
      if (frame.m_nKey < 0 || last >= node.m_Keys.size()) return at + "frame record names a missing key";
    }
  }
  for (std::size_t g = 0; g < node.m_Groups.size(); ++g) {
    // Group g draws from index buffer g; a group without one has no indices to draw.
    const std::size_t count = g < node.m_IndexBuffers.size() ? node.m_IndexBuffers[g].size() : 0;
    for (const ST_GDL_MATERIAL_DESC& material : node.m_Groups[g]) {
      if (material.m_sTexture.size() > 255) return at + "texture name longer than 255 bytes";
      // The start counts indices and the primitive count triangles, hence the factor 3: start 6
      // with 2 triangles ends at 12 and just fits 12 indices. The negative test must come first,
      // as start 6 with count -1 would wrap to 3 and pass.
      if (material.m_nPrimitiveCount < 0 ||
          material.m_nStartIndex + 3 * static_cast<std::size_t>(material.m_nPrimitiveCount) > count) {
        return at + "material runs past its index buffer";
      }
    }
  }
  for (std::size_t c = 0; c < node.m_Children.size(); ++c) {
    std::string problem = CheckNode(node.m_Children[c], path + "." + std::to_string(c), depth + 1);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace

// The fronts face out only while min is below max on each axis; swapping the bounds of one axis
// mirrors the box and turns them inward.
void SetBoxFromBounds(ST_GDL_MODEL_DESC& model, const float min[3], const float max[3]) {
  // Each bit of the corner number picks one bound: corner 5 = 4 + 1 has y and z at max and x at
  // min.
  for (int i = 0; i < 8; ++i) {
    model.m_BoxCorners[i][0] = (i & 2) != 0 ? max[0] : min[0];
    model.m_BoxCorners[i][1] = (i & 4) != 0 ? max[1] : min[1];
    model.m_BoxCorners[i][2] = (i & 1) != 0 ? max[2] : min[2];
  }
  // Two triangles per side, wound so that (b - a) × (c - a) points out of the box.
  static const std::int16_t kTriangles[12][3] = {{0, 2, 1}, {2, 3, 1}, {4, 5, 6}, {6, 5, 7}, {0, 1, 4}, {4, 1, 5},
                                                 {2, 6, 3}, {6, 7, 3}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  // In the first triangle, 0, 2, 1, b - a runs along +x and c - a along +z, so the cross product
  // points to -y, out of the bottom side.
  std::memcpy(model.m_BoxTriangles, kTriangles, sizeof(kTriangles));
  model.m_bHasBox = true;
}

// Offsets are appended to the given field list without emptying it, so use a fresh list for each
// file.
std::vector<unsigned char> WriteGdl(const ST_GDL_MODEL_DESC& model, std::vector<ST_GDL_FIELD>* fields) {
  std::vector<unsigned char> bytes;
  CByteSink out(bytes, fields);
  out.Mark("magic");
  bytes.insert(bytes.end(), {'G', 'M', 'D', 'L'});
  out.Mark("header word");
  out.U32(model.m_nHeaderWord);
  out.Mark("file flags");
  // Must follow the same condition as the box block at the end, because this bit is what announces
  // that block.
  out.U32(model.m_bHasBox ? 1u : 0u);
  out.Mark("track count");
  // Counts floats, not points: a track of 5 points writes 15.
  out.U32(static_cast<std::uint32_t>(model.m_Track.size()));
  if (!model.m_Track.empty()) out.Mark("track");
  out.Floats(model.m_Track.data(), model.m_Track.size());
  out.Mark("node count");
  out.U32(static_cast<std::uint32_t>(model.m_Nodes.size()));
  for (std::size_t n = 0; n < model.m_Nodes.size(); ++n) WriteNode(out, model.m_Nodes[n], std::to_string(n));
  if (model.m_bHasBox) {
    out.Mark("box corners");
    for (const float* corner : model.m_BoxCorners) out.Floats(corner, 3);
    out.Mark("box triangles");
    for (const std::int16_t* triangle : model.m_BoxTriangles) {
      for (int i = 0; i < 3; ++i) out.U16(static_cast<std::uint16_t>(triangle[i]));
    }
  }
  return bytes;
}

bool WriteGdlFile(const std::string& path, const ST_GDL_MODEL_DESC& model, std::string& error) {
  // The view handed to ReplaceFile points into this vector, so the vector must live until that
  // call returns.
  const std::vector<unsigned char> bytes = WriteGdl(model);
  // Whole or not at all, and never through a link planted under the name.
  return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
}

std::string CheckGdl(const ST_GDL_MODEL_DESC& model) {
  if (model.m_Track.size() % 3 != 0) return "track float count not a multiple of 3";
  for (std::size_t n = 0; n < model.m_Nodes.size(); ++n) {
    std::string problem = CheckNode(model.m_Nodes[n], std::to_string(n), 0);
    if (!problem.empty()) return problem;
  }
  // Without the flag the triangles are not written, so their values do not matter.
  if (model.m_bHasBox) {
    for (const std::int16_t* triangle : model.m_BoxTriangles) {
      for (int i = 0; i < 3; ++i) {
        if (triangle[i] < 0 || triangle[i] > 7) return "box triangle names a corner outside 0 .. 7";
      }
    }
  }
  return {};
}

}  // namespace nModelWrite
