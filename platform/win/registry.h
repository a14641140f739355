// A small registry kept in one text file (see registryFilePath), offering the calls the
// registry wrapper needs: open/create/close a key, count and enumerate its values,
// set, query and delete a value. Key paths and value names compare without regard
// to ASCII case, as on Windows. Every call takes the file's lock and reads the file
// again only when it changed since this process read it; a change is written to a
// temporary file and renamed over the old one, so several processes may share the
// store. Only a regular file of bounded size and line length is read; one refused is
// read as empty and never written over.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/wintypes.h"

struct ZvRegKeyObject;
using HKEY = ZvRegKeyObject*;

// Predefined roots: fixed tokens, never closed.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003u});

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Limits of the store (those of the Windows registry).
inline constexpr DWORD kRegMaxKeyPath = 255 * 64;
inline constexpr DWORD kRegMaxValueName = 16383;
inline constexpr DWORD kRegMaxValueData = 1u << 20;

// Opens an existing key below root (root may also be an open key).
LONG RegOpenKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens a key, creating it and its parents when missing.
LONG RegCreateKeyEx(HKEY root, const char* subKey, DWORD options, REGSAM access, HKEY* result,
                    DWORD* disposition);
LONG RegCloseKey(HKEY key);
// Number of values of the key (needs query access).
LONG RegQueryInfoKey(HKEY key, DWORD* valueCount);
// Value number index: name (nameChars in: capacity with terminator, out: length
// without it) and data (dataBytes in: capacity, out: length). ERROR_MORE_DATA when
// either does not fit; ERROR_NO_MORE_ITEMS past the last value.
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameChars, DWORD* type, BYTE* data,
                  DWORD* dataBytes);
// Sets a value (needs set-value access); name null or "" is the default value.
LONG RegSetValueEx(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD bytes);
// Reads a value; data may be null to ask for the size only.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* dataBytes);
LONG RegDeleteValue(HKEY key, const char* name);

namespace zvwin {
// The file the store lives in: ZV_REGISTRY_FILE when set; else registry.txt beside
// the "bin" folder the program runs from, when there is one; else registry.txt in the
// user's configuration folder.
std::string registryFilePath();
// A relative ZV_REGISTRY_FILE names a file seen from the folder the program started
// in, but the programs the shims start run in their own folder: the variable is made
// absolute once, when the store is loaded, for this process and all it starts. True
// when it was changed.
bool anchorRegistryFileVariable();
// Why the registry file is refused ("the registry file PATH is not used: REASON"), empty
// when it is read (or there is none yet). A refused file reads as empty and is never
// written over, so a key missing from it may only be a sign of this.
std::string registryFileRefusal();
// Key paths and value names match without regard to ASCII case, as the store does.
bool regNamesEqual(const std::string& a, const std::string& b);
}  // namespace zvwin
