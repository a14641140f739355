// Host-side scripting descriptors: a descriptor handle holds an ordered list of
// (key, type, value) items; the read procedures walk it in that order, the write
// procedures build a new one. A host stores these handles with its recorded
// actions and hands them back on playback.
#pragma once

#include <string>
#include <vector>

#include "platform/hostapi/hostapi.h"

namespace zvhost {

struct DescriptorItem {
  DescriptorKeyID key;
  DescriptorTypeID type;  // typeFloat or typeInteger
  double floatValue;
  int32 intValue;
};

ReadDescriptorProcs* descriptorReadProcs();
WriteDescriptorProcs* descriptorWriteProcs();

// A new heap handle (see host_handles.h) holding the items.
Handle makeDescriptor(const std::vector<DescriptorItem>& items);
// The items of a descriptor handle (empty for null or malformed handles).
std::vector<DescriptorItem> descriptorItems(Handle descriptor);

// A descriptor kept in a file between host runs (recorded actions): the handle's
// bytes as they are. Reading gives null for a missing or malformed file, or for one that is
// not a regular file, with the reason in *why when given.
bool writeDescriptorFile(Handle descriptor, const char* path);
Handle readDescriptorFile(const char* path, std::string* why = nullptr);

inline DescriptorItem floatItem(DescriptorKeyID key, double v) { return {key, typeFloat, v, 0}; }
inline DescriptorItem intItem(DescriptorKeyID key, int32 v) { return {key, typeInteger, 0.0, v}; }

}  // namespace zvhost
