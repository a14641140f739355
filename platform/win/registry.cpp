// File-backed registry store. File format, one item per line:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Some\Key]
//   "Name"=sz:"text\x00"          (REG_SZ, the bytes as given, escapes \\ \" \xHH)
//   @=expand_sz:"..."              (@ is the default value)
//   "N"=dword:ffffffff
//   "B"=hex(3):01,02,ff            (any other type: type number and bytes)
#include "platform/win/registry.h"
#include "platform/win/regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ZvRegKeyObject {
  std::string path;  // "ROOT\sub\key", normalised
  REGSAM access = 0;
};

namespace {

struct RegValue {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

std::string foldCase(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// A key's values in the order they were stored, found by name through an index.
struct RegKey {
  std::string path;
  std::vector<RegValue> values;
  std::unordered_map<std::string, std::size_t> byName;  // lower-case name -> place in values

  RegValue* value(const std::string& name) {
    const auto it = byName.find(foldCase(name));
    return it == byName.end() ? nullptr : &values[it->second];
  }
  // Adds the value, or replaces the type and bytes of the one of that name (whose
  // spelling is kept).
  void set(RegValue v) {
    if (RegValue* old = value(v.name)) {
      old->type = v.type;
      old->bytes = std::move(v.bytes);
      return;
    }
    byName.emplace(foldCase(v.name), values.size());
    values.push_back(std::move(v));
  }
  bool erase(const std::string& name) {
    const auto it = byName.find(foldCase(name));
    if (it == byName.end()) return false;
    values.erase(values.begin() + std::ptrdiff_t(it->second));
    byName.clear();
    for (std::size_t i = 0; i < values.size(); ++i) byName.emplace(foldCase(values[i].name), i);
    return true;
  }
};

const char* rootName(HKEY root) {
  if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (root == HKEY_USERS) return "HKEY_USERS";
  return nullptr;
}

// Joins base and sub with single backslashes; empty components are dropped.
bool joinPath(const std::string& base, const char* sub, std::string* out) {
  std::string result = base;
  std::string part;
  auto flush = [&] {
    if (!part.empty()) {
      result += '\\';
      result += part;
      part.clear();
    }
  };
  if (sub) {
    for (const char* p = sub; *p; ++p) {
      if (*p == '\\' || *p == '/') flush();
      else part += *p;
    }
  }
  flush();
  if (result.size() > kRegMaxKeyPath) return false;
  *out = result;
  return true;
}

std::string escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses a quoted, escaped string starting at s[pos] == '"'; pos ends after it.
bool parseQuoted(std::string_view s, std::size_t& pos, std::string* out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  out->clear();
  while (pos < s.size()) {
    char c = s[pos++];
    if (c == '"') return true;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (pos >= s.size()) return false;
    char e = s[pos++];
    if (e == 'x') {
      if (pos + 2 > s.size()) return false;
      int hi = hexDigit(s[pos]), lo = hexDigit(s[pos + 1]);
      if (hi < 0 || lo < 0) return false;
      *out += static_cast<char>(hi * 16 + lo);
      pos += 2;
    } else {
      *out += e;
    }
  }
  return false;
}

bool parseHexBytes(std::string_view s, std::vector<BYTE>* out) {
  out->clear();
  out->reserve(s.size() / 3 + 1);
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ',' || s[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 2 > s.size()) return false;
    int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<BYTE>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

bool parseValueLine(std::string_view line, RegValue* v) {
  std::size_t pos = 0;
  if (line[0] == '@') {
    v->name.clear();
    pos = 1;
  } else if (!parseQuoted(line, pos, &v->name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  const std::string_view rest = line.substr(pos + 1);
  auto startsWith = [&](std::string_view p) { return rest.substr(0, p.size()) == p; };
  if (startsWith("sz:") || startsWith("expand_sz:")) {
    v->type = startsWith("sz:") ? REG_SZ : REG_EXPAND_SZ;
    std::size_t q = rest.find(':') + 1;
    std::string text;
    if (!parseQuoted(rest, q, &text)) return false;
    v->bytes.assign(text.begin(), text.end());
    return true;
  }
  if (startsWith("dword:")) {
    const std::string_view digits = rest.substr(6);
    if (digits.size() != 8) return false;
    DWORD n = 0;
    for (char c : digits) {
      int d = hexDigit(c);
      if (d < 0) return false;
      n = n * 16 + static_cast<DWORD>(d);
    }
    v->type = REG_DWORD;
    v->bytes = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                static_cast<BYTE>(n >> 24)};
    return true;
  }
  if (startsWith("hex(")) {
    std::size_t close = rest.find("):");
    if (close == std::string::npos) return false;
    v->type = static_cast<DWORD>(std::strtoul(std::string(rest.substr(4, close - 4)).c_str(), nullptr, 10));
    return parseHexBytes(rest.substr(close + 2), &v->bytes);
  }
  return false;
}

std::string formatValue(const RegValue& v) {
  std::string out;
  if (v.name.empty()) {
    out = "@";
  } else {
    out.push_back('"');
    out.append(escape(v.name));
    out.push_back('"');
  }
  out.push_back('=');
  if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
    out += v.type == REG_SZ ? "sz:\"" : "expand_sz:\"";
    out += escape(std::string(v.bytes.begin(), v.bytes.end()));
    out += '"';
  } else if (v.type == REG_DWORD && v.bytes.size() == 4) {
    char buf[16];
    DWORD n = v.bytes[0] | (DWORD{v.bytes[1]} << 8) | (DWORD{v.bytes[2]} << 16) |
              (DWORD{v.bytes[3]} << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", n);
    out += buf;
  } else {
    out += "hex(" + std::to_string(v.type) + "):";
    char buf[4];
    for (std::size_t i = 0; i < v.bytes.size(); ++i) {
      std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", v.bytes[i]);
      out += buf;
    }
  }
  return out;
}

void makeParentFolders(const std::string& file) {
  std::size_t pos = 0;
  while ((pos = file.find('/', pos + 1)) != std::string::npos) {
    std::string dir = file.substr(0, pos);
    if (!dir.empty()) ::mkdir(dir.c_str(), 0700);
  }
}

// The file is outside input: only a regular file is read, of at most this many bytes
// and lines no longer than the longest value (name and data, escaped) can take.
constexpr std::uint64_t kMaxRegistryFileBytes = std::uint64_t(64) << 20;
constexpr std::size_t kMaxRegistryLineBytes = 4 * std::size_t(kRegMaxValueData) + 4 * kRegMaxValueName + 64;
// A file changed within this long of its reading may change again without its time
// changing (coarse file clocks): it is read again on the next call.
constexpr std::int64_t kFileClockSlackNs = 100'000'000;

// Every key of the file, in the file's order, found by path through an index.
struct RegTree {
  std::deque<RegKey> keys;
  std::unordered_map<std::string, RegKey*> byPath;  // lower-case path

  RegKey* find(const std::string& path) {
    const auto it = byPath.find(foldCase(path));
    return it == byPath.end() ? nullptr : it->second;
  }
  RegKey& add(const std::string& path) {
    keys.push_back(RegKey{path, {}, {}});
    byPath.emplace(foldCase(path), &keys.back());
    return keys.back();
  }
};

std::int64_t nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t nowNs() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

// What the file was when it was read: it is read again when any of it differs.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0, changed = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{true, st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// The process's copy of the file, kept from call to call while the file is unchanged.
struct CachedStore {
  std::string path;
  bool valid = false;
  bool readable = false;  // false: the file is there but refused (then nothing is written)
  std::string refusal;    // why it was refused
  FileIdentity identity;
  std::int64_t readAt = 0;
  RegTree tree;
};

std::mutex gStoreMutex;
CachedStore gCache;

// The key, made with its parents when missing.
RegKey& createKey(RegTree* tree, const std::string& path) {
  if (RegKey* k = tree->find(path)) return *k;
  // Parents exist with their children.
  const std::size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 0) createKey(tree, path.substr(0, slash));
  // A root alone (values set on a root, or a file's section naming only a root).
  return tree->add(path);
}

// Parses one line of the file into the tree; `current` is the section the line is in.
void addLine(RegTree* tree, std::string_view line, RegKey** current) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line[0] == ';') return;
  if (line[0] == '[') {
    *current = nullptr;
    std::size_t close = line.rfind(']');
    if (close == std::string::npos) return;
    std::string path;
    const std::string raw(line.substr(1, close - 1));
    std::size_t slash = raw.find('\\');
    std::string root = raw.substr(0, slash);
    if (root.empty() || !joinPath(root, slash == std::string::npos ? "" : raw.c_str() + slash + 1, &path)) return;
    *current = &createKey(tree, path);
    return;
  }
  RegValue v;
  if (*current && parseValueLine(line, &v)) (*current)->set(std::move(v));
}


// Reads the file into the cache; false when it is refused, with the reason in cache->refusal.
bool readStoreFile(CachedStore* cache) {
  cache->tree = RegTree{};
  cache->identity = FileIdentity{};
  cache->readAt = nowNs();
  cache->refusal.clear();
  auto refuse = [cache](const std::string& why) {
    cache->tree = RegTree{};
    cache->refusal = why;
    return false;
  };
  struct stat st {};
  std::string why;
  const int fd = zvwin::openRegularFile(cache->path.c_str(), &st, &why);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;  // no file yet: an empty store
    return refuse(errno == EINVAL ? "it is not a regular file" : "it cannot be opened (" + why + ")");
  }
  if (std::uint64_t(st.st_size) > kMaxRegistryFileBytes) {
    ::close(fd);
    return refuse("it is larger than " + std::to_string(kMaxRegistryFileBytes >> 20) + " MB");
  }
  std::string text(std::size_t(st.st_size) + 1, '\0');
  std::size_t got = 0;
  int readError = 0;
  // One byte more than the size tells a file that grew past its limit.
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readError = errno;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  if (readError != 0) return refuse(std::string("it cannot be read (") + std::strerror(readError) + ")");
  if (got > std::size_t(st.st_size)) return refuse("it grew while it was read");
  text.resize(got);
  cache->identity = identityOf(st);
  RegKey* section = nullptr;
  std::size_t lineNumber = 1;
  for (std::size_t begin = 0; begin < text.size(); ++lineNumber) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    if (end - begin > kMaxRegistryLineBytes)
      return refuse("its line " + std::to_string(lineNumber) + " is longer than " +
                    std::to_string(kMaxRegistryLineBytes) + " bytes");
    addLine(&cache->tree, std::string_view(text).substr(begin, end - begin), &section);
    begin = end + 1;
  }
  return true;
}

