// Effects: the parsed description (EffectParser) compiled into GLSL stages, parameter values
// and the passes that set device states.
#include "platform/D3DX9Effect.h"
#include "platform/DeviceHandOut.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/EffectParser.h"
#include "platform/GLDevice.h"

namespace {

// A signed copy of the device's sampler limit, so that Build can compare it with its int unit
// counter without mixing signed and unsigned.
constexpr int kMaxEffectSamplers = static_cast<int>(kMaxSamplers);

// A number (from a script or an effect file) as the 32 bits an int parameter or a state
// holds: -2^31 to 2^32-1 keep their bits (hexadecimal colours above 0x7FFFFFFF too); values
// beyond saturate and NaN gives 0, so the conversion is never undefined.
std::int32_t ToInt(double v) {
  // NaN has to go first: std::clamp would hand it through, and converting NaN to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  const double bounded = std::clamp(v, -2147483648.0, 4294967295.0);
  // The step through int64 matters because a negative double may not be converted straight to an
  // unsigned type. 4278190080.0 (0xFF000000) becomes -16777216 with the same bits, -1.5 is cut to
  // -1, and 1e10, bounded to 4294967295, ends as -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(bounded)));
}

// Turns red, green, blue, alpha floats into a D3DCOLOR, which has alpha in the top byte. Each
// channel is clamped to 0..1 and rounded: 0.5 gives 127.5 + 0.5 = 128, so {1, 0.5, 0, 1} packs to
// 0xFFFF8000.
DWORD PackColour(const float* c) {
  auto channel = [](float v) { return static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (channel(c[3]) << 24) | (channel(c[0]) << 16) | (channel(c[1]) << 8) | channel(c[2]);
}

// Compares lengths first, so the loop can index both strings with one counter. The casts to
// unsigned char are needed because tolower is undefined for negative char values.
bool SameNoCase(const char* a, const std::string& b) {
  const std::size_t n = std::strlen(a);
  if (n != b.size()) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Identifiers appearing in GLSL text (comments included; a few extra names do no harm).
void CollectIdentifiers(const std::string& text, std::set<std::string>* out) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      out->insert(text.substr(start, i - start));
    } else {
      // Digits outside a name are stepped over one at a time, so a number's suffix is collected as
      // a name: "2.0f" adds f.
      ++i;
    }
  }
}

// Rows are looked at before columns, so a matrix is recognised by its 3 or 4 rows alone and taken
// as square. An empty result tells Build that the type has no numeric uniform, as with textures
// and strings.
std::string GlslType(const EffectParam& p) {
  switch (p.type) {
    case EffectParamType::Bool: return "bool";
    case EffectParamType::Int: return p.columns == 1 ? "int" : "ivec" + std::to_string(p.columns);
    case EffectParamType::Float:
      if (p.rows == 4) return "mat4";
      if (p.rows == 3) return "mat3";
      return p.columns == 1 ? "float" : "vec" + std::to_string(p.columns);
    default: return "";
  }
}

// Data flows in two steps. Setters change only the Param copies and mark them dirty; BeginPass and
// CommitChanges then push states, samplers and values to the device. The calls go SetTechnique,
// Begin, then BeginPass and EndPass for each pass, then End. Handles are pointers to the
// characters of names stored inside the effect, so params_, techniques_ and their passes must not
// be resized or moved once Build has succeeded, and a handle is valid only while the effect lives.
class Effect final : public ID3DXEffect {
 public:
  // The effect owns one reference on the device, given back as the last act of the destructor.
  explicit Effect(GLDevice* device) : device_(device) { device_->AddRef(); }

