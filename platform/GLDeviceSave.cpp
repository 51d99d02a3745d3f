// Saving and restoring the device's state for effects. A save copies nothing when it is
// made: each render, stage or sampler state, and each other part of the state (textures,
// transforms, ...), is copied into the open saves just before its first change, and a restore
// puts back, and sends to GL again, only what changed. An effect whose pass sets a dozen
// render states thus saves and restores those twelve, however much else the state holds.
#include <algorithm>
#include <cstring>

#include "platform/GLBuffer.h"
#include "platform/GLDevice.h"
#include "platform/GLTexture.h"

namespace {

// Compares bytes, so T must be plain data. Values that are equal but differ in their bits, such as
// 0.0f and -0.0f, count as different, which costs no more than sending them again.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The sizes are compared first because std::equal would otherwise run past the end of a shorter b.
// Maps are ordered by key, so equal sets of lights pair up entry by entry.
bool SameLights(const std::map<DWORD, GLLightSlot>& a, const std::map<DWORD, GLLightSlot>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.first == y.first && x.second.enabled == y.second.enabled && Same(x.second.light, y.second.light);
         });
}

}  // namespace

// Takes a save that is still open off the device's list, which holds plain pointers and would
// otherwise keep one to freed memory. After a restore or a close the device is null and nothing is
// left to do.
GLSavedState::~GLSavedState() {
  if (device != nullptr) device->CloseSave(*this);
}

// Opens a save, reusing the object if there is one. Each bit of leftOut names a part that is not
// to be copied; numbered states are logged whatever it says.
void GLDevice::SaveState(std::unique_ptr<GLSavedState>& saved, std::uint32_t leftOut) {
  if (saved == nullptr) saved.reset(new GLSavedState);
  if (saved->device != nullptr) CloseSave(*saved);  // a save still open starts again
  saved->device = this;
  saved->leftOut = leftOut;
  // The list only points at the save; the caller's unique_ptr owns it.
  openSaves_.push_back(saved.get());
}

// Puts back what changed since SaveState and closes the save. Several saves may be open at once,
// and each must still see the values this restore overwrites.
void GLDevice::RestoreState(GLSavedState& saved) {
  // A save that was already restored or closed has no device, so restoring it twice does nothing.
  if (saved.device != this) return;
  // The save leaves the list before anything is put back. Otherwise the BeforeChange calls below
  // could log into it while its own log is being walked.
  openSaves_.erase(std::find(openSaves_.begin(), openSaves_.end(), &saved));
  for (const GLSavedState::ST_LOGGED& logged : saved.logged) {
    // Bits are cleared one by one along the log, so the work follows the number of changes and not
    // the number of states.
    saved.isLogged.reset(logged.state);
    DWORD& current = NumberedState(state_, logged.state);
    // A state that was changed and then set back needs nothing sent.
    if (current == logged.value) continue;
    BeforeChange(logged.state);  // other open saves keep the state as it is now
    current = logged.value;
    MarkNumberedStateDirty(logged.state);
  }
  saved.logged.clear();
  for (unsigned part = 0; part < kPartCount; ++part) {
    if ((saved.copied & (1u << part)) == 0) continue;
    const auto p = static_cast<GLStatePart>(part);
    BeforeChange(p);  // other open saves keep the part as it is now
    // The comparison has to come first, since releasing the bindings sets the current pointers to
    // null.
    MarkPartDifferences(state_, saved.state, p);
    // The saved bindings pass to the current state; the current ones are let go.
    ReleasePartBindings(state_, p);
    // The plain pointers move over together with the bindings the save held, so no binding is
    // added. If the save holds texture A and the state B, B loses one binding and A's count stays
    // as it was.
    CopyPart(state_, saved.state, p);
  }
  // Shaders are shared pointers, so the copy above left a second reference in the save; it is
  // dropped here.
  saved.state.vertexShader.reset();
  saved.state.pixelShader.reset();
  // With no part marked, the pointers still lying in the save are not released again by a later
  // close.
  saved.copied = 0;
  saved.device = nullptr;
}