// The store for the duration of one call: the file's lock is held, and the process's
// copy is read again only when the file changed since it was read.
class Store {
public:
  explicit Store(bool forWriting) : lock_(gStoreMutex), path_(zvwin::registryFilePath()) {
    if (forWriting) makeParentFolders(path_);
    std::string lockPath = path_ + ".lock";
    lockFd_ = ::open(lockPath.c_str(), forWriting ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC),
                     0600);
    if (lockFd_ >= 0) ::flock(lockFd_, forWriting ? LOCK_EX : LOCK_SH);
    if (!current()) {
      gCache.path = path_;
      gCache.readable = readStoreFile(&gCache);
      gCache.valid = true;
    }
  }
  ~Store() {
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // False when the file is there but was refused: nothing may be written over it.
  bool readable() const { return gCache.readable; }
  const std::string& refusal() const { return gCache.refusal; }
  RegKey* find(const std::string& path) { return gCache.tree.find(path); }
  // True when the key or one below it is stored (a key exists once created).
  bool exists(const std::string& path) {
    if (path.find('\\') == std::string::npos) return true;  // a root
    return find(path) != nullptr;
  }
  RegKey& create(const std::string& path) { return createKey(&gCache.tree, path); }
  bool save() {
    if (!gCache.readable) return false;
    const bool ok = write();
    struct stat st {};
    if (ok && ::stat(path_.c_str(), &st) == 0) {
      gCache.identity = identityOf(st);
      gCache.readAt = nowNs();
    } else {
      gCache.valid = false;  // the copy may differ from the file now
    }
    return ok;
  }

private:
  bool current() const {
    if (!gCache.valid || gCache.path != path_) return false;
    struct stat st {};
    const bool there = ::stat(path_.c_str(), &st) == 0;
    if (!there) return !gCache.identity.exists && gCache.readable && gCache.tree.keys.empty();
    const FileIdentity now = identityOf(st);
    return now == gCache.identity && gCache.readAt - now.modified > kFileClockSlackNs &&
           gCache.readAt - now.changed > kFileClockSlackNs;
  }
  bool write() {
    std::string tmp = path_ + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      if (!out) return false;
      out << "; registry of the Zelvo programs\n";
      for (const auto& k : gCache.tree.keys) {
        out << '[' << k.path << "]\n";
        for (const auto& v : k.values) out << formatValue(v) << '\n';
      }
      out.flush();
      if (!out) return false;
    }
    ::chmod(tmp.c_str(), 0600);
    return std::rename(tmp.c_str(), path_.c_str()) == 0;
  }

  std::lock_guard<std::mutex> lock_;
  std::string path_;
  int lockFd_ = -1;
};

