/*
 * Collects nodes, meshes, materials, skins and animations and writes them as one glTF 2.0 JSON
 * file with its binary data embedded as base64. Vertex data, indices, bind matrices and keys all
 * enter the buffer through AddAccessor, whose index then stands for them in the JSON. Apart from
 * nodes, objects become JSON text as soon as they are added; nodes stay structures until Json,
 * because children, mesh and scale may arrive after AddNode. Later calls refer to earlier objects
 * by the indices the Add methods returned.
 */
#include "tools/model/gen/GltfDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125;

// Nine significant digits are enough for a float to come back as exactly the same value when read.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

std::string Array(const float* values, std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + Number(values[i]);
  return text + "]";
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ",\n" : "") + items[i];
  return text;
}

// Three bytes become four digits of six bits. A short last group is filled up with zero bits and
// marked with '=': the bytes 1 and 2 form 0x010200 and give "AQI=".
std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned a = bytes[i], b = i + 1 < bytes.size() ? bytes[i + 1] : 0, c = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    const unsigned triple = (a << 16) | (b << 8) | c;
    out += kDigits[(triple >> 18) & 63];
    out += kDigits[(triple >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(triple >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[triple & 63] : '=';
  }
  return out;
}

}  // namespace

// Gives the data a buffer view and an accessor of its own and returns the accessor's index. The
// buffer is first padded to a multiple of 4, because glTF wants offsets aligned to the component
// size. The bytes are copied as they lie in memory, which must be little-endian for glTF.
// withBounds reads the data as floats, so it may be set only for float arrays.
int CGltfDocument::AddAccessor(const void* data, std::size_t bytes, int componentType, std::size_t count,
                               const char* type, bool withBounds, int components) {
  while (m_Buffer.size() % 4) m_Buffer.push_back(0);
  const std::size_t offset = m_Buffer.size();
  const auto* begin = static_cast<const unsigned char*>(data);
  m_Buffer.insert(m_Buffer.end(), begin, begin + bytes);
  m_Views.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) + ",\"byteLength\":" + std::to_string(bytes) +
                    "}");
  std::string accessor = "{\"bufferView\":" + std::to_string(m_Views.size() - 1) +
                         ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                         ",\"type\":\"" + type + "\"";
  if (withBounds && count > 0) {
    const auto* values = static_cast<const float*>(data);
    // The bounds start from the first element, so an empty array must not get here. glTF demands
    // them for positions and for key times.
    std::vector<float> low(values, values + components), high(values, values + components);
    for (std::size_t i = 0; i < count; ++i) {
      for (int c = 0; c < components; ++c) {
        low[c] = std::min(low[c], values[i * components + c]);
        high[c] = std::max(high[c], values[i * components + c]);
      }
    }
    accessor += ",\"min\":" + Array(low.data(), low.size()) + ",\"max\":" + Array(high.data(), high.size());
  }
  m_Accessors.push_back(accessor + "}");
  return static_cast<int>(m_Accessors.size() - 1);
}

// Metallic 0 and roughness 1 give a matt surface. A textured material adds its own image and
// texture entry, even for an image already in use, so the entry just added is the one to refer to.
int CGltfDocument::AddMaterial(const std::string& name, const float rgba[4], const std::string& textureUri) {
  std::string pbr = "\"baseColorFactor\":" + Array(rgba, 4) + ",\"metallicFactor\":0,\"roughnessFactor\":1";
  if (!textureUri.empty()) {
    m_Images.push_back("{\"uri\":" + Quoted(textureUri) + "}");
    m_Textures.push_back("{\"source\":" + std::to_string(m_Images.size() - 1) + "}");
    pbr += ",\"baseColorTexture\":{\"index\":" + std::to_string(m_Textures.size() - 1) + "}";
  }
  m_Materials.push_back("{\"name\":" + Quoted(name) + ",\"pbrMetallicRoughness\":{" + pbr + "}}");
  return static_cast<int>(m_Materials.size() - 1);
}