// Ends a save without restoring it: the device's state stays as it is, and the bindings held by
// the copied parts are let go. The save must be in the open list.
void GLDevice::CloseSave(GLSavedState& saved) {
  for (const GLSavedState::ST_LOGGED& logged : saved.logged) saved.isLogged.reset(logged.state);
  saved.logged.clear();
  for (unsigned part = 0; part < kPartCount; ++part)
    if ((saved.copied & (1u << part)) != 0) ReleasePartBindings(saved.state, static_cast<GLStatePart>(part));
  saved.copied = 0;
  saved.device = nullptr;
  openSaves_.erase(std::find(openSaves_.begin(), openSaves_.end(), &saved));
}

// Must run while state_ still holds the old part. Each save takes a part at most once, so it keeps
// the value from when it was opened, not that of a later change.
void GLDevice::CopyPartIntoSaves(GLStatePart part) {
  const std::uint32_t bit = 1u << part;
  for (GLSavedState* saved : openSaves_) {
    if (((saved->copied | saved->leftOut) & bit) != 0) continue;
    CopyPart(saved->state, state_, part);
    // The binding belongs to the save's copy and lasts until RestoreState hands it on or CloseSave
    // releases it.
    AddPartBindings(saved->state, part);
    saved->copied |= bit;
    ++partsSaved_;
  }
}

// The bit set tells at once whether a state is in the log already; the log gives the restore a
// short list to walk.
void GLDevice::LogStateIntoSaves(unsigned numberedState) {
  for (GLSavedState* saved : openSaves_) {
    if (saved->isLogged.test(numberedState)) continue;
    saved->isLogged.set(numberedState);
    saved->logged.push_back({numberedState, NumberedState(state_, numberedState)});
    ++partsSaved_;
  }
}

// Turns a flat number back into what it stands for. Render states come first, then the stage
// states stage by stage, then the sampler states. For stages the remainder is the type, and the
// stage itself is not needed; for samplers the quotient is the sampler whose bit is set.
void GLDevice::MarkNumberedStateDirty(unsigned n) {
  if (n < kStageStateBase)
    MarkRenderStateDirty(static_cast<D3DRENDERSTATETYPE>(n));
  else if (n < kSamplerStateBase)
    MarkStageStateDirty(static_cast<D3DTEXTURESTAGESTATETYPE>((n - kStageStateBase) % D3DTSS_STATE_COUNT));
  else
    dirtySamplers_ |= 1u << ((n - kSamplerStateBase) / D3DSAMP_STATE_COUNT);
}

// Makes every open save complete, except for the parts it leaves out, before state_ is overwritten
// as a whole.
void GLDevice::BeforeChangingEverything() {
  for (unsigned part = 0; part < kPartCount; ++part) BeforeChange(static_cast<GLStatePart>(part));
  for (unsigned n = 0; n < kNumberedStateCount; ++n) BeforeChange(n);
}

// Copies values only. Apart from the shaders, whose shared pointers count themselves, no binding
// is added or released, so the caller must see to the counts on both sides.
void GLDevice::CopyPart(GLDeviceState& to, const GLDeviceState& from, GLStatePart part) {
  switch (part) {
    case kPartTextures: std::copy(std::begin(from.textures), std::end(from.textures), to.textures); break;
    case kPartTransforms:
      to.world = from.world;
      to.view = from.view;
      to.projection = from.projection;
      break;
    case kPartTextureTransforms:
      std::copy(std::begin(from.textureTransforms), std::end(from.textureTransforms), to.textureTransforms);
      break;
    case kPartViewport: to.viewport = from.viewport; break;
    case kPartScissor: to.scissor = from.scissor; break;
    case kPartMaterial: to.material = from.material; break;
    case kPartLights: to.lights = from.lights; break;
    case kPartLayout:
      to.fvf = from.fvf;
      to.declaration = from.declaration;
      break;
    case kPartStreams: std::copy(std::begin(from.streams), std::end(from.streams), to.streams); break;
    case kPartIndices: to.indices = from.indices; break;
    case kPartShaders:
      to.vertexShader = from.vertexShader;
      to.pixelShader = from.pixelShader;
      break;
    case kPartCount: break;
  }
}

