/*
 * Translates a Direct3D 9 element list into GL attribute settings once, at creation, and replays
 * them onto a vertex array when asked. Create passes each element through two lookups, one for its
 * data format and one for the shader input it feeds, and gathers attributes, stream mask, byte
 * extents and input flags. Point later joins the stored attributes with each stream's buffer,
 * offset and stride. Valid elements that feed no shader input stay in the list GetDeclaration
 * returns but add nothing to the rest.
 */
#include "platform/GLVertexDeclaration.h"

#include <algorithm>
#include <iterator>

#include "platform/GLDevice.h"

namespace {

// Usages beyond those named in D3D9Defs.h that a declaration may still carry (tessellation
// factor, pre-transformed position, fog, depth, sample); they are accepted and not read.
constexpr BYTE kLastUsage = 13;

// The bytes field is the element's span in the vertex and serves the extents. It cannot be worked
// out from size, which for D3DCOLOR holds the token GL_BGRA instead of a component count.
struct TypeFormat {
  GLint size;
  GLenum type;
  GLboolean normalized;
  UINT bytes;
};

// The GL format of a declaration type; false for types the layer does not know.
bool FormatOf(BYTE type, TypeFormat* format) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: *format = {1, GL_FLOAT, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_FLOAT2: *format = {2, GL_FLOAT, GL_FALSE, 8}; return true;
    case D3DDECLTYPE_FLOAT3: *format = {3, GL_FLOAT, GL_FALSE, 12}; return true;
    case D3DDECLTYPE_FLOAT4: *format = {4, GL_FLOAT, GL_FALSE, 16}; return true;
    // D3DCOLOR is the bytes B, G, R, A, read as 0..1.
    case D3DDECLTYPE_D3DCOLOR: *format = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4}; return true;
    case D3DDECLTYPE_UBYTE4: *format = {4, GL_UNSIGNED_BYTE, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_SHORT2: *format = {2, GL_SHORT, GL_FALSE, 4}; return true;
    case D3DDECLTYPE_SHORT4: *format = {4, GL_SHORT, GL_FALSE, 8}; return true;
    default: return false;
  }
}

// The shader input an element feeds; false for the usages the layer's shaders do not read.
bool LocationOf(BYTE usage, BYTE index, unsigned* location) {
  switch (usage) {
    case D3DDECLUSAGE_POSITION:
      // An index beyond the inputs listed here returns false, which makes Create skip the element,
      // not refuse the declaration.
      if (index > 1) return false;
      *location = index == 0 ? kAttribPosition : kAttribPosition1;
      return true;
    case D3DDECLUSAGE_NORMAL:
      if (index > 1) return false;
      *location = index == 0 ? kAttribNormal : kAttribNormal1;
      return true;
    case D3DDECLUSAGE_COLOR:
      if (index > 1) return false;
      *location = index == 0 ? kAttribDiffuse : kAttribSpecular;
      return true;
    case D3DDECLUSAGE_TEXCOORD:
      if (index > 7) return false;
      *location = kAttribTexCoord0 + index;
      return true;
    case D3DDECLUSAGE_PSIZE:
      if (index > 0) return false;
      *location = kAttribPointSize;
      return true;
    default: return false;
  }
}

}  // namespace

GLVertexDeclaration::GLVertexDeclaration(GLDevice* device)
    // Declarations hold no GL object and survive Reset, as managed resources do.
    : GLResource(device, D3DPOOL_MANAGED, false) {}

