#pragma once
// A vertex declaration: the elements a program describes (stream, offset, type, usage),
// checked once when it is made and kept as the GL attributes each element feeds. The device
// points its vertex array at every stream the declaration reads, each with its own buffer,
// offset and stride. Platform-internal.
#include <cstdint>
#include <vector>

#include "platform/D3D9Resources.h"
#include "platform/GLLoader.h"
#include "platform/GLResource.h"
#include "platform/GLVertexLayout.h"

// Where one stream's vertices are read from in a draw.
struct GLStreamInput {
  GLuint buffer = 0;
  UINT offset = 0;
  UINT stride = 0;
  bool operator==(const GLStreamInput&) const = default;
};

class GLVertexDeclaration final : public IDirect3DVertexDeclaration9, public GLResource {
 public:
  // Elements a declaration may have before its end marker (a list without the marker within
  // this many is refused rather than read further).
  static constexpr UINT MAX_ELEMENTS = 64;

  // One element the shaders read: its attribute location and GL format, and where it lies.
  struct Attribute {
    unsigned location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT stream;
    UINT offset;
  };

  // Checks the elements (streams below D3D_MAX_STREAMS, known types, usages and methods, no
  // usage and index twice, the end marker within MAX_ELEMENTS) and makes the declaration
  // with one public reference. D3DERR_INVALIDCALL, *declaration null, when they do not pass.
  static HRESULT Create(GLDevice* device, const D3DVERTEXELEMENT9* elements, GLVertexDeclaration** declaration);

  ULONG AddRef() override { return AddRefPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

  const GLVertexInputs& Inputs() const { return m_Inputs; }
  // Bit s: stream s holds an element the shaders read.
  std::uint32_t StreamMask() const { return m_nStreamMask; }
  // Bytes of a stream's vertex that its read elements cover (0 for a stream not read).
  UINT Extent(UINT stream) const { return stream < D3D_MAX_STREAMS ? m_Extent[stream] : 0; }

  // Points the bound vertex array's attributes at the streams (indexed by stream number;
  // only those of StreamMask are read) and disables every attribute the declaration does not
  // feed; *vertexArray as PointVertexAttributes (GLVertexLayout.h) takes it.
  void Point(const GLStreamInput streams[D3D_MAX_STREAMS], CGLVertexArrayState* vertexArray) const;

 private:
  explicit GLVertexDeclaration(GLDevice* device);
  ~GLVertexDeclaration() override = default;

  std::vector<D3DVERTEXELEMENT9> m_Elements;  // as given, the end marker included
  std::vector<Attribute> m_Attributes;
  GLVertexInputs m_Inputs;
  std::uint32_t m_nStreamMask = 0;
  UINT m_Extent[D3D_MAX_STREAMS] = {};
};