bool basePath(HKEY key, std::string* out) {
  if (!key) return false;
  if (const char* r = rootName(key)) {
    *out = r;
    return true;
  }
  *out = key->path;
  return true;
}

LONG openOrCreate(HKEY root, const char* subKey, REGSAM access, HKEY* result, DWORD* disposition,
                  bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base, path;
  if (!basePath(root, &base)) return ERROR_INVALID_HANDLE;
  if (!joinPath(base, subKey, &path)) return ERROR_INVALID_PARAMETER;
  Store store(create);
  bool existed = store.exists(path);
  if (!existed) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    if (!store.readable()) return ERROR_CANTWRITE;
    store.create(path);
    if (!store.save()) return ERROR_CANTWRITE;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = new ZvRegKeyObject{path, access};
  return ERROR_SUCCESS;
}

}  // namespace

namespace zvwin {
std::string registryFileRefusal() {
  Store store(false);
  if (store.readable()) return {};
  return "the registry file " + zvwin::registryFilePath() + " is not used: " + store.refusal();
}

bool regNamesEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace zvwin

LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD /*options*/, REGSAM access, HKEY* result) {
  return openOrCreate(root, subKey, access, result, nullptr, false);
}

LONG RegCreateKeyEx(HKEY root, const char* subKey, DWORD /*options*/, REGSAM access, HKEY* result,
                    DWORD* disposition) {
  return openOrCreate(root, subKey, access, result, disposition, true);
}