  // Builds parameters, samplers, stages and passes; false with messages in *errors.
  bool Build(EffectDescription&& description, std::string* errors);

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied to a local because refs_ no longer exists after delete this.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice9** device) override {
    return HandOutDevice(device_, device);
  }

  HRESULT GetDesc(D3DXEFFECT_DESC* desc) override {
    if (desc == nullptr) return D3DERR_INVALIDCALL;
    *desc = D3DXEFFECT_DESC{"corvanex effect", static_cast<UINT>(params_.size()),
                            static_cast<UINT>(techniques_.size()), static_cast<UINT>(shaderCount_)};
    return D3D_OK;
  }
  HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
  HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override {
    const int t = FindTechnique(technique);
    if (desc == nullptr || t < 0) return D3DERR_INVALIDCALL;
    // The name in the description points into the effect, not to a copy, so it must not be used
    // after the last Release.
    const Technique& tech = techniques_[static_cast<std::size_t>(t)];
    *desc = D3DXTECHNIQUE_DESC{tech.name.c_str(), static_cast<UINT>(tech.passes.size()),
                               static_cast<UINT>(tech.annotations)};
    return D3D_OK;
  }
  HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override {
    const Pass* p = FindPass(pass);
    if (desc == nullptr || p == nullptr) return D3DERR_INVALIDCALL;
    *desc = D3DXPASS_DESC{p->name.c_str(), static_cast<UINT>(p->annotations)};
    return D3D_OK;
  }
  D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override {
    // Parameters exist only at the top level here, so a request below some parent finds nothing.
    if (parent != nullptr || index >= params_.size()) return nullptr;
    return params_[index].decl.name.c_str();
  }
  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
    if (parent != nullptr || name == nullptr) return nullptr;
    for (const Param& p : params_)
      if (p.decl.name == name) return p.decl.name.c_str();
    return nullptr;
  }
  D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override {
    if (parent != nullptr || semantic == nullptr) return nullptr;
    // Parameters without a semantic are passed over, so that asking for an empty text does not
    // match them. When several share a semantic, the first declared wins.
    for (const Param& p : params_)
      if (!p.decl.semantic.empty() && SameNoCase(semantic, p.decl.semantic)) return p.decl.name.c_str();
    return nullptr;
  }
  D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) override {
    const Ref r = FindParam(parameter);
    // An element has no elements of its own, so a handle such as that of "bones[2]" is refused
    // here.
    if (r.param < 0 || r.element >= 0) return nullptr;
    const Param& p = params_[static_cast<std::size_t>(r.param)];
    if (p.decl.elements == 0 || index >= static_cast<UINT>(p.decl.elements)) return nullptr;
    // An element's handle is made on the first request and found again later. Without this search
    // a caller asking every frame would add an entry each time.
    for (const Element& e : elements_)
      if (e.param == r.param && e.element == static_cast<int>(index)) return e.name.c_str();
    // The stored text, for example "bones[2]", is what the caller gets as handle. The deque keeps
    // the addresses of earlier entries when it grows, which a vector would not, as short strings
    // hold their characters inside the object.
    elements_.push_back(Element{p.decl.name + "[" + std::to_string(index) + "]", r.param, static_cast<int>(index)});
    return elements_.back().name.c_str();
  }
  D3DXHANDLE GetTechnique(UINT index) override {
    return index < techniques_.size() ? techniques_[index].name.c_str() : nullptr;
  }
  D3DXHANDLE GetTechniqueByName(const char* name) override {
    if (name == nullptr) return nullptr;
    for (const Technique& t : techniques_)
      if (t.name == name) return t.name.c_str();
    return nullptr;
  }
  D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override {
    // The index counts within one technique, so the technique has to resolve first; a null or
    // unknown one gives a null pass.
    const int t = FindTechnique(technique);
    if (t < 0 || index >= techniques_[static_cast<std::size_t>(t)].passes.size()) return nullptr;
    return techniques_[static_cast<std::size_t>(t)].passes[index].name.c_str();
  }
  D3DXHANDLE GetPassByName(D3DXHANDLE technique, const char* name) override {
    const int t = FindTechnique(technique);
    if (t < 0 || name == nullptr) return nullptr;
    for (const Pass& p : techniques_[static_cast<std::size_t>(t)].passes)
      if (p.name == name) return p.name.c_str();
    return nullptr;
  }

  HRESULT ValidateTechnique(D3DXHANDLE technique) override {
    return FindTechnique(technique) >= 0 ? D3D_OK : D3DERR_INVALIDCALL;
  }
  // Walks the techniques in order: null starts at the first, a handle continues behind it. With
  // two techniques the second one's handle gives start = 2 and thus S_FALSE with a null result.
  // S_FALSE passes SUCCEEDED, so a loop has to test for it or for the null handle.
  HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override {
    if (next == nullptr) return D3DERR_INVALIDCALL;
    *next = nullptr;
    std::size_t start = 0;
    if (technique != nullptr) {
      const int t = FindTechnique(technique);
      if (t < 0) return D3DERR_INVALIDCALL;
      start = static_cast<std::size_t>(t) + 1;
    }
    // Every technique that got this far compiled and linked.
    if (start >= techniques_.size()) return S_FALSE;
    *next = techniques_[start].name.c_str();
    return D3D_OK;
  }
  HRESULT SetTechnique(D3DXHANDLE technique) override {
    const int t = FindTechnique(technique);
    // The technique is fixed between Begin and End, because BeginPass and CommitChanges index its
    // passes through technique_ and the pass count given out by Begin belongs to it.
    if (t < 0 || begun_) return D3DERR_INVALIDCALL;
    technique_ = t;
    return D3D_OK;
  }
  D3DXHANDLE GetCurrentTechnique() override {
    return technique_ >= 0 ? techniques_[static_cast<std::size_t>(technique_)].name.c_str() : nullptr;
  }

  HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) override;
  HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) override;
  HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override {
    // BOOL is an int, so any nonzero value is reduced to 1 here; a float parameter then receives
    // exactly 1.0.
    const double v = value != FALSE ? 1.0 : 0.0;
    return Write(parameter, &v, 1, false);
  }
  HRESULT GetBool(D3DXHANDLE parameter, BOOL* value) override {
    double v = 0;
    if (value == nullptr) return D3DERR_INVALIDCALL;
    // On failure the caller's variable keeps its old value, as in GetInt and GetFloat.
    const HRESULT hr = Read(parameter, &v, 1);
    if (SUCCEEDED(hr)) *value = v != 0.0 ? TRUE : FALSE;
    return hr;
  }
  HRESULT SetInt(D3DXHANDLE parameter, INT value) override {
    // Double is the common carrier of the scalar calls because it holds each 32-bit int and each
    // float exactly. Through a float, 16777217 would come back as 16777216.
    const double v = value;
    return Write(parameter, &v, 1, false);
  }
  HRESULT GetInt(D3DXHANDLE parameter, INT* value) override {
    double v = 0;
    if (value == nullptr) return D3DERR_INVALIDCALL;
    const HRESULT hr = Read(parameter, &v, 1);
    if (SUCCEEDED(hr)) *value = ToInt(v);
    return hr;
  }
  HRESULT SetFloat(D3DXHANDLE parameter, float value) override {
    const double v = value;
    return Write(parameter, &v, 1, false);
  }
  HRESULT GetFloat(D3DXHANDLE parameter, float* value) override {
    double v = 0;
    if (value == nullptr) return D3DERR_INVALIDCALL;
    const HRESULT hr = Read(parameter, &v, 1);
    if (SUCCEEDED(hr)) *value = static_cast<float>(v);
    return hr;
  }
  HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) override {
    if (values == nullptr) return D3DERR_INVALIDCALL;
    return WriteEach(parameter, count, false, [values](std::size_t i) { return static_cast<double>(values[i]); });
  }
  HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) override {
    if (values == nullptr) return D3DERR_INVALIDCALL;
    // The temporary starts as zeros and is copied out even when Read fails, so the caller's array
    // is then zeroed rather than left as it was. GetIntArray does the same.
    std::vector<double> v(count);
    const HRESULT hr = Read(parameter, v.data(), count);
    for (UINT i = 0; i < count; ++i) values[i] = static_cast<float>(v[i]);
    return hr;
  }
  HRESULT SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) override {
    if (values == nullptr) return D3DERR_INVALIDCALL;
    return WriteEach(parameter, count, false, [values](std::size_t i) { return static_cast<double>(values[i]); });
  }
  HRESULT GetIntArray(D3DXHANDLE parameter, INT* values, UINT count) override {
    if (values == nullptr) return D3DERR_INVALIDCALL;
    std::vector<double> v(count);
    const HRESULT hr = Read(parameter, v.data(), count);
    for (UINT i = 0; i < count; ++i) values[i] = ToInt(v[i]);
    return hr;
  }
  HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override {
    if (vector == nullptr) return D3DERR_INVALIDCALL;
    const auto* f = reinterpret_cast<const float*>(vector);
    // Four values are offered, but the parameter's size decides how many are kept: a three-column
    // parameter drops w. The final true makes Write refuse matrices.
    const double v[4] = {f[0], f[1], f[2], f[3]};
    return Write(parameter, v, 4, true);
  }
  HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override {
    if (vector == nullptr) return D3DERR_INVALIDCALL;
    // Components the parameter lacks read as 0, so a three-column parameter gives w = 0. A failed
    // read also leaves zeros in the vector.
    double v[4] = {};
    const HRESULT hr = Read(parameter, v, 4);
    auto* f = reinterpret_cast<float*>(vector);
    for (int i = 0; i < 4; ++i) f[i] = static_cast<float>(v[i]);
    return hr;
  }
  HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) override;
  HRESULT SetMatrix(D3DXHANDLE parameter, const D3DMATRIX* matrix) override {
    return matrix == nullptr ? D3DERR_INVALIDCALL : SetMatrices(parameter, matrix, 1, false);
  }
  HRESULT GetMatrix(D3DXHANDLE parameter, D3DMATRIX* matrix) override;
  HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DMATRIX* matrices, UINT count) override {
    return matrices == nullptr ? D3DERR_INVALIDCALL : SetMatrices(parameter, matrices, count, false);
  }
  HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DMATRIX* matrix) override {
    return matrix == nullptr ? D3DERR_INVALIDCALL : SetMatrices(parameter, matrix, 1, true);
  }
  HRESULT SetString(D3DXHANDLE parameter, const char* value) override {
    // StringParam gives null both for an unknown handle and for a parameter of another type, so
    // one test covers the two.
    Param* p = StringParam(parameter);
    if (p == nullptr || value == nullptr) return D3DERR_INVALIDCALL;
    p->text = value;
    return D3D_OK;
  }
  HRESULT GetString(D3DXHANDLE parameter, const char** value) override {
    Param* p = StringParam(parameter);
    if (p == nullptr || value == nullptr) return D3DERR_INVALIDCALL;
    *value = p->text.c_str();
    return D3D_OK;
  }
  HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override {
    const Ref r = FindParam(parameter);
    if (r.param < 0) return D3DERR_INVALIDCALL;
    Param& p = params_[static_cast<std::size_t>(r.param)];
    if (p.decl.type != EffectParamType::Texture) return D3DERR_INVALIDCALL;
    // The new texture gains its reference before the old one loses its own. When the same texture
    // is set again and the effect holds the last reference, the other order would destroy it in
    // between.
    if (texture != nullptr) texture->AddRef();
    if (p.texture != nullptr) p.texture->Release();
    // No dirty mark is needed: a texture is not a uniform, and ApplySampler and ApplyState read
    // this pointer whenever they run. A change made inside a pass therefore reaches the device
    // with CommitChanges.
    p.texture = texture;
    return D3D_OK;
  }
  HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override {
    const Ref r = FindParam(parameter);
    if (texture == nullptr || r.param < 0) return D3DERR_INVALIDCALL;
    Param& p = params_[static_cast<std::size_t>(r.param)];
    if (p.decl.type != EffectParamType::Texture) return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it, unlike with GetValue,
    // which hands out the bare pointer.
    if (p.texture != nullptr) p.texture->AddRef();
    *texture = p.texture;
    return D3D_OK;
  }

  // Opens the current technique. It fails until SetTechnique has chosen one, as technique_ starts
  // at -1, and also when a Begin is already open, since a second save would overwrite the state
  // that End has to put back.
  HRESULT Begin(UINT* passes, DWORD flags) override {
    if (technique_ < 0 || begun_) return D3DERR_INVALIDCALL;
    if (passes != nullptr) *passes = static_cast<UINT>(techniques_[static_cast<std::size_t>(technique_)].passes.size());
    // Remembered in a member because the flags are known only here, while End has to know whether
    // there is a saved state to restore.
    saving_ = (flags & D3DXFX_DONOTSAVESTATE) == 0;
    // The world, view and projection belong to the caller unless a pass sets one: what the
    // caller sets between Begin and End stays (the camera keeps track of what it sent).
    if (saving_) device_->SaveState(saved_, SetsTransforms(techniques_[static_cast<std::size_t>(technique_)])
                                                ? 0u
                                                : 1u << kPartTransforms);
    begun_ = true;
    pass_ = -1;
    return D3D_OK;
  }
  HRESULT BeginPass(UINT pass) override {
    // Passes do not nest: pass_ must have been reset to -1 by EndPass before the next one starts.
    if (!begun_ || pass_ >= 0) return D3DERR_INVALIDCALL;
    Technique& t = techniques_[static_cast<std::size_t>(technique_)];
    if (pass >= t.passes.size()) return D3DERR_INVALIDCALL;
    pass_ = static_cast<int>(pass);
    Apply(t.passes[pass], false);
    return D3D_OK;
  }
  HRESULT CommitChanges() override {
    // Works only inside a pass, because Apply needs to know whose states to refresh. Parameters
    // changed after BeginPass stay unseen by the device until this call or the next BeginPass.
    if (!begun_ || pass_ < 0) return D3DERR_INVALIDCALL;
    Apply(techniques_[static_cast<std::size_t>(technique_)].passes[static_cast<std::size_t>(pass_)], true);
    return D3D_OK;
  }
  HRESULT EndPass() override {
    if (pass_ < 0) return D3DERR_INVALIDCALL;
    // Nothing is undone on the device here. The states of the pass stay in force until another
    // pass changes them or End restores the saved ones.
    pass_ = -1;
    return D3D_OK;
  }
  HRESULT End() override {
    if (!begun_) return D3DERR_INVALIDCALL;
    begun_ = false;
    // Closing the effect also closes a pass left open, so the next Begin starts from a clear
    // position.
    pass_ = -1;
    if (saving_) {
      // Only a Begin that saved gets here. The saved object is kept afterwards so that the next
      // Begin can reuse its memory.
      device_->RestoreState(*saved_);
      saving_ = false;
    }
    return D3D_OK;
  }
  // Parameter values, texture references and compiled stages are all kept across a lost device, so
  // neither call has work to do.
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  // A parameter's declaration with its current value. Its type decides which store is in use:
  // floats for Float, ints for Int and Bool, text for String, texture for Texture. Numbers lie
  // element after element, each of rows * columns values in row order.
  struct Param {
    EffectParam decl;
    std::vector<float> floats;
    std::vector<std::int32_t> ints;  // Int and Bool
    std::string text;
    // Holds a counted reference, taken by SetTexture and dropped on replacement or in the
    // destructor.
    IDirect3DBaseTexture9* texture = nullptr;
    int uniform = -1;   // index in uniforms_->params
    int unit = -1;      // samplers: texture unit of effect shaders
    // Starts as true so that the first commit also delivers the values the effect file gave.
    bool dirty = true;  // changed since the last commit to the shaders
  };
  // The backing of one element handle: its text, the parameter's index in params_ and the position
  // in the array.
  struct Element {
    std::string name;
    int param;
    int element;
  };
  // What a handle resolves to. A param of -1 means that nothing was found, and callers test for
  // that before indexing params_.
  struct Ref {
    int param = -1;
    int element = -1;  // -1: the whole parameter
  };
  // The device states of one pass in file order, with its shaders kept apart: Build moves shader
  // assignments out of the states and into vertex and pixel.
  struct Pass {
    std::string name;
    std::vector<EffectState> states;
    std::shared_ptr<GLShaderStage> vertex, pixel;
    int annotations = 0;
  };
  struct Technique {
    std::string name;
    std::vector<Pass> passes;
    int annotations = 0;
  };

  // Whether a pass of the technique sets the world, view or projection transform.
  static bool SetsTransforms(const Technique& technique) {
    for (const Pass& pass : technique.passes)
      for (const EffectState& state : pass.states)
        if (state.info->target == EffectStateTarget::Transform) {
          // The same sum of id and index that ApplyState passes to SetTransform; the two must stay
          // alike, or Begin would judge a different transform from the one the pass sets.
          const unsigned which = state.info->id + static_cast<unsigned>(state.index);
          if (which == D3DTS_VIEW || which == D3DTS_PROJECTION || which >= D3DTS_WORLD) return true;
        }
    return false;
  }

  ~Effect() override {
    // The stages delete their GL shaders and programs with the device's context current.
    device_->EnsureCurrent();
    for (Param& p : params_)
      if (p.texture != nullptr) p.texture->Release();
    // Cleared by hand because members are destroyed only after this body, when the device's
    // reference is already gone.
    techniques_.clear();
    saved_.reset();  // a state saved by a Begin without End lets its bindings go while the device lives
    // Has to come last, as this may be the final reference and the steps above still need the
    // device.
    device_->Release();
  }

  // Resolves a handle in order of cost: the address of a parameter's name, the address of an
  // element's name, then the characters themselves. So both handles given out by this effect and
  // plain text work in each call that takes a parameter.
  Ref FindParam(D3DXHANDLE handle) const {
    if (handle == nullptr) return Ref{};
    for (std::size_t i = 0; i < params_.size(); ++i)
      if (params_[i].decl.name.c_str() == handle) return Ref{static_cast<int>(i), -1};
    for (const Element& e : elements_)
      if (e.name.c_str() == handle) return Ref{e.param, e.element};
    // A name given as text, possibly "name[index]" (looked at in place: a name asked for
    // every frame costs no copy).
    const std::string_view text(handle);
    for (std::size_t i = 0; i < params_.size(); ++i)
      if (params_[i].decl.name == text) return Ref{static_cast<int>(i), -1};
    // "bones[12]" splits into the base "bones" and the index 12; atoi stops at the closing
    // bracket. A parameter that is not an array has 0 elements, so no index fits it.
    const std::size_t open = text.find('[');
    if (open != std::string_view::npos && text.back() == ']') {
      const std::string_view base = text.substr(0, open);
      const int index = std::atoi(handle + open + 1);
      for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].decl.name == base && index >= 0 && index < params_[i].decl.elements)
          return Ref{static_cast<int>(i), index};
    }
    return Ref{};
  }

  // Looks for the address through all techniques before comparing text, so a handle from
  // GetTechnique needs no string comparison.
  int FindTechnique(D3DXHANDLE handle) const {
    if (handle == nullptr) return -1;
    for (std::size_t i = 0; i < techniques_.size(); ++i)
      if (techniques_[i].name.c_str() == handle) return static_cast<int>(i);
    for (std::size_t i = 0; i < techniques_.size(); ++i)
      if (techniques_[i].name == handle) return static_cast<int>(i);
    return -1;
  }

  // Accepts only handles given out by this effect, not names as text. Names are resolved by
  // GetPassByName, which also takes the technique and so can tell apart passes of the same name.
  const Pass* FindPass(D3DXHANDLE handle) const {
    if (handle == nullptr) return nullptr;
    for (const Technique& t : techniques_)
      for (const Pass& p : t.passes)
        if (p.name.c_str() == handle) return &p;
    return nullptr;
  }

  Param* StringParam(D3DXHANDLE handle) {
    const Ref r = FindParam(handle);
    if (r.param < 0) return nullptr;
    Param& p = params_[static_cast<std::size_t>(r.param)];
    return p.decl.type == EffectParamType::String ? &p : nullptr;
  }

  static bool Numeric(const Param& p) {
    return p.decl.type == EffectParamType::Float || p.decl.type == EffectParamType::Int ||
           p.decl.type == EffectParamType::Bool;
  }

  // The values [offset, offset + capacity) a reference covers.
  static void Span(const Param& p, const Ref& r, std::size_t* offset, std::size_t* capacity) {
    const std::size_t each = static_cast<std::size_t>(p.decl.rows * p.decl.columns);
    const std::size_t total = each * static_cast<std::size_t>(std::max(p.decl.elements, 1));
    *offset = r.element >= 0 ? each * static_cast<std::size_t>(r.element) : 0;
    *capacity = r.element >= 0 ? each : total;
  }

  // Writes numbers into a numeric parameter, converting to its type. asVector: a vector may
  // not be written into a matrix.
  HRESULT Write(D3DXHANDLE handle, const double* values, std::size_t count, bool asVector) {
    return WriteEach(handle, count, asVector, [values](std::size_t i) { return values[i]; });
  }
  // The same with value i given by valueAt(i): the array setters convert in place, without
  // a copy on the heap.
  template <typename ValueAt>
  HRESULT WriteEach(D3DXHANDLE handle, std::size_t count, bool asVector, const ValueAt& valueAt) {
    const Ref r = FindParam(handle);
    if (r.param < 0) return D3DERR_INVALIDCALL;
    Param& p = params_[static_cast<std::size_t>(r.param)];
    // The asVector test is what stops SetVector and SetVectorArray from filling a matrix;
    // SetFloatArray passes false and may do so.
    if (!Numeric(p) || (asVector && p.decl.rows > 1)) return D3DERR_INVALIDCALL;
    std::size_t offset = 0, capacity = 0;
    Span(p, r, &offset, &capacity);
    // Surplus values are dropped without an error and a short write leaves the rest of the
    // parameter as it was. For an element the capacity is one element, so a write cannot run into
    // its neighbour.
    count = std::min(count, capacity);
    for (std::size_t i = 0; i < count; ++i) {
      const double value = valueAt(i);
      if (p.decl.type == EffectParamType::Float)
        p.floats[offset + i] = static_cast<float>(value);
      else if (p.decl.type == EffectParamType::Int)
        p.ints[offset + i] = ToInt(value);
      else
        p.ints[offset + i] = value != 0.0 ? 1 : 0;
    }
    // The mark covers the whole parameter: CommitUniforms later copies all its values, even if a
    // single element changed.
    p.dirty = true;
    return D3D_OK;
  }

  // Converts back to doubles and fills positions past the parameter's end with 0. On failure it
  // returns before touching the output, which the array getters rely on for their zeros.
  HRESULT Read(D3DXHANDLE handle, double* values, std::size_t count) const {
    const Ref r = FindParam(handle);
    if (r.param < 0) return D3DERR_INVALIDCALL;
    const Param& p = params_[static_cast<std::size_t>(r.param)];
    if (!Numeric(p)) return D3DERR_INVALIDCALL;
    std::size_t offset = 0, capacity = 0;
    Span(p, r, &offset, &capacity);
    for (std::size_t i = 0; i < count; ++i) {
      if (i >= capacity)
        values[i] = 0.0;
      else if (p.decl.type == EffectParamType::Float)
        values[i] = p.floats[offset + i];
      else
        values[i] = p.ints[offset + i];
    }
    return D3D_OK;
  }

  HRESULT SetMatrices(D3DXHANDLE handle, const D3DMATRIX* matrices, UINT count, bool transpose) {
    const Ref r = FindParam(handle);
    if (r.param < 0) return D3DERR_INVALIDCALL;
    Param& p = params_[static_cast<std::size_t>(r.param)];
    // Only float parameters with 3 or 4 rows count as matrices. Both are handled as square, in
    // agreement with GlslType.
    if (p.decl.type != EffectParamType::Float || p.decl.rows < 3) return D3DERR_INVALIDCALL;
    std::size_t offset = 0, capacity = 0;
    Span(p, r, &offset, &capacity);
    const int n = p.decl.rows;  // 3 or 4: the upper-left block of each matrix
    const std::size_t each = static_cast<std::size_t>(n * n);
    // Whole matrices only: with two 4x4 elements the capacity is 32, so a third matrix, needing
    // 48, ends the loop. A handle to one element has capacity 16 and takes just the first matrix
    // given.
    for (UINT m = 0; m < count && (m + 1) * each <= capacity; ++m)
      for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
          p.floats[offset + m * each + static_cast<std::size_t>(row * n + col)] =
              transpose ? matrices[m].m[col][row] : matrices[m].m[row][col];
    p.dirty = true;
    return D3D_OK;
  }

  // Applies a pass: every state (or, for CommitChanges, those taken from parameters), the
  // shaders and their samplers, then the parameter values the shaders read.
  void Apply(const Pass& pass, bool commitOnly) {
    for (const EffectState& s : pass.states) {
      // Fixed values were sent by BeginPass and are skipped on a commit. Sampler objects are let
      // through because the states inside the sampler may themselves refer to parameters, such as
      // its texture.
      if (commitOnly && s.value.form != EffectValue::Form::Parameter &&
          s.info->target != EffectStateTarget::SamplerObject)
        continue;
      ApplyState(s);
    }
    if (!commitOnly) device_->SetEffectShaders(pass.vertex, pass.pixel);
    // Units are filled from the effect's samplers only when the pass has a shader. Otherwise the
    // samplers would overwrite textures and sampler states that the pass set for the
    // fixed-function stages.
    if (pass.vertex != nullptr || pass.pixel != nullptr) {
      for (const Param& p : params_)
        if (p.decl.type == EffectParamType::Sampler && p.unit >= 0) ApplySampler(p, static_cast<DWORD>(p.unit));
    }
    CommitUniforms();
  }

  // Copies changed values into the block that all stages of this effect share. Setting a parameter
  // several times between two commits therefore costs one copy.
  void CommitUniforms() {
    for (Param& p : params_) {
      if (!p.dirty) continue;
      // Cleared before the uniform test, so that a parameter no shader mentions is not examined
      // again at each commit.
      p.dirty = false;
      if (p.uniform < 0) continue;
      GLEffectUniforms::Param& u = uniforms_->params[static_cast<std::size_t>(p.uniform)];
      if (p.decl.type == EffectParamType::Float)
        u.values = p.floats;
      else
        u.ints = p.ints;
      // The stamp moves only when values were copied, so an unchanged stamp means unchanged
      // values.
      u.stamp = NextStamp();
    }
  }

  // States refer to parameters by name and are resolved here each time they are applied, which is
  // how a value set after loading reaches them. Null means there is no such parameter.
  const Param* ParamNamed(const std::string& name) const {
    for (const Param& p : params_)
      if (p.decl.name == name) return &p;
    return nullptr;
  }

  // The DWORD a state receives.
  DWORD Evaluate(const EffectState& s) const {
    const EffectValue& v = s.value;
    const EffectValueKind kind = s.info->kind;
    if (v.form == EffectValue::Form::Float4) return kind == EffectValueKind::Colour ? PackColour(v.vector) : 0;
    if (v.form != EffectValue::Form::Parameter) return v.number;
    const Param* p = ParamNamed(v.name);
    if (p == nullptr) return 0;
    if (p->decl.type == EffectParamType::Float) {
      // Only a four-column parameter is packed as a colour. A single float meant for a colour
      // state goes on to ToInt, which keeps the bits of values above 0x7FFFFFFF.
      if (kind == EffectValueKind::Colour && p->decl.columns == 4) return PackColour(p->floats.data());
      if (kind == EffectValueKind::Float) return D3DFloatToDword(p->floats[0]);
      return static_cast<DWORD>(ToInt(p->floats[0]));
    }
    // An integer has to become a float before its bits are taken: 1 must arrive as 0x3F800000, not
    // as 0x00000001.
    if (kind == EffectValueKind::Float) return D3DFloatToDword(static_cast<float>(p->ints[0]));
    return static_cast<DWORD>(p->ints[0]);
  }

  IDirect3DBaseTexture9* TextureOf(const EffectValue& v) const {
    // A value that is not a parameter gives null, so such a Texture state clears the unit. The
    // pointer is lent without a reference; the parameter keeps its own.
    if (v.form != EffectValue::Form::Parameter) return nullptr;
    const Param* p = ParamNamed(v.name);
    return p != nullptr ? p->texture : nullptr;
  }

  // A sampler without a Texture state leaves the unit's texture as the program set it.
  void ApplySampler(const Param& sampler, DWORD unit) {
    // Texture states go to SetTexture and the rest to SetSamplerState, all for the unit passed in,
    // so one sampler declaration can serve several units.
    for (const EffectState& s : sampler.decl.samplerStates) {
      if (s.info->target == EffectStateTarget::Texture)
        device_->SetTexture(unit, TextureOf(s.value));
      else
        device_->SetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(s.info->id), Evaluate(s));
    }
  }

  void ApplyState(const EffectState& s) {
    const EffectStateInfo& info = *s.info;
    switch (info.target) {
      case EffectStateTarget::Render:
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(info.id), Evaluate(s));
        break;
      case EffectStateTarget::Stage:
        device_->SetTextureStageState(s.index, static_cast<D3DTEXTURESTAGESTATETYPE>(info.id), Evaluate(s));
        break;
      case EffectStateTarget::Sampler:
        device_->SetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(info.id), Evaluate(s));
        break;
      case EffectStateTarget::Texture:
        device_->SetTexture(s.index, TextureOf(s.value));
        break;
      case EffectStateTarget::SamplerObject:
        // Uses the unit written in the state, not the sampler's own unit, which is meant for the
        // effect's shaders.
        if (const Param* sampler = ParamNamed(s.value.name)) ApplySampler(*sampler, s.index);
        break;
      case EffectStateTarget::Transform: {
        const Param* p = ParamNamed(s.value.name);
        if (p == nullptr) break;
        D3DMATRIX m{};
        // Copies 16 floats in row order, the layout SetMatrices stores, so the named parameter has
        // to be a 4x4 matrix. For an array this is its first element.
        std::memcpy(&m, p->floats.data(), sizeof m);
        device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(info.id + s.index), &m);
        break;
      }
      case EffectStateTarget::LightEnable:
        device_->LightEnable(s.index, Evaluate(s) != 0);
        break;
      case EffectStateTarget::Material: {
        D3DMATERIAL9 material{};
        // The device takes a material only as a whole, so the current one is read, one field
        // replaced and the result set again. Without the read, each material state would wipe out
        // the others.
        device_->GetMaterial(&material);
        float c[4] = {};
        if (s.value.form == EffectValue::Form::Float4) {
          std::memcpy(c, s.value.vector, sizeof c);
        } else if (s.value.form == EffectValue::Form::Parameter) {
          if (const Param* p = ParamNamed(s.value.name))
            for (std::size_t i = 0; i < 4 && i < p->floats.size(); ++i) c[i] = p->floats[i];
        }
        const D3DCOLORVALUE colour{c[0], c[1], c[2], c[3]};
        switch (info.id) {
          case 0: material.Diffuse = colour; break;
          case 1: material.Ambient = colour; break;
          case 2: material.Specular = colour; break;
          case 3: material.Emissive = colour; break;
          // The power travels through Evaluate as float bits in a DWORD and is turned back into a
          // float here.
          default: material.Power = D3DDwordToFloat(Evaluate(s)); break;
        }
        device_->SetMaterial(&material);
        break;
      }
      // Nothing to do: Build keeps shader assignments out of the states, and Apply sets both
      // stages in one SetEffectShaders call.
      case EffectStateTarget::VertexShader:
      case EffectStateTarget::PixelShader:
        break;
    }
  }

  GLDevice* device_;
  ULONG refs_ = 1;
  std::vector<Param> params_;
  // A deque, because handles point into its entries and must survive later additions.
  mutable std::deque<Element> elements_;
  std::vector<Technique> techniques_;
  // One block for the whole effect: Build gives it to each stage, so a value committed once is
  // seen by the vertex and pixel shaders of all passes.
  std::shared_ptr<GLEffectUniforms> uniforms_ = std::make_shared<GLEffectUniforms>();
  int shaderCount_ = 0;
  // Index of the chosen technique, -1 until SetTechnique succeeds.
  int technique_ = -1;
  // Index of the open pass, -1 outside BeginPass and EndPass.
  int pass_ = -1;
  bool begun_ = false;
  // The state Begin saved, put back by End (kept allocated from one Begin to the next).
  std::unique_ptr<GLSavedState> saved_;
  bool saving_ = false;
};

