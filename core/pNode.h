#pragma once
// A node of a circular doubly linked ring. A new node is a ring of one.
class pNode {
 public:
  pNode() : m_pNext(this), m_pPrev(this) {}
  pNode(const pNode&) : pNode() {}  // a copy is a new ring of one
  pNode& operator=(const pNode&) { return *this; }
  virtual ~pNode() = default;

  pNode* Next() const { return m_pNext; }
  pNode* Prev() const { return m_pPrev; }

  // Inserts the node (a ring of one) after this node; returns it.
  pNode* Insert(pNode* node);
  // Unlinks this node from its ring; it becomes a ring of one. Returns this node.
  pNode* Remove();
  // Exchanges the next links of this node and b: joins two rings into one, or splits one
  // ring into two.
  void Splice(pNode* b);

  pNode* m_pNext;
  pNode* m_pPrev;
};
