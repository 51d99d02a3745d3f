/*
 * Swaps entries of the global `gl` table for wrappers that bump a counter and pass the same
 * arguments to the saved table `g_real`. The constructor saves the table, clears counters and
 * records, then installs the wrappers; the destructor takes them out again. The bind and pointer
 * wrappers also compare each call with a small record of GL state, which is how repeats are found.
 * Counters, records and saved table are globals because the wrappers are plain functions with no
 * instance to reach.
 */
#include "platform/GLCallCounter.h"

#include "platform/GLLoader.h"

namespace {

std::uint64_t g_counts[CGLCallCounter::E_CALL_COUNT] = {};
std::uint64_t g_redundantBinds = 0;
std::uint64_t g_redundantPointers = 0;
// The wrappers must call through this and not through `gl`, whose entries lead back to them.
GLApi g_real;  // the table as it was before counting

// What GL holds, as far as the counting has seen it set (fixed tables: counting allocates
// nothing while the frames it counts are checked for allocations).
struct SBinding {
  // Kept apart from the name because 0 is a real binding (no buffer), so it cannot also mean "not
  // seen yet".
  bool known = false;
  GLuint buffer = 0;
};
struct SPointer {
  bool known = false;
  GLuint buffer = 0;
  GLint size = 0;
  GLenum type = 0;
  GLboolean normalized = GL_FALSE;
  GLsizei stride = 0;
  const void* offset = nullptr;
  // Compares `known` too, so an empty record never equals a pointer given with a known buffer.
  bool operator==(const SPointer&) const = default;
};
// A pointer for index 16 or above is still counted and passed on, but never judged redundant.
constexpr int kAttributes = 16;
// With eight arrays recorded, a ninth gets no record: its calls are counted, but its pointers and
// element buffer binds are not judged.
constexpr int kVertexArrays = 8;
// The element buffer and the attribute pointers belong to the vertex array object.
struct SVertexArray {
  bool used = false;
  GLuint name = 0;
  SBinding elements;
  SPointer pointers[kAttributes];
};
// The targets whose binding belongs to the context.
constexpr GLenum kContextTargets[] = {GL_ARRAY_BUFFER,        GL_COPY_READ_BUFFER,  GL_COPY_WRITE_BUFFER,
                                     GL_PIXEL_PACK_BUFFER,    GL_PIXEL_UNPACK_BUFFER, GL_UNIFORM_BUFFER,
                                     GL_TEXTURE_BUFFER,       GL_TRANSFORM_FEEDBACK_BUFFER};
constexpr int kTargets = static_cast<int>(sizeof kContextTargets / sizeof kContextTargets[0]);
SBinding g_context[kTargets];
SVertexArray g_arrays[kVertexArrays];
bool g_arrayKnown = false;  // which vertex array object is bound
GLuint g_array = 0;

// `g_array` may keep its old value, since it is read only while `g_arrayKnown` is true.
void ForgetState() {
  for (SBinding& binding : g_context) binding = {};
  for (SVertexArray& array : g_arrays) array = {};
  g_arrayKnown = false;
}

// The record of the bound vertex array object; null while it is not known (or the table is
// full).
SVertexArray* BoundArray() {
  // Array 0 is a valid name as well, so only the flag tells whether a bind was seen.
  if (!g_arrayKnown) return nullptr;
  SVertexArray* free = nullptr;
  for (SVertexArray& array : g_arrays) {
    if (array.used && array.name == g_array) return &array;
    if (!array.used && free == nullptr) free = &array;
  }
  // A first lookup claims a slot, which stays with that name until ForgetState; the slot starts
  // with nothing known.
  if (free != nullptr) {
    *free = {};
    free->used = true;
    free->name = g_array;
  }
  return free;
}

// The binding record of a target; null for a target not followed.
SBinding* BindingOf(GLenum target) {
  // The element buffer is looked up through the bound array, so changing the array changes which
  // binding a later bind is compared with.
  if (target == GL_ELEMENT_ARRAY_BUFFER) {
    SVertexArray* array = BoundArray();
    return array != nullptr ? &array->elements : nullptr;
  }
  for (int i = 0; i < kTargets; ++i)
    if (kContextTargets[i] == target) return &g_context[i];
  return nullptr;
}

// A deleted buffer: GL unbinds it, and a new buffer may take its name.
void ForgetBuffer(GLuint buffer) {
  // Example: buffer 5 is bound and deleted, and a new buffer gets the name 5. Binding it is real
  // work, but with the old record kept it would count as redundant.
  const auto forget = [buffer](SBinding& binding) {
    if (binding.known && binding.buffer == buffer) binding = {};
  };
  for (SBinding& binding : g_context) forget(binding);
  for (SVertexArray& array : g_arrays) {
    forget(array.elements);
    for (SPointer& pointer : array.pointers)
      if (pointer.known && pointer.buffer == buffer) pointer = {};
  }
}

void APIENTRY CountSamplerParameteri(GLuint sampler, GLenum name, GLint value) {
  ++g_counts[CGLCallCounter::E_SAMPLER_PARAMETER];
  g_real.SamplerParameteri(sampler, name, value);
}
void APIENTRY CountSamplerParameterf(GLuint sampler, GLenum name, GLfloat value) {
  ++g_counts[CGLCallCounter::E_SAMPLER_PARAMETER];
  g_real.SamplerParameterf(sampler, name, value);
}
void APIENTRY CountSamplerParameterfv(GLuint sampler, GLenum name, const GLfloat* values) {
  ++g_counts[CGLCallCounter::E_SAMPLER_PARAMETER];
  g_real.SamplerParameterfv(sampler, name, values);
}
void APIENTRY CountBindSampler(GLuint unit, GLuint sampler) {
  ++g_counts[CGLCallCounter::E_BIND_SAMPLER];
  g_real.BindSampler(unit, sampler);
}
void APIENTRY CountVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                       const void* pointer) {
  ++g_counts[CGLCallCounter::E_VERTEX_ATTRIB_POINTER];
  SVertexArray* array = BoundArray();
  // Never null, as GL_ARRAY_BUFFER is in `kContextTargets`. GL ties a pointer to the buffer bound
  // there at the time of the call, so that buffer is part of what is compared.
  const SBinding* source = BindingOf(GL_ARRAY_BUFFER);
  if (array != nullptr && index < static_cast<GLuint>(kAttributes)) {
    SPointer& held = array->pointers[index];
    const SPointer given{source->known, source->buffer, size, type, normalized, stride, pointer};
    // Example: the same call twice with buffer 3 bound adds 1, at the second call. If buffer 4 is
    // bound in between, the pointer differs and nothing is added.
    if (given.known && held == given) ++g_redundantPointers;
    // Stored even when the source buffer is not known, so that a later call is not compared with
    // an outdated pointer.
    held = given;
  }
  g_real.VertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void APIENTRY CountEnableVertexAttribArray(GLuint index) {
  ++g_counts[CGLCallCounter::E_ENABLE_VERTEX_ATTRIB];
  g_real.EnableVertexAttribArray(index);
}
void APIENTRY CountDisableVertexAttribArray(GLuint index) {
  ++g_counts[CGLCallCounter::E_ENABLE_VERTEX_ATTRIB];
  g_real.DisableVertexAttribArray(index);
}
void APIENTRY CountBindBuffer(GLenum target, GLuint buffer) {
  ++g_counts[CGLCallCounter::E_BIND_BUFFER];
  if (SBinding* binding = BindingOf(target)) {
    // Tested before the record is overwritten; the first bind seen for a target only fills the
    // record.
    if (binding->known && binding->buffer == buffer) ++g_redundantBinds;
    *binding = {true, buffer};
  }
  g_real.BindBuffer(target, buffer);
}
void APIENTRY CountBindVertexArray(GLuint array) {
  ++g_counts[CGLCallCounter::E_BIND_VERTEX_ARRAY];
  g_arrayKnown = true;
  g_array = array;
  g_real.BindVertexArray(array);
}
void APIENTRY CountDeleteBuffers(GLsizei count, const GLuint* buffers) {
  // Deletions have no counter; this wrapper exists only to keep the records true.
  for (GLsizei i = 0; buffers != nullptr && i < count; ++i) ForgetBuffer(buffers[i]);
  g_real.DeleteBuffers(count, buffers);
}
void APIENTRY CountDrawArrays(GLenum mode, GLint first, GLsizei count) {
  ++g_counts[CGLCallCounter::E_DRAW];
  g_real.DrawArrays(mode, first, count);
}
void APIENTRY CountDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices,
                                          GLint baseVertex) {
  ++g_counts[CGLCallCounter::E_DRAW];
  g_real.DrawElementsBaseVertex(mode, count, type, indices, baseVertex);
}

}  // namespace