bool Effect::Build(EffectDescription&& description, std::string* errors) {
  // Parameters and their starting values.
  std::set<std::string> used;
  // Vertex, pixel and common blocks all feed one set, so a parameter used by any of them is
  // declared for all.
  for (const EffectShaderBlock& block : description.shaders) CollectIdentifiers(block.body, &used);
  int units = 0;
  params_.reserve(description.params.size());
  for (EffectParam& decl : description.params) {
    Param p;
    p.decl = std::move(decl);
    // The size is fixed here for the life of the effect; Span computes its ranges from the same
    // three numbers, so they have to agree.
    const std::size_t count =
        static_cast<std::size_t>(p.decl.rows * p.decl.columns * std::max(p.decl.elements, 1));
    if (p.decl.type == EffectParamType::Float) {
      p.floats.assign(count, 0.0f);
      // Starting numbers beyond the declared size are ignored, and places without one stay 0.
      for (std::size_t i = 0; i < p.decl.numbers.size() && i < count; ++i) p.floats[i] = static_cast<float>(p.decl.numbers[i]);
    } else if (p.decl.type == EffectParamType::Int || p.decl.type == EffectParamType::Bool) {
      p.ints.assign(count, 0);
      for (std::size_t i = 0; i < p.decl.numbers.size() && i < count; ++i)
        p.ints[i] = p.decl.type == EffectParamType::Bool ? (p.decl.numbers[i] != 0.0 ? 1 : 0) : ToInt(p.decl.numbers[i]);
    } else if (p.decl.type == EffectParamType::String) {
      p.text = p.decl.text;
    } else if (p.decl.type == EffectParamType::Sampler) {
      // Units are given in order of declaration from 0, also to samplers that no shader uses, so
      // those count towards the limit as well.
      if (units == kMaxEffectSamplers) {
        *errors += "(line " + std::to_string(p.decl.line) + "): more than 16 samplers\n";
        return false;
      }
      p.unit = units++;
    }
    params_.push_back(std::move(p));
  }

  // GLSL declarations of what the shaders read: numeric parameters and samplers by name.
  std::string common;
  std::vector<std::pair<std::string, int>> samplerUnits;
  for (Param& p : params_) {
    // A parameter the shaders do not mention keeps uniform = -1. It can still be set and read and
    // can still drive pass states.
    if (used.count(p.decl.name) == 0) continue;
    if (p.decl.type == EffectParamType::Sampler) {
      common += "uniform sampler2D " + p.decl.name + ";\n";
      samplerUnits.emplace_back(p.decl.name, p.unit);
      continue;
    }
    const std::string type = GlslType(p.decl);
    // Textures and strings have no GLSL form and end here; shaders reach textures through
    // samplers.
    if (type.empty()) continue;
    common += "uniform " + type + " " + p.decl.name;
    // Four elements of type vec4 named lights become "uniform vec4 lights[4];". A plain parameter
    // has elements 0 and gets no brackets.
    if (p.decl.elements > 0) common += "[" + std::to_string(p.decl.elements) + "]";
    common += ";\n";
    GLEffectUniforms::Param u;
    u.name = p.decl.name;
    u.kind = p.decl.type == EffectParamType::Float ? GLEffectUniforms::Kind::Float
             : p.decl.type == EffectParamType::Int ? GLEffectUniforms::Kind::Int
                                                   : GLEffectUniforms::Kind::Bool;
    u.rows = p.decl.rows;
    u.columns = p.decl.columns;
    u.elements = std::max(p.decl.elements, 1);
    // The index is taken before the push, when the current size is the place the new entry will
    // get.
    p.uniform = static_cast<int>(uniforms_->params.size());
    uniforms_->params.push_back(std::move(u));
  }
  // Common code follows the uniform declarations because its functions may use them. The #line
  // directive makes compiler messages count from the block's place in the effect file.
  for (const EffectShaderBlock& block : description.shaders)
    if (block.kind == EffectShaderBlock::Kind::Common)
      common += "#line " + std::to_string(block.firstLine) + "\n" + block.body + "\n";

  // Each shader block compiles once; its GLSL messages carry the effect file's lines.
  std::unordered_map<std::string, std::shared_ptr<GLShaderStage>> vertexStages, pixelStages;
  bool ok = true;
  for (const EffectShaderBlock& block : description.shaders) {
    if (block.kind == EffectShaderBlock::Kind::Common) continue;
    ++shaderCount_;
    const bool vertex = block.kind == EffectShaderBlock::Kind::Vertex;
    const std::string source = vertex ? EffectVertexShaderSource(common, block.body, block.firstLine)
                                      : EffectPixelShaderSource(common, block.body, block.firstLine);
    std::string log;
    // Another effect object with the same block (the same file loaded again) shares the
    // compiled shader; the stage carries this effect's own parameter values.
    std::shared_ptr<GLShaderStage> stage =
        device_->Programs().Compile(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source, samplerUnits, &log);
    if (stage == nullptr) {
      *errors += std::string(vertex ? "vertex_shader " : "pixel_shader ") + block.name + " (line " +
                 std::to_string(block.firstLine) + "): GLSL does not compile:\n" + log + "\n";
      // Goes on with the next block, so one attempt reports the errors of all shaders together.
      ok = false;
      continue;
    }
    stage->uniforms = uniforms_;
    (vertex ? vertexStages : pixelStages)[block.name] = std::move(stage);
  }
  // Stops before the techniques are built, because their passes would look up stages that did not
  // compile.
  if (!ok) return false;

  for (EffectTechnique& t : description.techniques) {
    Technique technique;
    technique.name = std::move(t.name);
    technique.annotations = t.annotations;
    for (EffectPass& p : t.passes) {
      Pass pass;
      pass.name = std::move(p.name);
      pass.annotations = p.annotations;
      for (EffectState& s : p.states) {
        // Only a shader given by name is looked up. Any other form leaves the pass without that
        // stage, and the last branch keeps it out of the states too.
        if (s.info->target == EffectStateTarget::VertexShader && s.value.form == EffectValue::Form::Name)
          pass.vertex = vertexStages[s.value.name];
        else if (s.info->target == EffectStateTarget::PixelShader && s.value.form == EffectValue::Form::Name)
          pass.pixel = pixelStages[s.value.name];
        else if (s.info->target != EffectStateTarget::VertexShader && s.info->target != EffectStateTarget::PixelShader)
          pass.states.push_back(std::move(s));
      }
      // A pass with both shaders links now, so that a mismatch is reported with the effect.
      if (pass.vertex != nullptr && pass.pixel != nullptr) {
        std::string log;
        // The program itself is not kept here; the call serves to learn whether the pair links. A
        // failure is noted and the remaining passes are still checked.
        if (device_->Programs().Get(*pass.vertex, *pass.pixel, &log) == nullptr) {
          *errors += "(line " + std::to_string(p.line) + "): the shaders of pass '" + pass.name +
                     "' do not link:\n" + log + "\n";
          ok = false;
        }
      }
      technique.passes.push_back(std::move(pass));
    }
    techniques_.push_back(std::move(technique));
  }
  return ok;
}

