// CRegistry wraps one registry key and caches its values as CRegEntry objects.
// Reading a value always gives text whatever its registry type; assigning a value
// writes it through to the registry. Used by the shims (App Paths of the
// user-interface program) and by the programs (their install folder).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/registry.h"

class CRegistry;

class CRegEntry {
public:
  static constexpr std::size_t kTextChars = 2048;  // text buffer and name limit

  CRegEntry(CRegistry* owner, const char* name);
  virtual ~CRegEntry();
  CRegEntry(const CRegEntry&) = delete;
  CRegEntry& operator=(const CRegEntry&) = delete;

  // The value as text; owned by the entry, valid until it changes or dies.
  const char* AsString();
  void SetString(const char* text);
  void SetDWORD(DWORD value);
  void SetBinary(const BYTE* bytes, DWORD length);
  // data holds NUL-separated texts; length in bytes. With alreadySplit the list
  // is kept and only the registry is written.
  void SetMultiString(const char* data, DWORD length, bool alreadySplit);
  // Writes the texts of a list value, each terminated, then a final terminator, as
  // far as they fit; an empty text for other types. Returns the bytes written.
  std::size_t GetMultiString(char* buffer, std::size_t capacity);

  const std::string& name() const { return m_name; }
  DWORD type() const { return m_type; }
  bool valid() const { return m_valid; }
  bool stored() const { return m_stored; }
  DWORD number() const { return m_number; }
  const std::vector<BYTE>& binary() const { return m_binary; }
  const std::vector<std::string>& list() const { return m_list; }

private:
  void writeThrough(DWORD regType, const BYTE* data, DWORD bytes);
  void refreshOwnerFirst();
  char* buffer();

  std::string m_name;
  DWORD m_type = 0;
  CRegistry* m_owner;
  bool m_valid = true;
  bool m_stored = false;
  DWORD m_number = 0;
  std::unique_ptr<char[]> m_text;  // kTextChars characters, created on first use
  std::vector<BYTE> m_binary;
  std::vector<std::string> m_list;
};

class CRegistry {
public:
  enum Flags : DWORD {
    kCreate = 1u << 0,            // create the key when opening
    kOpenOnDemand = 1u << 1,      // open the key for each operation, close after it
    kRefreshBeforeRead = 1u << 2, // refresh the cache before every read
    kRefreshing = 1u << 3,        // set while Refresh fills the cache
  };

  explicit CRegistry(DWORD flags = 0);
  virtual ~CRegistry();
  CRegistry(const CRegistry&) = delete;
  CRegistry& operator=(const CRegistry&) = delete;

  bool Open(const char* subkey, HKEY root, REGSAM access, bool reopenOnly = false);
  bool EnsureOpen(REGSAM access);
  void Close();
  // Closes only when the key is opened on demand (after each operation).
  void CloseIfOnDemand();
  bool Refresh();
  // The cached entry of that name (case-insensitive), created when missing.
  CRegEntry& GetEntry(const char* name);

  HKEY key() const { return m_key; }
  DWORD flags() const { return m_flags; }
  HKEY root() const { return m_root; }
  const std::string& subkey() const { return m_subkey; }
  std::size_t entryCount() const { return m_entries.size(); }

private:
  friend class CRegEntry;

  HKEY m_key = nullptr;
  DWORD m_flags;
  HKEY m_root = nullptr;
  std::string m_subkey;
  bool m_hasSubkey = false;
  std::vector<std::unique_ptr<CRegEntry>> m_entries;
};
