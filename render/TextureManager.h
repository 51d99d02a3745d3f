#pragma once
// The texture cache: entries by name, shared by every handle of that name through a
// reference count. The engine calls OnLostDevice and OnResetDevice around a device reset.
#include <string>
#include <unordered_map>

#include "core/Singleton.h"
#include "render/Manager.h"
#include "render/TextureNode.h"

template <>
class CManager<CTextureNode> : public CSingleton<CManager<CTextureNode>> {
 public:
  CManager() = default;
  // Deletes the entries still held.
  ~CManager() noexcept(false) override;

  // The entry of that name with one more reference, or a new entry loaded from the file.
  CTextureNode* GetFileNode(const std::string& name, int flags);
  // The same for a video texture: a CAviTexture, or what s_pfnCreateVideoNode makes when set.
  CTextureNode* GetVideoNode(const std::string& name);
  // A new empty entry, entered under the name without a lookup.
  CTextureNode* CreateUniqueNode(const std::string& name, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool);
  // One reference less; the entry is deleted and erased at 0.
  void Release(CTextureNode* node);

  void OnLostDevice();
  void OnResetDevice();

  CTextureNode* Find(const std::string& name) const;
  std::size_t GetCount() const { return m_Nodes.size(); }

  // When set, makes the cache entry of a video file in place of CAviTexture (its frames and
  // rate come from CTextureNode::GetVideoInfo).
  static inline CTextureNode* (*s_pfnCreateVideoNode)(const std::string& name) = nullptr;

 private:
  std::unordered_map<std::string, CTextureNode*> m_Nodes;
};

using CTextureManager = CManager<CTextureNode>;
