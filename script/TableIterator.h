#pragma once
// Walks over a table pushed by Table::begin:
//   for (Table::iterator it(t.begin()); it != t.end(); ++it) { Table value = *it; }
// iterator visits every key (Lua's next order; the key is the stack value below the
// value), i_iterator the elements 1 .. size of the array part. An iterator keeps the table,
// key and value on the stack and must be destroyed before anything else below them changes.
// Included by Table.h.

namespace nScript {

class Table::base_for_iterator {
 public:
  // A handle to the current value.
  Table operator*() const { return Table(-1); }

 protected:
  bool m_bEnd = true;
};

class Table::iterator : public VMObjImpl, public Table::base_for_iterator {
 public:
  // Throws "Создание Table::iterator не из таблицы!" for any tag but Table::begin's.
  explicit iterator(int tag);
  ~iterator() noexcept(false) override;
  iterator(const iterator&) = delete;
  iterator& operator=(const iterator&) = delete;

  iterator& operator++();
  // Whether the walk goes on; throws "Сравнение Table::iterator не с Table::end()!" for any
  // tag but Table::end's.
  bool operator!=(int tag) const;

 private:
  void Step();
};

class Table::i_iterator : public VMObjImpl, public Table::base_for_iterator {
 public:
  // Throws "Создание Table::i_iterator не из таблицы!" for any tag but Table::begin's.
  explicit i_iterator(int tag);
  ~i_iterator() noexcept(false) override;
  i_iterator(const i_iterator&) = delete;
  i_iterator& operator=(const i_iterator&) = delete;

  i_iterator& operator++();
  // Throws "Сравнение Table::i_iterator не с Table::end()!" for any tag but Table::end's.
  bool operator!=(int tag) const;

  int m_nIndex = 0;
  int m_nSize = 0;
};

}  // namespace nScript
