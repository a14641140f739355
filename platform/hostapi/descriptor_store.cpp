// Descriptor handles serialised as 16-byte items: key, type (u32 each), then the
// value (a double, or an int32 followed by 4 zero bytes).
#include "platform/hostapi/descriptor_store.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/hostapi/host_handles.h"
#include "platform/win/regular_file.h"

// Provides the host's read and write procedures for descriptors, and converts item lists to and
// from handles and files. Opening a reader decodes the handle into the token's own list; getKey
// then steps through it, and the value getters act on the item getKey last returned. A writer
// gathers items in its token until closeWrite encodes them into a new handle. The close procedures
// free the tokens, so a token must not be used after its close.
struct PIOpaqueReadDescriptor {
  std::vector<zvhost::DescriptorItem> items;
  std::size_t next = 0;
  std::size_t current = 0;
  bool haveCurrent = false;
  bool firstKeyMissing = false;
};

struct PIOpaqueWriteDescriptor {
  std::vector<zvhost::DescriptorItem> items;
};

namespace zvhost {

namespace {

constexpr std::size_t kItemBytes = 16;
// Far above any descriptor a filter records (a few dozen items).
constexpr std::size_t kMaxDescriptorFileBytes = std::size_t(1) << 20;

PIReadDescriptor openRead(PIDescriptorHandle descriptor, DescriptorKeyIDArray keys) {
  auto* token = new (std::nothrow) PIOpaqueReadDescriptor;
  if (!token) return nullptr;
  token->items = descriptorItems(descriptor);
  // Only the first key of the caller's list is looked for, and a leading 0 means an empty list. A
  // miss does not fail the open; closeRead reports it.
  if (keys && keys[0] != 0) {
    bool found = false;
    for (const auto& item : token->items) found = found || item.key == keys[0];
    token->firstKeyMissing = !found;
  }
  return token;
}

OSErr closeRead(PIReadDescriptor token) {
  if (!token) return noErr;
  // The result is taken before the token is deleted. The error comes only here, after the caller
  // has had the chance to read every item present.
  OSErr err = token->firstKeyMissing ? errAEParamMissed : noErr;
  delete token;
  return err;
}

Boolean getKey(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type, int32* flags) {
  if (!token || token->next >= token->items.size()) return false;
  // At the end of the list getKey returns false before reaching this line, so current stays on the
  // last item returned.
  token->current = token->next++;
  token->haveCurrent = true;
  const DescriptorItem& item = token->items[token->current];
  if (key) *key = item.key;
  if (type) *type = item.type;
  if (flags) *flags = 0;
  return true;
}

OSErr getInteger(PIReadDescriptor token, int32* value) {
  if (!token || !token->haveCurrent || !value) return readErr;
  const DescriptorItem& item = token->items[token->current];
  // A float item is refused rather than truncated, whereas getFloat accepts an integer item and
  // widens it, 5 becoming 5.0.
  if (item.type != typeInteger) return errAEWrongDataType;
  *value = item.intValue;
  return noErr;
}

OSErr getFloat(PIReadDescriptor token, double* value) {
  if (!token || !token->haveCurrent || !value) return readErr;
  const DescriptorItem& item = token->items[token->current];
  if (item.type == typeFloat) *value = item.floatValue;
  else if (item.type == typeInteger) *value = item.intValue;
  else return errAEWrongDataType;
  return noErr;
}

PIWriteDescriptor openWrite() { return new (std::nothrow) PIOpaqueWriteDescriptor; }

// Keeps keys unique within a writer. A repeated key takes the new value and type but keeps its
// first position, so writing A, B, A yields A, B.
void put(PIWriteDescriptor token, const DescriptorItem& item) {
  for (auto& existing : token->items) {
    if (existing.key == item.key) {
      existing = item;
      return;
    }
  }
  token->items.push_back(item);
}

OSErr putInteger(PIWriteDescriptor token, DescriptorKeyID key, int32 value) {
  if (!token) return errAEParamMissed;
  put(token, intItem(key, value));
  return noErr;
}

OSErr putFloat(PIWriteDescriptor token, DescriptorKeyID key, const double* value) {
  if (!token || !value) return errAEParamMissed;
  put(token, floatItem(key, *value));
  return noErr;
}

// The token is gone after this call even when memory runs out; in that case *newDescriptor is set
// to null. On success the caller owns the handle, and without a place to return it the handle is
// disposed of at once.
OSErr closeWrite(PIWriteDescriptor token, PIDescriptorHandle* newDescriptor) {
  if (!token) return errAEParamMissed;
  Handle h = makeDescriptor(token->items);
  delete token;
  if (newDescriptor) *newDescriptor = h;
  else disposeHandle(h);
  return h ? noErr : memFullErr;
}

}  // namespace

ReadDescriptorProcs* descriptorReadProcs() {
  // The initialisers are positional, so the procedures must stay in the order of the struct's
  // fields. The table is static, so the returned pointer stays valid after the call.
  static ReadDescriptorProcs procs{1, 5, &openRead, &closeRead, &getKey, &getInteger, &getFloat};
  return &procs;
}

WriteDescriptorProcs* descriptorWriteProcs() {
  static WriteDescriptorProcs procs{1, 4, &openWrite, &closeWrite, &putInteger, &putFloat};
  return &procs;
}

Handle makeDescriptor(const std::vector<DescriptorItem>& items) {
  Handle h = newHandle(static_cast<int32>(items.size() * kItemBytes));
  if (!h) return nullptr;
  char* p = handleData(h);
  for (const auto& item : items) {
    std::memcpy(p, &item.key, 4);
    std::memcpy(p + 4, &item.type, 4);
    // Any type other than typeInteger is stored as an 8-byte double, and descriptorItems decodes
    // by the same rule, so the two must change together.
    if (item.type == typeInteger) std::memcpy(p + 8, &item.intValue, 4);
    else std::memcpy(p + 8, &item.floatValue, 8);
    p += kItemBytes;
  }
  return h;
}

std::vector<DescriptorItem> descriptorItems(Handle descriptor) {
  std::vector<DescriptorItem> items;
  int32 size = handleSize(descriptor);
  // A length that is not a whole number of items yields nothing at all: 40 bytes give an empty
  // list, not two items.
  if (!descriptor || size % kItemBytes != 0) return items;
  const char* p = handleData(descriptor);
  for (int32 off = 0; off < size; off += kItemBytes) {
    // Zeroed first because only one of the two value fields is filled from the bytes.
    DescriptorItem item{};
    std::memcpy(&item.key, p + off, 4);
    std::memcpy(&item.type, p + off + 4, 4);
    if (item.type == typeInteger) std::memcpy(&item.intValue, p + off + 8, 4);
    else std::memcpy(&item.floatValue, p + off + 8, 8);
    items.push_back(item);
  }
  return items;
}

bool writeDescriptorFile(Handle descriptor, const char* path) {
  if (!descriptor || !path) return false;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::size_t n = static_cast<std::size_t>(handleSize(descriptor));
  bool ok = std::fwrite(handleData(descriptor), 1, n, f) == n;
  // fclose runs whatever fwrite returned, so the file is closed even after a short write. Its own
  // result counts too, since buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

Handle readDescriptorFile(const char* path, std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  if (!path) return nullptr;
  struct stat st {};
  const int fd = zvwin::openRegularFile(path, &st, why);
  if (fd < 0) return nullptr;
  std::vector<char> bytes;
  char buf[4096];
  bool failed = false;
  // The cap is tested between reads, so at most one buffer less a byte is taken beyond it. An
  // interrupted read is retried, and a result of 0 is the end of the file.
  while (bytes.size() < kMaxDescriptorFileBytes) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    failed = n < 0;
    if (n <= 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  if (failed) {
    *why = std::strerror(errno);
    return nullptr;
  }
  // Reaching the cap ends the loop before the end of the file is seen, so a file of exactly 1 MiB
  // is refused as well.
  if (bytes.size() >= kMaxDescriptorFileBytes) {
    *why = "longer than any descriptor";
    return nullptr;
  }
  if (bytes.size() % kItemBytes != 0) {
    *why = "not a descriptor (its length is not a whole number of items)";
    return nullptr;
  }
  Handle h = newHandle(static_cast<int32>(bytes.size()));
  // An empty file is a valid descriptor without items and yields a handle of length 0.
  if (h && !bytes.empty()) std::memcpy(handleData(h), bytes.data(), bytes.size());
  if (!h) *why = "out of memory";
  return h;
}

}  // namespace zvhost