HRESULT Effect::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) {
  const Ref r = FindParam(parameter);
  if (desc == nullptr || r.param < 0) return D3DERR_INVALIDCALL;
  const Param& p = params_[static_cast<std::size_t>(r.param)];
  const EffectParam& d = p.decl;
  // Filled in a local first, so the caller's structure is either complete or untouched.
  D3DXPARAMETER_DESC out{};
  // An element is described without a name, since the stored one names the whole array. Its
  // element count is likewise 0.
  out.Name = r.element >= 0 ? nullptr : d.name.c_str();
  out.Semantic = d.semantic.empty() ? nullptr : d.semantic.c_str();
  switch (d.type) {
    case EffectParamType::Bool: out.Type = D3DXPT_BOOL; break;
    case EffectParamType::Int: out.Type = D3DXPT_INT; break;
    case EffectParamType::Float: out.Type = D3DXPT_FLOAT; break;
    case EffectParamType::String: out.Type = D3DXPT_STRING; break;
    case EffectParamType::Texture: out.Type = D3DXPT_TEXTURE; break;
    case EffectParamType::Sampler: out.Type = D3DXPT_SAMPLER2D; break;
  }
  const bool numeric = Numeric(p);
  // Rows decide before columns: 4x4 is a matrix, 1x4 a vector, 1x1 a scalar. Anything that is not
  // numeric is an object.
  out.Class = !numeric ? D3DXPC_OBJECT : d.rows > 1 ? D3DXPC_MATRIX_ROWS : d.columns > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
  out.Rows = static_cast<UINT>(d.rows);
  out.Columns = static_cast<UINT>(d.columns);
  out.Elements = r.element >= 0 ? 0 : static_cast<UINT>(d.elements);
  out.Annotations = static_cast<UINT>(d.annotations);
  // Numbers take 4 bytes each: three 4x4 matrices make 4 * 4 * 4 * 3 = 192 bytes, and one element
  // of them 64. Objects are exchanged as a pointer, so their size is that of one.
  out.Bytes = numeric ? static_cast<UINT>(4 * d.rows * d.columns * (r.element >= 0 ? 1 : std::max(d.elements, 1)))
                      : static_cast<UINT>(sizeof(void*));
  *desc = out;
  return D3D_OK;
}

