#include "core/pNode.h"

pNode* pNode::Insert(pNode* node) {
  pNode* after = m_pNext;
  node->m_pNext = after;
  node->m_pPrev = this;
  m_pNext = node;
  after->m_pPrev = node;
  return node;
}

pNode* pNode::Remove() {
  m_pPrev->m_pNext = m_pNext;
  m_pNext->m_pPrev = m_pPrev;
  m_pNext = m_pPrev = this;
  return this;
}

void pNode::Splice(pNode* b) {
  pNode* a = this;
  pNode* an = a->m_pNext;
  pNode* bn = b->m_pNext;
  a->m_pNext = bn;
  b->m_pNext = an;
  an->m_pPrev = b;
  bn->m_pPrev = a;
}
