// Registry wrapper with a value cache and write-through on assignment.
#include "plugin/registry/cregistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps a registry key's values in memory as entries, fills them from the key and writes
// assignments back. Open stores root and subkey and runs Refresh, which feeds the enumerated
// values through the same setters that callers use; the kRefreshing flag stops those setters from
// writing back. With kOpenOnDemand, reads and writes open the key through EnsureOpen and release
// it through CloseIfOnDemand. Entries reach the key through their owner, which also owns them.
std::string bounded(const char* text, std::size_t maxChars) {
  if (!text) return {};
  return std::string(text, ::strnlen(text, maxChars));
}

}  // namespace

// ---------------------------------------------------------------- CRegistry

CRegistry::CRegistry(DWORD flags) : m_flags(flags) {}

CRegistry::~CRegistry() { Close(); }

// A different subkey drops the cached entries, and references from GetEntry die with them; the
// same subkey in other letter case keeps them. With reopenOnly the stored root, subkey and cache
// stay as they are.
bool CRegistry::Open(const char* subkey, HKEY root, REGSAM access, bool reopenOnly) {
  std::string sub = bounded(subkey, kRegMaxKeyPath);
  if (!reopenOnly) {
    if (m_hasSubkey && zvwin::regNamesEqual(m_subkey, sub)) {
      m_root = root;
    } else {
      m_entries.clear();
      m_subkey = sub;
      m_hasSubkey = true;
      m_root = root;
    }
  }
  Close();
  // An on-demand key is opened here just to fill the cache, so the caller's access is replaced by
  // reading rights; later writes reopen it with KEY_SET_VALUE.
  if ((m_flags & kOpenOnDemand) && !reopenOnly) access = KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY;
  else if (m_flags & kCreate) access |= KEY_CREATE_SUB_KEY;
  LONG rc = (m_flags & kCreate)
                ? RegCreateKeyEx(root, sub.c_str(), REG_OPTION_NON_VOLATILE, access, &m_key, nullptr)
                : RegOpenKeyEx(root, sub.c_str(), 0, access, &m_key);
  if (rc != ERROR_SUCCESS) {
    m_key = nullptr;
    return false;
  }
  return reopenOnly ? true : Refresh();
}

// True does not prove that a key is open: without kOpenOnDemand it returns at once even when m_key
// is null, so callers test m_key themselves. An open handle keeps the access it has.
bool CRegistry::EnsureOpen(REGSAM access) {
  if (m_key || !(m_flags & kOpenOnDemand)) return true;
  LONG rc = (m_flags & kCreate)
                ? RegCreateKeyEx(m_root, m_subkey.c_str(), REG_OPTION_NON_VOLATILE,
                                 access | KEY_CREATE_SUB_KEY, &m_key, nullptr)
                : RegOpenKeyEx(m_root, m_subkey.c_str(), 0, access, &m_key);
  if (rc != ERROR_SUCCESS) {
    m_key = nullptr;
    return false;
  }
  return true;
}

void CRegistry::Close() {
  if (m_key) {
    RegCloseKey(m_key);
    m_key = nullptr;
  }
}

void CRegistry::CloseIfOnDemand() {
  if (m_flags & kOpenOnDemand) Close();
}

bool CRegistry::Refresh() {
  if ((m_flags & kOpenOnDemand) && !EnsureOpen(KEY_QUERY_VALUE)) return false;
  DWORD count = 0;
  if (!m_key || RegQueryInfoKey(m_key, &count) != ERROR_SUCCESS) {
    CloseIfOnDemand();
    return false;
  }
  std::vector<BYTE> data(2048);
  // While kRefreshing is set, writeThrough skips the registry and refreshOwnerFirst returns at
  // once, so filling the cache cannot start another refresh. The saved flags must be restored
  // before CloseIfOnDemand, which would otherwise miss kOpenOnDemand and leave the key open.
  const DWORD savedFlags = m_flags;
  m_flags = (m_flags & ~DWORD{kOpenOnDemand}) | kRefreshing;
  m_entries.reserve(m_entries.size() + count);
  for (DWORD i = 0; i < count; ++i) {
    char name[260];
    DWORD nameChars = sizeof name;
    DWORD type = 0;
    DWORD bytes = static_cast<DWORD>(data.size());
    // A value that cannot be read, for example one larger than the 2048-byte buffer, is passed
    // over.
    if (RegEnumValue(m_key, i, name, &nameChars, &type, data.data(), &bytes) != ERROR_SUCCESS) continue;
    switch (type) {
      case REG_SZ: {
        // Stored text may lack its terminator: take it up to the first NUL.
        std::string text(reinterpret_cast<const char*>(data.data()),
                         ::strnlen(reinterpret_cast<const char*>(data.data()), bytes));
        GetEntry(name).SetString(text.c_str());
        break;
      }
      case REG_BINARY:
        GetEntry(name).SetBinary(data.data(), bytes);
        break;
      case REG_DWORD:
        if (bytes >= 4) {
          DWORD v = data[0] | (DWORD{data[1]} << 8) | (DWORD{data[2]} << 16) | (DWORD{data[3]} << 24);
          GetEntry(name).SetDWORD(v);
        }
        break;
      case REG_MULTI_SZ:
        GetEntry(name).SetMultiString(reinterpret_cast<const char*>(data.data()), bytes, false);
        break;
      default:
        break;  // expand-strings and other types are not cached
    }
  }
  m_flags = savedFlags;
  CloseIfOnDemand();
  return true;
}