// Takes raw bytes in the parameter's own type and does not convert: an Int parameter needs int32
// data, a Float one floats. For textures and strings, data points to a pointer.
HRESULT Effect::SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) {
  const Ref r = FindParam(parameter);
  if (r.param < 0 || data == nullptr) return D3DERR_INVALIDCALL;
  Param& p = params_[static_cast<std::size_t>(r.param)];
  switch (p.decl.type) {
    case EffectParamType::Texture: {
      if (bytes < sizeof(void*)) return D3DERR_INVALIDCALL;
      IDirect3DBaseTexture9* texture = nullptr;
      std::memcpy(&texture, data, sizeof texture);
      // Handing over to SetTexture keeps the reference counting in one place.
      return SetTexture(parameter, texture);
    }
    case EffectParamType::String: {
      if (bytes < sizeof(void*)) return D3DERR_INVALIDCALL;
      const char* text = nullptr;
      std::memcpy(&text, data, sizeof text);
      return SetString(parameter, text);
    }
    case EffectParamType::Sampler:
      return D3DERR_INVALIDCALL;
    default: {
      std::size_t offset = 0, capacity = 0;
      Span(p, r, &offset, &capacity);
      // Only whole values count: 10 bytes write 2 numbers. Data beyond the parameter's capacity is
      // ignored.
      const std::size_t count = std::min<std::size_t>(bytes / 4, capacity);
      if (p.decl.type == EffectParamType::Float)
        std::memcpy(p.floats.data() + offset, data, count * 4);
      else
        std::memcpy(p.ints.data() + offset, data, count * 4);
      // Raw data may hold any nonzero value for true, so it is brought to 0 or 1, the form
      // WriteEach stores.
      if (p.decl.type == EffectParamType::Bool)
        for (std::size_t i = 0; i < count; ++i) p.ints[offset + i] = p.ints[offset + i] != 0 ? 1 : 0;
      p.dirty = true;
      return D3D_OK;
    }
  }
}