int CGltfDocument::AddMesh(const std::string& name, const std::vector<ST_GLTF_PRIMITIVE>& primitives) {
  std::vector<std::string> items;
  for (const ST_GLTF_PRIMITIVE& p : primitives) {
    // The count comes from the positions alone: normals, texture coordinates, joints and weights
    // must cover as many vertices, since their byte lengths are worked out from it.
    const std::size_t count = p.m_Positions.size() / 3;
    std::string attributes = "\"POSITION\":" + std::to_string(AddAccessor(p.m_Positions.data(), count * 12, kFloat, count,
                                                                            "VEC3", true, 3));
    if (!p.m_Normals.empty()) {
      attributes += ",\"NORMAL\":" + std::to_string(AddAccessor(p.m_Normals.data(), count * 12, kFloat, count, "VEC3", false, 3));
    }
    if (!p.m_Uv.empty()) {
      attributes += ",\"TEXCOORD_0\":" + std::to_string(AddAccessor(p.m_Uv.data(), count * 8, kFloat, count, "VEC2", false, 2));
    }
    // Four influences per set: JOINTS_0 and WEIGHTS_0, then JOINTS_1 and WEIGHTS_1, ...
    const std::size_t sets = count ? p.m_Joints.size() / (count * 4) : 0;
    for (std::size_t set = 0; set < sets; ++set) {
      std::vector<std::uint16_t> joints;
      std::vector<float> weights;
      for (std::size_t v = 0; v < count; ++v) {
        // The source holds the sets of a vertex side by side, while glTF wants one array per set.
        // With two sets, set 1 of vertex 3 starts at 3 * 8 + 4 = 28; the weights must share this
        // layout.
        const std::size_t at = v * sets * 4 + set * 4;
        joints.insert(joints.end(), p.m_Joints.begin() + static_cast<std::ptrdiff_t>(at),
                      p.m_Joints.begin() + static_cast<std::ptrdiff_t>(at + 4));
        weights.insert(weights.end(), p.m_Weights.begin() + static_cast<std::ptrdiff_t>(at),
                       p.m_Weights.begin() + static_cast<std::ptrdiff_t>(at + 4));
      }
      const std::string n = std::to_string(set);
      attributes += ",\"JOINTS_" + n + "\":" +
                    std::to_string(AddAccessor(joints.data(), count * 8, kUnsignedShort, count, "VEC4", false, 4));
      attributes += ",\"WEIGHTS_" + n + "\":" +
                    std::to_string(AddAccessor(weights.data(), count * 16, kFloat, count, "VEC4", false, 4));
    }
    const int indices = AddAccessor(p.m_Indices.data(), p.m_Indices.size() * 4, kUnsignedInt, p.m_Indices.size(),
                                    "SCALAR", false, 1);
    // Mode 4 is a triangle list. A negative material number leaves the key out, and glTF's default
    // material then applies.
    std::string item = "{\"attributes\":{" + attributes + "},\"indices\":" + std::to_string(indices) + ",\"mode\":4";
    if (p.m_nMaterial >= 0) item += ",\"material\":" + std::to_string(p.m_nMaterial);
    items.push_back(item + "}");
  }
  m_Meshes.push_back("{\"name\":" + Quoted(name) + ",\"primitives\":[" + Join(items) + "]}");
  return static_cast<int>(m_Meshes.size() - 1);
}

// The parent must have been added before, as its child list is extended at once; a negative parent
// makes a root. The scale keeps the structure's default until SetScale.
int CGltfDocument::AddNode(const std::string& name, const float translation[3], const float rotation[4], int parent) {
  ST_NODE node;
  node.m_sName = name;
  std::copy_n(translation, 3, node.m_Translation);
  std::copy_n(rotation, 4, node.m_Rotation);
  node.m_nParent = parent;
  m_Nodes.push_back(node);
  const int index = static_cast<int>(m_Nodes.size() - 1);
  if (parent >= 0) m_Nodes[static_cast<std::size_t>(parent)].m_Children.push_back(index);
  return index;
}

// Replaces mesh and skin together; a negative number stands for none, and Json then leaves out the
// key.
void CGltfDocument::SetMesh(int node, int mesh, int skin) {
  m_Nodes[static_cast<std::size_t>(node)].m_nMesh = mesh;
  m_Nodes[static_cast<std::size_t>(node)].m_nSkin = skin;
}

void CGltfDocument::SetScale(int node, const float scale[3]) {
  std::copy_n(scale, 3, m_Nodes[static_cast<std::size_t>(node)].m_Scale);
}

// Needs 16 floats per joint, in the order of the joints and column by column, as glTF stores
// matrices. The joint numbers in a mesh are positions in this list, not node indices.
int CGltfDocument::AddSkin(const std::vector<int>& joints, const std::vector<float>& inverseBind) {
  const int accessor = AddAccessor(inverseBind.data(), inverseBind.size() * 4, kFloat, joints.size(), "MAT4", false, 16);
  std::string list;
  for (std::size_t i = 0; i < joints.size(); ++i) list += (i ? "," : "") + std::to_string(joints[i]);
  m_Skins.push_back("{\"joints\":[" + list + "],\"inverseBindMatrices\":" + std::to_string(accessor) + "}");
  return static_cast<int>(m_Skins.size() - 1);
}