// Entries are held by pointer, so a returned reference survives growth of the vector. The name is
// cut to the entry's own limit, which lets a long name find its entry again.
CRegEntry& CRegistry::GetEntry(const char* name) {
  std::string wanted = bounded(name, CRegEntry::kTextChars);
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
    if (zvwin::regNamesEqual((*it)->name(), wanted)) return **it;
  m_entries.push_back(std::make_unique<CRegEntry>(this, wanted.c_str()));
  return *m_entries.back();
}

// ---------------------------------------------------------------- CRegEntry

CRegEntry::CRegEntry(CRegistry* owner, const char* name)
    : m_name(bounded(name, kTextChars)), m_owner(owner) {}

CRegEntry::~CRegEntry() = default;

char* CRegEntry::buffer() {
  if (!m_text) {
    m_text = std::make_unique<char[]>(kTextChars);
    m_text[0] = '\0';
  }
  return m_text.get();
}

// An on-demand key is opened with KEY_SET_VALUE just for this write and closed after it; otherwise
// the write needs the key left open by Open. During a refresh the value came from the registry, so
// only the flags are set.
void CRegEntry::writeThrough(DWORD regType, const BYTE* data, DWORD bytes) {
  CRegistry& reg = *m_owner;
  if (!(reg.m_flags & CRegistry::kRefreshing)) {
    bool onDemand = (reg.m_flags & CRegistry::kOpenOnDemand) != 0;
    if ((onDemand && reg.EnsureOpen(KEY_SET_VALUE)) || (!onDemand && reg.m_key))
      RegSetValueEx(reg.m_key, m_name.c_str(), regType, data, bytes);
    reg.CloseIfOnDemand();
  }
  m_valid = true;
  m_stored = true;
}

// Must run before the value's type is looked at, since the refresh can change it through the
// setters. In on-demand mode Refresh closes the key opened here.
void CRegEntry::refreshOwnerFirst() {
  CRegistry& reg = *m_owner;
  if (!(reg.m_flags & CRegistry::kRefreshBeforeRead) || (reg.m_flags & CRegistry::kRefreshing)) return;
  bool onDemand = (reg.m_flags & CRegistry::kOpenOnDemand) != 0;
  if ((onDemand && reg.EnsureOpen(KEY_QUERY_VALUE)) || (!onDemand && reg.m_key)) reg.Refresh();
}

const char* CRegEntry::AsString() {
  refreshOwnerFirst();
  char* buf = buffer();
  switch (m_type) {
    case REG_BINARY: {
      // The bytes as characters, always terminated inside the buffer.
      std::size_t n = std::min(m_binary.size(), kTextChars - 1);
      if (n) std::memcpy(buf, m_binary.data(), n);
      buf[n] = '\0';
      break;
    }
    case REG_DWORD:
      std::snprintf(buf, kTextChars, "%lu", static_cast<unsigned long>(m_number));
      break;
    case REG_MULTI_SZ:
      GetMultiString(buf, kTextChars);
      break;
    default:
      break;  // text or nothing yet: the buffer as it stands
  }
  return buf;
}

void CRegEntry::SetString(const char* text) {
  m_type = REG_SZ;
  char* buf = buffer();
  std::size_t n = text ? ::strnlen(text, kTextChars - 1) : 0;
  if (n) std::memcpy(buf, text, n);
  buf[n] = '\0';
  writeThrough(REG_SZ, reinterpret_cast<const BYTE*>(buf), static_cast<DWORD>(n + 1));
}

void CRegEntry::SetDWORD(DWORD value) {
  m_type = REG_DWORD;
  m_number = value;
  BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                   static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  writeThrough(REG_DWORD, bytes, 4);
}

void CRegEntry::SetBinary(const BYTE* bytes, DWORD length) {
  if (length == 0 || !bytes) return;
  m_type = REG_BINARY;
  m_binary.assign(bytes, bytes + length);
  writeThrough(REG_BINARY, m_binary.data(), length);
}

void CRegEntry::SetMultiString(const char* data, DWORD length, bool alreadySplit) {
  if (!alreadySplit) {
    m_type = REG_MULTI_SZ;
    m_list.clear();
    // The 6 bytes ab, NUL, c, NUL, NUL split into "ab" and "c"; the empty text at offset 5 ends
    // the list. A last text without a terminator ends at length.
    if (data && length > 2) {
      std::size_t pos = 0;
      while (pos < length) {
        std::size_t end = pos;
        while (end < length && data[end] != '\0') ++end;
        if (end == pos) break;  // the list's final terminator
        m_list.emplace_back(data + pos, end - pos);
        pos = end + 1;
      }
    }
  }
  writeThrough(REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data), data ? length : 0);
}

std::size_t CRegEntry::GetMultiString(char* out, std::size_t capacity) {
  if (!out || capacity == 0) return 0;
  // AsString passes the entry's own buffer after it has refreshed, so only outside callers trigger
  // a refresh here.
  if (out != m_text.get()) refreshOwnerFirst();
  std::size_t used = 0;
  if (m_type == REG_MULTI_SZ) {
    // With "ab" and "c", capacity 6 takes both and returns 6; capacity 5 stops after "ab" and
    // returns 4.
    for (const std::string& text : m_list) {
      // Each text with its terminator, keeping room for the final terminator.
      if (used + text.size() + 2 > capacity) break;
      std::memcpy(out + used, text.data(), text.size());
      used += text.size();
      out[used++] = '\0';
    }
  }
  out[used++] = '\0';
  return used;
}