HRESULT Effect::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) {
  const Ref r = FindParam(parameter);
  if (vectors == nullptr || r.param < 0) return D3DERR_INVALIDCALL;
  const Param& p = params_[static_cast<std::size_t>(r.param)];
  // Each vector fills one element's columns; Write bounds the total by the declared array.
  const std::size_t columns = static_cast<std::size_t>(std::clamp(p.decl.columns, 1, 4));
  // A handle to one element accepts a single vector, whatever count says.
  const std::size_t elements = r.element >= 0 ? 1 : static_cast<std::size_t>(std::max(p.decl.elements, 1));
  const std::size_t n = std::min<std::size_t>(count, elements);
  const auto* f = reinterpret_cast<const float*>(vectors);  // 4 floats a vector
  // The index steps over components the parameter lacks. With 3 columns, value 4 reads f[4 / 3 * 4
  // + 4 % 3] = f[5], the y of the second vector, and each w is skipped.
  return WriteEach(parameter, n * columns, true,
                   [f, columns](std::size_t i) { return static_cast<double>(f[i / columns * 4 + i % columns]); });
}

HRESULT Effect::GetValue(D3DXHANDLE parameter, void* data, UINT bytes) {
  const Ref r = FindParam(parameter);
  if (r.param < 0 || data == nullptr) return D3DERR_INVALIDCALL;
  Param& p = params_[static_cast<std::size_t>(r.param)];
  switch (p.decl.type) {
    case EffectParamType::Texture:
      if (bytes < sizeof(void*)) return D3DERR_INVALIDCALL;
      std::memcpy(data, &p.texture, sizeof p.texture);  // no reference added, as D3DX does
      return D3D_OK;
    case EffectParamType::String: {
      if (bytes < sizeof(void*)) return D3DERR_INVALIDCALL;
      // The pointer leads into the effect's own text and is valid until the string is set again or
      // the effect is destroyed.
      const char* text = p.text.c_str();
      std::memcpy(data, &text, sizeof text);
      return D3D_OK;
    }
    case EffectParamType::Sampler:
      return D3DERR_INVALIDCALL;
    default: {
      std::size_t offset = 0, capacity = 0;
      Span(p, r, &offset, &capacity);
      // Copies no more than the parameter holds. Unlike Read, it leaves the remaining bytes of a
      // larger buffer as they were.
      const std::size_t count = std::min<std::size_t>(bytes / 4, capacity);
      if (p.decl.type == EffectParamType::Float)
        std::memcpy(data, p.floats.data() + offset, count * 4);
      else
        std::memcpy(data, p.ints.data() + offset, count * 4);
      return D3D_OK;
    }
  }
}