LONG RegCloseKey(HKEY key) {
  if (!key) return ERROR_INVALID_HANDLE;
  if (rootName(key)) return ERROR_SUCCESS;
  delete key;
  return ERROR_SUCCESS;
}

namespace {
// Resolves a key handle for a value operation: roots have full access.
bool handleFor(HKEY key, REGSAM need, std::string* path, LONG* err) {
  if (!key) {
    *err = ERROR_INVALID_HANDLE;
    return false;
  }
  if (const char* r = rootName(key)) {
    *path = r;
    return true;
  }
  if ((key->access & need) != need) {
    *err = ERROR_ACCESS_DENIED;
    return false;
  }
  *path = key->path;
  return true;
}
}  // namespace

LONG RegQueryInfoKey(HKEY key, DWORD* valueCount) {
  std::string path;
  LONG err = ERROR_SUCCESS;
  if (!handleFor(key, KEY_QUERY_VALUE, &path, &err)) return err;
  Store store(false);
  if (!store.exists(path)) return ERROR_FILE_NOT_FOUND;  // deleted meanwhile
  RegKey* k = store.find(path);
  if (valueCount) *valueCount = k ? static_cast<DWORD>(k->values.size()) : 0;
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameChars, DWORD* type, BYTE* data,
                  DWORD* dataBytes) {
  std::string path;
  LONG err = ERROR_SUCCESS;
  if (!handleFor(key, KEY_QUERY_VALUE, &path, &err)) return err;
  if (!name || !nameChars) return ERROR_INVALID_PARAMETER;
  Store store(false);
  RegKey* k = store.find(path);
  if (!k || index >= k->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = k->values[index];
  if (v.name.size() + 1 > *nameChars) return ERROR_MORE_DATA;
  std::memcpy(name, v.name.c_str(), v.name.size() + 1);
  *nameChars = static_cast<DWORD>(v.name.size());
  if (type) *type = v.type;
  if (dataBytes) {
    DWORD capacity = *dataBytes;
    *dataBytes = static_cast<DWORD>(v.bytes.size());
    if (data) {
      if (v.bytes.size() > capacity) return ERROR_MORE_DATA;
      if (!v.bytes.empty()) std::memcpy(data, v.bytes.data(), v.bytes.size());
    }
  }
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD bytes) {
  std::string path;
  LONG err = ERROR_SUCCESS;
  if (!handleFor(key, KEY_SET_VALUE, &path, &err)) return err;
  std::string valueName = name ? name : "";
  if (valueName.size() > kRegMaxValueName || bytes > kRegMaxValueData) return ERROR_INVALID_PARAMETER;
  if (bytes && !data) return ERROR_INVALID_PARAMETER;
  Store store(true);
  if (!store.exists(path)) return ERROR_FILE_NOT_FOUND;
  if (!store.readable()) return ERROR_CANTWRITE;
  store.create(path).set(RegValue{valueName, type, std::vector<BYTE>(data, data + bytes)});
  return store.save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* dataBytes) {
  std::string path;
  LONG err = ERROR_SUCCESS;
  if (!handleFor(key, KEY_QUERY_VALUE, &path, &err)) return err;
  std::string valueName = name ? name : "";
  Store store(false);
  RegKey* k = store.find(path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  const RegValue* it = k->value(valueName);
  if (!it) return ERROR_FILE_NOT_FOUND;
  if (type) *type = it->type;
  if (dataBytes) {
    DWORD capacity = *dataBytes;
    *dataBytes = static_cast<DWORD>(it->bytes.size());
    if (data) {
      if (it->bytes.size() > capacity) return ERROR_MORE_DATA;
      if (!it->bytes.empty()) std::memcpy(data, it->bytes.data(), it->bytes.size());
    }
  }
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, const char* name) {
  std::string path;
  LONG err = ERROR_SUCCESS;
  if (!handleFor(key, KEY_SET_VALUE, &path, &err)) return err;
  std::string valueName = name ? name : "";
  Store store(true);
  RegKey* k = store.find(path);
  if (!k) return ERROR_FILE_NOT_FOUND;
  if (!store.readable()) return ERROR_CANTWRITE;
  if (!k->erase(valueName)) return ERROR_FILE_NOT_FOUND;
  return store.save() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}
