/*
 * Translates FVF codes and Direct3D primitive types into the terms GL draws need. LayoutOf adds
 * elements in the order an FVF vertex stores them, since each Add takes its offset from the bytes
 * before it, and PointVertexAttributes applies the result to a vertex array. InputsOfFvf reads the
 * same bits separately for the shader side, so the two must keep agreeing on them.
 */
#include "platform/GLVertexLayout.h"

#include <algorithm>

GLVertexLayout LayoutOf(DWORD fvf) {
  GLVertexLayout layout;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: layout.Add(kAttribPosition, 3, GL_FLOAT, GL_FALSE, 12); break;
    case D3DFVF_XYZRHW: layout.Add(kAttribPosition, 4, GL_FLOAT, GL_FALSE, 16); break;
    case 0x006: case 0x008: case 0x00A: case 0x00C: case 0x00E:
      // Positions with blend weights: the weights are skipped (no vertex blending).
      layout.Add(kAttribPosition, 3, GL_FLOAT, GL_FALSE, 12);
      // The skipped weights still move later elements: 0x00E gives (14 - 4) / 2 = 5 floats, so a
      // normal would start at byte 12 + 20 = 32.
      layout.size += 4 * (((fvf & D3DFVF_POSITION_MASK) - 4) / 2);
      break;
    default:
      layout.ok = false;
      return layout;
  }
  if ((fvf & D3DFVF_NORMAL) != 0) layout.Add(kAttribNormal, 3, GL_FLOAT, GL_FALSE, 12);
  if ((fvf & D3DFVF_PSIZE) != 0) layout.Add(kAttribPointSize, 1, GL_FLOAT, GL_FALSE, 4);
  // D3DCOLOR is the bytes B, G, R, A.
  if ((fvf & D3DFVF_DIFFUSE) != 0) layout.Add(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  if ((fvf & D3DFVF_SPECULAR) != 0) layout.Add(kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  // The limit of 8 also keeps the size shift below in range, as set 7 uses bits 30 and 31.
  const unsigned sets = std::min<unsigned>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (unsigned set = 0; set < sets; ++set) {
    static constexpr GLint kComponents[4] = {2, 3, 4, 1};
    // Each set has a two-bit code from bit 16 up. Code 0 means two floats, so a set with no size
    // bits is an ordinary u, v pair, and code 3 means one float.
    const GLint n = kComponents[(fvf >> (16 + 2 * set)) & 3];
    layout.Add(kAttribTexCoord0 + set, n, GL_FLOAT, GL_FALSE, static_cast<UINT>(4 * n));
  }
  return layout;
}

GLVertexInputs InputsOfFvf(DWORD fvf) {
  GLVertexInputs inputs;
  inputs.pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
  inputs.normal = (fvf & D3DFVF_NORMAL) != 0;
  inputs.diffuse = (fvf & D3DFVF_DIFFUSE) != 0;
  inputs.specular = (fvf & D3DFVF_SPECULAR) != 0;
  const unsigned sets = std::min<unsigned>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  // Three sets give (1 << 3) - 1 = 7, bits 0 to 2.
  inputs.texCoordMask = static_cast<std::uint8_t>((1u << sets) - 1u);
  return inputs;
}

void PointVertexAttributes(const GLVertexLayout& layout, GLuint buffer, UINT stride, std::uintptr_t offset,
                           CGLVertexArrayState* vertexArray) {
  std::uint32_t used = 0;
  for (unsigned i = 0; i < layout.count; ++i) {
    const GLVertexLayout::Element& e = layout.elements[i];
    vertexArray->Point(e.location, buffer, e.size, e.type, e.normalized, static_cast<GLsizei>(stride), offset + e.offset);
    used |= 1u << e.location;
  }
  vertexArray->DisableOthers(used);
}

GLenum GLPrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

// Strips and fans share vertices: 4 triangles take 12 vertices as a list but 6 as a strip.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
  }
  return 0;
}