void CGltfDocument::AddAnimation(const std::string& name, const std::vector<ST_GLTF_CHANNEL>& channels) {
  std::vector<std::string> samplers, targets;
  for (const ST_GLTF_CHANNEL& c : channels) {
    const int components = c.m_sPath == "rotation" ? 4 : 3;
    const int input = AddAccessor(c.m_Times.data(), c.m_Times.size() * 4, kFloat, c.m_Times.size(), "SCALAR", true, 1);
    // A rotation key is a quaternion of four values, a key of another path has three. A rotation
    // with 5 times and 20 values gives 20 / 4 = 5 output elements, one per time, as linear
    // interpolation needs.
    const int output = AddAccessor(c.m_Values.data(), c.m_Values.size() * 4, kFloat, c.m_Values.size() / components,
                                   components == 4 ? "VEC4" : "VEC3", false, components);
    samplers.push_back("{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
                       ",\"interpolation\":\"LINEAR\"}");
    // Sampler and channel are added in pairs, so the sampler appended last is the one for this
    // channel.
    targets.push_back("{\"sampler\":" + std::to_string(samplers.size() - 1) + ",\"target\":{\"node\":" +
                      std::to_string(c.m_nNode) + ",\"path\":\"" + c.m_sPath + "\"}}");
  }
  m_Animations.push_back("{\"name\":" + Quoted(name) + ",\"samplers\":[" + Join(samplers) + "],\"channels\":[" +
                         Join(targets) + "]}");
}

std::string CGltfDocument::Json() const {
  std::vector<std::string> nodes, roots;
  for (std::size_t i = 0; i < m_Nodes.size(); ++i) {
    const ST_NODE& n = m_Nodes[i];
    std::string item = "{\"name\":" + Quoted(n.m_sName) + ",\"translation\":" + Array(n.m_Translation, 3) +
                       ",\"rotation\":" + Array(n.m_Rotation, 4) + ",\"scale\":" + Array(n.m_Scale, 3);
    if (n.m_nMesh >= 0) item += ",\"mesh\":" + std::to_string(n.m_nMesh);
    if (n.m_nSkin >= 0) item += ",\"skin\":" + std::to_string(n.m_nSkin);
    if (!n.m_Children.empty()) {
      std::string list;
      for (std::size_t c = 0; c < n.m_Children.size(); ++c) list += (c ? "," : "") + std::to_string(n.m_Children[c]);
      item += ",\"children\":[" + list + "]";
    }
    nodes.push_back(item + "}");
    // Only nodes without a parent are listed in the scene; the others are reached through their
    // parents' child lists.
    if (n.m_nParent < 0) roots.push_back(std::to_string(i));
  }
  std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"corvanex-modelgen\"},\n\"scene\":0,\n\"scenes\":[{\"nodes\":[";
  for (std::size_t i = 0; i < roots.size(); ++i) json += (i ? "," : "") + roots[i];
  json += "]}],\n\"nodes\":[" + Join(nodes) + "],\n";
  auto section = [&json](const char* name, const std::vector<std::string>& items) {
    // glTF allows no empty arrays, so an empty section is left out altogether. The trailing comma
    // is right in each case because the buffers entry closes the document.
    if (!items.empty()) json += std::string("\"") + name + "\":[" + Join(items) + "],\n";
  };
  section("meshes", m_Meshes);
  section("materials", m_Materials);
  section("images", m_Images);
  section("textures", m_Textures);
  section("skins", m_Skins);
  section("animations", m_Animations);
  section("accessors", m_Accessors);
  section("bufferViews", m_Views);
  json += "\"buffers\":[{\"byteLength\":" + std::to_string(m_Buffer.size()) +
          ",\"uri\":\"data:application/octet-stream;base64," + Base64(m_Buffer) + "\"}]}\n";
  return json;
}

bool CGltfDocument::Save(const std::string& path, std::string& error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string json = Json();
  out.write(json.data(), static_cast<std::streamsize>(json.size()));
  // A failed open or write leaves the stream in its error state, so this one test after the flush
  // covers both. The error text is touched only on failure.
  if (!out.flush()) {
    error = path + ": cannot write the file";
    return false;
  }
  return true;
}
