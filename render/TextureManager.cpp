/*
 * Shares texture entries by name and counts their users. The getters return an existing entry with
 * one more reference or make and enter a new one; Release undoes one such call and deletes the
 * entry with its last reference. Device loss and reset are passed on to every entry in the map.
 */
#include "render/TextureManager.h"

#include "core/GameException.h"
#include "render/AviTexture.h"

CManager<CTextureNode>::~CManager() noexcept(false) {
  // The entries are moved to a local first, so a lookup made while they are being deleted does not
  // meet a dead one.
  auto nodes = std::move(m_Nodes);
  for (auto& [name, node] : nodes) delete node;
}

CTextureNode* CManager<CTextureNode>::Find(const std::string& name) const {
  const auto it = m_Nodes.find(name);
  return it != m_Nodes.end() ? it->second : nullptr;
}

CTextureNode* CManager<CTextureNode>::GetFileNode(const std::string& name, int flags) {
  // The flags are not looked at on a hit: the entry keeps those of its first load.
  if (CTextureNode* node = Find(name)) {
    ++node->m_nRefs;
    return node;
  }
  // A load that throws does so before the name is entered, so a later request tries the file
  // again.
  auto* node = new CTextureNode(name, flags);
  m_Nodes[name] = node;
  return node;
}

CTextureNode* CManager<CTextureNode>::CreateAviNode(const std::string& name) { return new CAviTexture(name); }

CTextureNode* CManager<CTextureNode>::GetVideoNode(const std::string& name) {
  if (CTextureNode* node = Find(name)) {
    ++node->m_nRefs;
    return node;
  }
  CTextureNode* node = s_testSeamCreateVideoNode(name);
  if (node == nullptr) THROW_GAME_EXCEPTION("Video texture not created: '" + name + "'");
  m_Nodes[name] = node;
  return node;
}

CTextureNode* CManager<CTextureNode>::CreateUniqueNode(const std::string& name, UINT width, UINT height,
                                                       UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
  auto* node = new CTextureNode(name, width, height, levels, usage, format, pool);
  m_Nodes[name] = node;
  return node;
}

void CManager<CTextureNode>::Release(CTextureNode* node) {
  if (node == nullptr || --node->m_nRefs > 0) return;
  const auto it = m_Nodes.find(node->m_sNodeName);
  // CreateUniqueNode can put a new entry under a name already in use. The comparison keeps the
  // release of the older node from erasing the newer one.
  if (it != m_Nodes.end() && it->second == node) m_Nodes.erase(it);
  delete node;
}

void CManager<CTextureNode>::OnLostDevice() {
  for (auto& [name, node] : m_Nodes) node->OnLostDevice();
}

void CManager<CTextureNode>::OnResetDevice() {
  for (auto& [name, node] : m_Nodes) node->OnResetDevice();
}