HRESULT Effect::GetMatrix(D3DXHANDLE parameter, D3DMATRIX* matrix) {
  const Ref r = FindParam(parameter);
  if (r.param < 0 || matrix == nullptr) return D3DERR_INVALIDCALL;
  const Param& p = params_[static_cast<std::size_t>(r.param)];
  if (p.decl.type != EffectParamType::Float || p.decl.rows < 3) return D3DERR_INVALIDCALL;
  std::size_t offset = 0, capacity = 0;
  Span(p, r, &offset, &capacity);
  *matrix = D3DMATRIX{};
  const int n = p.decl.rows;
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) matrix->m[row][col] = p.floats[offset + static_cast<std::size_t>(row * n + col)];
  // A 3x3 parameter fills the upper-left block and the rest stays 0; the 1 in the corner makes the
  // result usable as a 4x4 transform without translation.
  if (n == 3) matrix->_44 = 1.0f;
  return D3D_OK;
}

// Turns messages into a buffer owned by the caller. Asking for none is fine, and an empty text
// gives a null buffer instead of an empty one.
HRESULT MakeErrors(const std::string& text, ID3DXBuffer** errors) {
  if (errors == nullptr) return D3D_OK;
  *errors = nullptr;
  if (text.empty()) return D3D_OK;
  // One byte more than the text, so that the closing zero is part of the buffer and the caller can
  // read it as a C string.
  const HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), errors);
  if (SUCCEEDED(hr)) std::memcpy((*errors)->GetBufferPointer(), text.c_str(), text.size() + 1);
  return hr;
}

}  // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const D3DXMACRO* /*defines*/,
                         ID3DXInclude* /*include*/, DWORD /*flags*/, ID3DXEffectPool* /*pool*/, ID3DXEffect** effect,
                         ID3DXBuffer** errors) {
  // Both outputs are cleared before anything can fail, so after an error the caller finds null
  // rather than a stale pointer.
  if (errors != nullptr) *errors = nullptr;
  if (effect == nullptr) return D3DERR_INVALIDCALL;
  *effect = nullptr;
  // The effect calls functions that only GLDevice has. The cast gives null for another
  // implementation and for a null device, so the next test covers both.
  auto* glDevice = dynamic_cast<GLDevice*>(device);
  if (glDevice == nullptr || data == nullptr || size == 0) return D3DERR_INVALIDCALL;
  EffectDescription description;
  std::string messages;
  if (!ParseEffect(static_cast<const char*>(data), size, &description, &messages)) {
    MakeErrors(messages, errors);
    return D3DXERR_INVALIDDATA;
  }
  // Build compiles and links shaders, which needs the device's GL context to be current.
  glDevice->EnsureCurrent();
  auto* created = new Effect(glDevice);
  if (!created->Build(std::move(description), &messages)) {
    // The new effect starts with one reference, so this destroys what was half built and gives
    // back its device reference. On success that same reference passes to the caller.
    created->Release();
    MakeErrors(messages, errors);
    return D3DXERR_INVALIDDATA;
  }
  *effect = created;
  return D3D_OK;
}
