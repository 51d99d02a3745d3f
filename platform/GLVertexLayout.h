#pragma once
// Where each element of a vertex lies: the attributes of an FVF code, and the GL calls that
// point a vertex array at them. Platform-internal.
#include <cstdint>

#include "platform/D3D9Defs.h"
#include "platform/GLFixedFunction.h"
#include "platform/GLLoader.h"
#include "platform/GLVertexArrayState.h"

struct GLVertexLayout {
  struct Element {
    unsigned location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT offset;
  };
  // Room for every FVF element and a matrix of four columns.
  static constexpr unsigned kMaxElements = kAttribCount + 4;
  Element elements[kMaxElements];
  unsigned count = 0;
  UINT size = 0;  // bytes of the FVF elements
  bool ok = true;

  // Appends an element after the previous ones.
  void Add(unsigned location, GLint components, GLenum type, GLboolean normalized, UINT bytes) {
    elements[count++] = Element{location, components, type, normalized, size};
    size += bytes;
  }
};

// The layout of an FVF code; ok is false for position formats the layer does not know.
GLVertexLayout LayoutOf(DWORD fvf);

// Which inputs a vertex format feeds (an FVF code or a vertex declaration): what the
// generated vertex shader reads and whether vertex colours may stand in for the material.
struct GLVertexInputs {
  bool pretransformed = false;  // XYZRHW
  bool normal = false;
  bool diffuse = false;
  bool specular = false;
  bool position1 = false;  // a second position and normal, for tweening
  bool normal1 = false;
  std::uint8_t texCoordMask = 0;  // bit n: texture set n
};
GLVertexInputs InputsOfFvf(DWORD fvf);

// Points the bound vertex array (whose state *vertexArray records) at the layout in `buffer`
// (vertices of `stride` bytes starting at byte `offset`) and disables every attribute it does
// not use; only changes are sent.
void PointVertexAttributes(const GLVertexLayout& layout, GLuint buffer, UINT stride, std::uintptr_t offset,
                           CGLVertexArrayState* vertexArray);

// The GL primitive of a Direct3D primitive type.
GLenum GLPrimitiveMode(D3DPRIMITIVETYPE type);
// Vertices used by `primitives` primitives of the type; 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives);