// Gives each resource named by a part one more binding, for a state that has just received a copy
// of the pointers. Empty slots are skipped.
void GLDevice::AddPartBindings(const GLDeviceState& state, GLStatePart part) {
  switch (part) {
    case kPartTextures:
      for (GLTexture* t : state.textures)
        if (t != nullptr) t->AddBinding();
      break;
    case kPartStreams:
      for (const GLStreamSource& s : state.streams)
        if (s.buffer != nullptr) s.buffer->AddBinding();
      break;
    case kPartIndices:
      if (state.indices != nullptr) state.indices->AddBinding();
      break;
    case kPartLayout:
      if (state.declaration != nullptr) state.declaration->AddBinding();
      break;
    default: break;  // the shaders are shared pointers; the other parts name no resource
  }
}

// Lets go of a part's resources and empties its slots, so a second call finds nothing to release.
// Unlike AddPartBindings it handles the shaders too, because resetting them is what drops their
// references.
void GLDevice::ReleasePartBindings(GLDeviceState& state, GLStatePart part) {
  switch (part) {
    case kPartTextures:
      for (GLTexture*& t : state.textures) {
        if (t != nullptr) t->ReleaseBinding();
        t = nullptr;
      }
      break;
    case kPartStreams:
      for (GLStreamSource& s : state.streams) {
        if (s.buffer != nullptr) s.buffer->ReleaseBinding();
        s = GLStreamSource{};
      }
      break;
    case kPartIndices:
      if (state.indices != nullptr) state.indices->ReleaseBinding();
      state.indices = nullptr;
      break;
    case kPartLayout:
      if (state.declaration != nullptr) state.declaration->ReleaseBinding();
      state.declaration = nullptr;
      break;
    case kPartShaders:
      state.vertexShader.reset();
      state.pixelShader.reset();
      break;
    default: break;
  }
}

void GLDevice::ReleaseStateBindings(GLDeviceState& state) {
  for (unsigned part = 0; part < kPartCount; ++part) ReleasePartBindings(state, static_cast<GLStatePart>(part));
}

// Marks what GL must be sent when the state goes from one set of values to the other, and changes
// neither. Parts that turn out equal mark nothing, even though they were copied.
void GLDevice::MarkPartDifferences(const GLDeviceState& from, const GLDeviceState& to, GLStatePart part) {
  switch (part) {
    case kPartTextures:
      for (DWORD unit = 0; unit < kMaxSamplers; ++unit)
        if (from.textures[unit] != to.textures[unit]) MarkTextureDirty(unit, from.textures[unit], to.textures[unit]);
      break;
    case kPartTransforms:
      if (!Same(from.world, to.world) || !Same(from.view, to.view) || !Same(from.projection, to.projection)) {
        stamps_[kGroupTransforms] = NextStamp();
        // The products of these matrices, such as worldViewProj_, have to be worked out again as
        // well.
        derivedDirty_ = true;
      }
      if (!Same(from.view, to.view)) stamps_[kGroupLighting] = NextStamp();  // lights are sent in view space
      break;
    case kPartMaterial:
      if (!Same(from.material, to.material)) stamps_[kGroupLighting] = NextStamp();
      break;
    case kPartLights:
      if (!SameLights(from.lights, to.lights)) stamps_[kGroupLighting] = NextStamp();
      break;
    case kPartViewport:
      if (!Same(from.viewport, to.viewport)) dirtyViewport_ = true;
      break;
    case kPartScissor:
      if (!Same(from.scissor, to.scissor)) dirtyRaster_ = true;
      break;
    case kPartLayout:
      if (from.fvf != to.fvf || from.declaration != to.declaration) {
        dirtyProgram_ = dirtyVertexInput_ = true;
        stamps_[kGroupLighting] = NextStamp();  // material sources depend on the vertex colours
      }
      break;
    case kPartStreams:
      for (DWORD stream = 0; stream < D3D_MAX_STREAMS; ++stream) {
        const GLStreamSource &a = from.streams[stream], &b = to.streams[stream];
        if (a.buffer != b.buffer || a.offset != b.offset || a.stride != b.stride) dirtyVertexInput_ = true;
      }
      break;
    case kPartShaders:
      if (from.vertexShader != to.vertexShader || from.pixelShader != to.pixelShader) dirtyProgram_ = true;
      break;
    case kPartTextureTransforms:
      // Only the first texture matrix is sent to the shaders; the others are restored without
      // marking anything.
      if (!Same(from.textureTransforms[0], to.textureTransforms[0])) stamps_[kGroupTransforms] = NextStamp();
      break;
    case kPartIndices:            // bound at each indexed draw
    case kPartCount:
      break;
  }
}