CGLCallCounter::CGLCallCounter() {
  // Must come before the assignments below: a table saved after them would hold the wrappers,
  // which would then call themselves without end. The same would happen if a second instance were
  // made while one lives.
  g_real = gl;
  Reset();
  ForgetState();
  gl.SamplerParameteri = &CountSamplerParameteri;
  gl.SamplerParameterf = &CountSamplerParameterf;
  gl.SamplerParameterfv = &CountSamplerParameterfv;
  gl.BindSampler = &CountBindSampler;
  gl.VertexAttribPointer = &CountVertexAttribPointer;
  gl.EnableVertexAttribArray = &CountEnableVertexAttribArray;
  gl.DisableVertexAttribArray = &CountDisableVertexAttribArray;
  gl.BindBuffer = &CountBindBuffer;
  gl.BindVertexArray = &CountBindVertexArray;
  gl.DeleteBuffers = &CountDeleteBuffers;
  gl.DrawArrays = &CountDrawArrays;
  gl.DrawElementsBaseVertex = &CountDrawElementsBaseVertex;
}

CGLCallCounter::~CGLCallCounter() {
  // Only the counting functions go back: anything else the table holds now stays.
  if (gl.SamplerParameteri == &CountSamplerParameteri) gl.SamplerParameteri = g_real.SamplerParameteri;
  if (gl.SamplerParameterf == &CountSamplerParameterf) gl.SamplerParameterf = g_real.SamplerParameterf;
  if (gl.SamplerParameterfv == &CountSamplerParameterfv) gl.SamplerParameterfv = g_real.SamplerParameterfv;
  if (gl.BindSampler == &CountBindSampler) gl.BindSampler = g_real.BindSampler;
  if (gl.VertexAttribPointer == &CountVertexAttribPointer) gl.VertexAttribPointer = g_real.VertexAttribPointer;
  if (gl.EnableVertexAttribArray == &CountEnableVertexAttribArray)
    gl.EnableVertexAttribArray = g_real.EnableVertexAttribArray;
  if (gl.DisableVertexAttribArray == &CountDisableVertexAttribArray)
    gl.DisableVertexAttribArray = g_real.DisableVertexAttribArray;
  if (gl.BindBuffer == &CountBindBuffer) gl.BindBuffer = g_real.BindBuffer;
  if (gl.BindVertexArray == &CountBindVertexArray) gl.BindVertexArray = g_real.BindVertexArray;
  if (gl.DeleteBuffers == &CountDeleteBuffers) gl.DeleteBuffers = g_real.DeleteBuffers;
  if (gl.DrawArrays == &CountDrawArrays) gl.DrawArrays = g_real.DrawArrays;
  if (gl.DrawElementsBaseVertex == &CountDrawElementsBaseVertex)
    gl.DrawElementsBaseVertex = g_real.DrawElementsBaseVertex;
}

std::uint64_t CGLCallCounter::Count(E_CALL call) const { return call < E_CALL_COUNT ? g_counts[call] : 0; }

std::uint64_t CGLCallCounter::RedundantBufferBinds() const { return g_redundantBinds; }
std::uint64_t CGLCallCounter::RedundantAttribPointers() const { return g_redundantPointers; }

// Leaves the followed bindings and pointers alone, so a call that repeats state set before the
// reset still counts as redundant after it.
void CGLCallCounter::Reset() {
  for (std::uint64_t& count : g_counts) count = 0;
  g_redundantBinds = g_redundantPointers = 0;
}

const char* CGLCallCounter::Name(E_CALL call) {
  // In the order of E_CALL. A kind added to the enum without a name here would give a null
  // pointer, not an empty string.
  static constexpr const char* kNames[E_CALL_COUNT] = {
      "glSamplerParameter*",       "glBindSampler", "glVertexAttribPointer", "gl(En|Dis)ableVertexAttribArray",
      "glBindBuffer",              "glBindVertexArray", "draws"};
  return call < E_CALL_COUNT ? kNames[call] : "";
}
