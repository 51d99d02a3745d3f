#pragma once
// Effects: parameters, samplers, techniques and passes read from an effect file in the
// project's own text format (docs/effect-format.md), whose shader bodies are GLSL 330.
// A pass sets device states (render, texture-stage and sampler states, textures, transforms)
// and, when it names them, the effect's vertex and pixel shaders; without shaders the pass
// draws through the device's fixed-function emulation.
#include "platform/D3DX9Core.h"

struct D3DXVECTOR4;

// A parameter, technique or pass: the handle this interface returned, or the name as text.
using D3DXHANDLE = const char*;

struct D3DXMACRO {
  const char* Name;
  const char* Definition;
};
class ID3DXInclude;
class ID3DXEffectPool;
class ID3DXEffect;

// Begin flags.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 1u << 0;        // leave the passes' states on the device at End
constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 1u << 1;
constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 1u << 2;

enum D3DXPARAMETER_CLASS : DWORD {
  D3DXPC_SCALAR,
  D3DXPC_VECTOR,
  D3DXPC_MATRIX_ROWS,
  D3DXPC_MATRIX_COLUMNS,
  D3DXPC_OBJECT,
  D3DXPC_STRUCT,
};

enum D3DXPARAMETER_TYPE : DWORD {
  D3DXPT_VOID = 0,
  D3DXPT_BOOL = 1,
  D3DXPT_INT = 2,
  D3DXPT_FLOAT = 3,
  D3DXPT_STRING = 4,
  D3DXPT_TEXTURE = 5,
  D3DXPT_SAMPLER2D = 12,
};

struct D3DXPARAMETER_DESC {
  const char* Name;
  const char* Semantic;  // null when the parameter has none
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;  // array length, 0 for a single value
  UINT Annotations;
  UINT StructMembers;
  DWORD Flags;
  UINT Bytes;
};

struct D3DXTECHNIQUE_DESC {
  const char* Name;
  UINT Passes;
  UINT Annotations;
};

struct D3DXPASS_DESC {
  const char* Name;
  UINT Annotations;
};

struct D3DXEFFECT_DESC {
  const char* Creator;
  UINT Parameters;
  UINT Techniques;
  UINT Functions;  // shader blocks
};

class ID3DXEffect {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;

  // --- Description and handles ---------------------------------------------------------------
  virtual HRESULT GetDesc(D3DXEFFECT_DESC* desc) = 0;
  virtual HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) = 0;
  virtual HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) = 0;
  virtual HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) = 0;
  // Top-level parameters only: parent must be null. Null when there is no such parameter.
  virtual D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) = 0;
  virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
  virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) = 0;
  // Element index of an array parameter.
  virtual D3DXHANDLE GetParameterElement(D3DXHANDLE parameter, UINT index) = 0;
  virtual D3DXHANDLE GetTechnique(UINT index) = 0;
  virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
  virtual D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) = 0;
  virtual D3DXHANDLE GetPassByName(D3DXHANDLE technique, const char* name) = 0;

  // --- Techniques ------------------------------------------------------------------------------
  virtual HRESULT ValidateTechnique(D3DXHANDLE technique) = 0;
  // The first valid technique after `technique` (null: from the first); S_FALSE and null at the end.
  virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;
  virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
  virtual D3DXHANDLE GetCurrentTechnique() = 0;

  // --- Parameter values --------------------------------------------------------------------------
  // SetValue/GetValue copy raw bytes: 4 per float, int or bool, a matrix as 16 floats row by
  // row, a texture as an IDirect3DBaseTexture9 pointer, a string as a const char* pointer.
  virtual HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) = 0;
  virtual HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) = 0;
  virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
  virtual HRESULT GetBool(D3DXHANDLE parameter, BOOL* value) = 0;
  virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
  virtual HRESULT GetInt(D3DXHANDLE parameter, INT* value) = 0;
  virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
  virtual HRESULT GetFloat(D3DXHANDLE parameter, float* value) = 0;
  virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) = 0;
  virtual HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) = 0;
  virtual HRESULT SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) = 0;
  virtual HRESULT GetIntArray(D3DXHANDLE parameter, INT* values, UINT count) = 0;
  // A vector sets the first components of a vector or the first elements of a float array.
  virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
  virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
  // Vectors into a vector array: vector i sets the first components of element i. At most the
  // declared array's length is written (a single vector counts as one); the rest is ignored.
  virtual HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) = 0;
  virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DMATRIX* matrix) = 0;
  virtual HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DMATRIX* matrices, UINT count) = 0;
  virtual HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DMATRIX* matrix) = 0;
  // The effect keeps its own copy of the text; GetString's pointer stays valid until the next
  // SetString of that parameter or the effect's release.
  virtual HRESULT SetString(D3DXHANDLE parameter, const char* value) = 0;
  virtual HRESULT GetString(D3DXHANDLE parameter, const char** value) = 0;
  // The effect holds a reference on the texture while it is set.
  virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
  virtual HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) = 0;

  // --- Drawing ---------------------------------------------------------------------------------
  // Starts the current technique; *passes receives its pass count. Without
  // D3DXFX_DONOTSAVESTATE the device's state is saved here and restored by End.
  virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
  // Applies the pass: its states, textures and shaders, and the parameter values.
  virtual HRESULT BeginPass(UINT pass) = 0;
  // Applies parameter values changed since BeginPass (or the last CommitChanges) to the
  // device, with the pass states that depend on them.
  virtual HRESULT CommitChanges() = 0;
  virtual HRESULT EndPass() = 0;
  virtual HRESULT End() = 0;

  // The effect holds no default-pool resources; both are accepted at any time.
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;

 protected:
  virtual ~ID3DXEffect() = default;
};

// Parses the effect text (data, size bytes; a trailing zero byte is allowed) and compiles its
// shaders. On success *effect holds the effect and *errors (when asked for) may hold warnings;
// on failure *effect is null, the result is D3DXERR_INVALIDDATA and *errors holds the
// messages as text: "(line N): message" for the format, the GL compiler's log (with the
// effect file's line numbers) for GLSL. Defines, include handlers and pools are not supported
// (null); flags are ignored.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** errors);
