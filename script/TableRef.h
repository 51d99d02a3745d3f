#pragma once
// Element proxies of nScript::Table: t["a"][2]["b"] reads nested fields. A proxy over a
// field converts to the field's value; indexing it again holds the field's table in an
// owning proxy, released with that proxy. Included by Table.h.
#include <string>
#include <utility>

namespace nScript {

class Table::OwnedRef {
 public:
  OwnedRef(Table table, const char* key) : m_Table(std::move(table)), m_szKey(key) {}
  OwnedRef(Table table, int index) : m_Table(std::move(table)), m_nIndex(index) {}

  operator std::string() const;
  operator Table() const;

  OwnedRef operator[](const char* key) const { return OwnedRef(Field(), key); }
  OwnedRef operator[](int index) const { return OwnedRef(Field(), index); }
  OwnedStringKeyRef operator[](const std::string& key) const;

 private:
  Table Field() const { return m_szKey != nullptr ? m_Table.GetTable(m_szKey) : m_Table.GetTable(m_nIndex); }

  Table m_Table;
  const char* m_szKey = nullptr;
  int m_nIndex = 0;
};

class Table::OwnedStringKeyRef {
 public:
  OwnedStringKeyRef(Table table, std::string key) : m_Table(std::move(table)), m_sKey(std::move(key)) {}

  operator Table() const { return m_Table.GetTable(m_sKey.c_str()); }

 private:
  Table m_Table;
  std::string m_sKey;
};

class Table::KeyRef {
 public:
  KeyRef(const Table* table, const char* key) : m_pTable(table), m_szKey(key) {}

  operator std::string() const { return m_pTable->GetString(m_szKey); }
  operator float() const { return m_pTable->GetNumber(m_szKey); }
  operator Table() const { return m_pTable->GetTable(m_szKey); }

  OwnedRef operator[](const char* key) const { return OwnedRef(m_pTable->GetTable(m_szKey), key); }
  OwnedRef operator[](int index) const { return OwnedRef(m_pTable->GetTable(m_szKey), index); }
  OwnedStringKeyRef operator[](const std::string& key) const { return OwnedStringKeyRef(m_pTable->GetTable(m_szKey), key); }

 private:
  const Table* m_pTable;
  const char* m_szKey;
};

class Table::IndexRef {
 public:
  IndexRef(const Table* table, int index) : m_pTable(table), m_nIndex(index) {}
  IndexRef(const IndexRef&) = default;
  IndexRef& operator=(const IndexRef&) = delete;

  operator std::string() const { return m_pTable->GetString(m_nIndex); }
  operator Table() const { return m_pTable->GetTable(m_nIndex); }

  IndexRef& operator=(float value) {
    m_pTable->SetNumber(m_nIndex, value);
    return *this;
  }
  IndexRef& operator=(const std::string& value) {
    m_pTable->SetString(m_nIndex, value.c_str());
    return *this;
  }

  OwnedRef operator[](const char* key) const { return OwnedRef(m_pTable->GetTable(m_nIndex), key); }
  OwnedRef operator[](int index) const { return OwnedRef(m_pTable->GetTable(m_nIndex), index); }
  OwnedStringKeyRef operator[](const std::string& key) const { return OwnedStringKeyRef(m_pTable->GetTable(m_nIndex), key); }

 private:
  const Table* m_pTable;
  int m_nIndex;
};

class Table::StringKeyRef {
 public:
  StringKeyRef(const Table* table, std::string key) : m_pTable(table), m_sKey(std::move(key)) {}

  operator Table() const { return m_pTable->GetTable(m_sKey.c_str()); }

  OwnedRef operator[](const char* key) const { return OwnedRef(m_pTable->GetTable(m_sKey.c_str()), key); }
  OwnedRef operator[](int index) const { return OwnedRef(m_pTable->GetTable(m_sKey.c_str()), index); }
  OwnedStringKeyRef operator[](const std::string& key) const { return OwnedStringKeyRef(m_pTable->GetTable(m_sKey.c_str()), key); }

 private:
  const Table* m_pTable;
  std::string m_sKey;
};

inline Table::OwnedStringKeyRef Table::OwnedRef::operator[](const std::string& key) const {
  return OwnedStringKeyRef(Field(), key);
}

inline Table::OwnedRef::operator std::string() const {
  return m_szKey != nullptr ? m_Table.GetString(m_szKey) : m_Table.GetString(m_nIndex);
}

inline Table::OwnedRef::operator Table() const { return Field(); }

inline Table::KeyRef Table::operator[](const char* key) const { return KeyRef(this, key); }
inline Table::IndexRef Table::operator[](int index) const { return IndexRef(this, index); }
inline Table::StringKeyRef Table::operator[](const std::string& key) const { return StringKeyRef(this, key); }

}  // namespace nScript