HRESULT GLVertexDeclaration::Create(GLDevice* device, const D3DVERTEXELEMENT9* elements,
                                    GLVertexDeclaration** declaration) {
  if (declaration == nullptr) return D3DERR_INVALIDCALL;
  *declaration = nullptr;
  if (elements == nullptr) return D3DERR_INVALIDCALL;
  // The marker may sit at index 64 at the latest: 64 elements and a marker pass with count 64,
  // while 65 entries without one leave count at 65 and are refused. Testing count first keeps the
  // loop from reading further.
  UINT count = 0;
  while (count <= MAX_ELEMENTS && elements[count].Stream != 0xFF) ++count;
  if (count > MAX_ELEMENTS) return D3DERR_INVALIDCALL;

  std::vector<Attribute> attributes;
  GLVertexInputs inputs;
  std::uint32_t streamMask = 0;
  UINT extent[D3D_MAX_STREAMS] = {};
  for (UINT i = 0; i < count; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    TypeFormat format{};
    if (e.Stream >= D3D_MAX_STREAMS || !FormatOf(e.Type, &format) || e.Method != D3DDECLMETHOD_DEFAULT ||
        e.Usage > kLastUsage)
      return D3DERR_INVALIDCALL;
    // The comparison covers skipped elements too, so a repeated usage and index fails even when no
    // shader reads it. It also keeps two elements from feeding the same input.
    for (UINT j = 0; j < i; ++j)
      if (elements[j].Usage == e.Usage && elements[j].UsageIndex == e.UsageIndex) return D3DERR_INVALIDCALL;
    unsigned location = 0;
    if (!LocationOf(e.Usage, e.UsageIndex, &location)) continue;
    attributes.push_back(Attribute{location, format.size, format.type, format.normalized, e.Stream, e.Offset});
    streamMask |= 1u << e.Stream;
    // The furthest end counts, not the sum, so element order and gaps do not matter: a FLOAT3 at
    // offset 0 and a D3DCOLOR at offset 16 give max(12, 20) = 20.
    extent[e.Stream] = std::max<UINT>(extent[e.Stream], UINT{e.Offset} + format.bytes);
    switch (location) {
      case kAttribNormal: inputs.normal = true; break;
      case kAttribDiffuse: inputs.diffuse = true; break;
      case kAttribSpecular: inputs.specular = true; break;
      case kAttribPosition1: inputs.position1 = true; break;
      case kAttribNormal1: inputs.normal1 = true; break;
      // Position and point size also land here and set no flag. Texture set 2 sets bit 2, adding 4
      // to the mask.
      default:
        if (location >= kAttribTexCoord0 && location < kAttribTexCoord0 + 8)
          inputs.texCoordMask = static_cast<std::uint8_t>(inputs.texCoordMask | (1u << (location - kAttribTexCoord0)));
        break;
    }
  }

  // Allocated only once every element has passed, so the early returns have nothing to free.
  auto* d = new GLVertexDeclaration(device);
  d->m_Elements.assign(elements, elements + count);
  // The count stopped short of the marker, so it is added back here.
  d->m_Elements.push_back(D3DDECL_END());
  d->m_Attributes = std::move(attributes);
  d->m_Inputs = inputs;
  d->m_nStreamMask = streamMask;
  std::copy(std::begin(extent), std::end(extent), d->m_Extent);
  d->AddRefPublic();
  *declaration = d;
  return D3D_OK;
}

HRESULT GLVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  // The incoming value of *count is not read. A call with null elements just reports the size,
  // marker included, and a second call needs an array with room for that many.
  if (count == nullptr) return D3DERR_INVALIDCALL;
  *count = static_cast<UINT>(m_Elements.size());
  if (elements != nullptr) std::copy(m_Elements.begin(), m_Elements.end(), elements);
  return D3D_OK;
}

void GLVertexDeclaration::Point(const GLStreamInput streams[D3D_MAX_STREAMS], CGLVertexArrayState* vertexArray) const {
  std::uint32_t used = 0;
  for (const Attribute& a : m_Attributes) {
    const GLStreamInput& s = streams[a.stream];
    vertexArray->Point(a.location, s.buffer, a.size, a.type, a.normalized, static_cast<GLsizei>(s.stride),
                       static_cast<std::uintptr_t>(s.offset) + a.offset);
    used |= 1u << a.location;
  }
  vertexArray->DisableOthers(used);
}
