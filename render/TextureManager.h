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
  // The same for a video texture: a new entry is made by s_testSeamCreateVideoNode.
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

  // A CAviTexture of the video file.
  static CTextureNode* CreateAviNode(const std::string& name);
  // Test seam: makes the cache entry of a video file; production code never sets it, so it
  // stays CreateAviNode. Tests make entries whose frames and rate come from
  // CTextureNode::GetVideoInfo, and set it back to CreateAviNode.
  static inline CTextureNode* (*s_testSeamCreateVideoNode)(const std::string& name) = &CreateAviNode;

 private:
  std::unordered_map<std::string, CTextureNode*> m_Nodes;
};

using CTextureManager = CManager<CTextureNode>;
