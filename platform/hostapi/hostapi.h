// Our own declarations of the host plug-in interface as the shims use it: the
// filter record with its rectangles, planes and buffers, the handle procedures,
// the scripting descriptor procedures, selectors and result codes. Written from
// what the shims need; the host program in tools/ fills these records.
#pragma once

#include <cstdint>

// Lays out the records and function-pointer tables through which a host and a plug-in exchange
// data. FilterRecord is the root: it carries the image geometry and pixel buffers itself and
// points to the handle procedures and to the descriptor parameters, which in turn point to the
// read and write procedure tables. A plug-in calls back into the host through those pointers,
// passing handles and opaque tokens. Both sides must agree on field order and widths, because the
// records are plain memory shared between them.
typedef std::int16_t int16;
typedef std::int32_t int32;
typedef std::uint16_t uint16;
typedef std::uint32_t uint32;
typedef std::uint8_t Boolean;
typedef int16 OSErr;
typedef char* Ptr;
// The upper 16 bits are the whole part, so 0x00010000 is 1.0 and 0x00018000 is 1.5.
typedef int32 Fixed;  // 16.16 fixed point

// A host memory handle; the host owns what lies behind it.
struct HostHandleObject;
// The type is incomplete here, so code that sees just this header can pass a handle on but must
// use the handle procedures to reach its bytes.
typedef HostHandleObject* Handle;

typedef uint32 DescriptorKeyID;
typedef uint32 DescriptorTypeID;
// An alias of Handle, not a type of its own: the compiler accepts either one in place of the
// other.
typedef Handle PIDescriptorHandle;
// As a parameter this array decays to a pointer, so its length does not travel with it.
typedef DescriptorKeyID DescriptorKeyIDArray[];

// Left undefined, like its write counterpart, so that read and write tokens are distinct pointer
// types and cannot be mixed up without a cast.
struct PIOpaqueReadDescriptor;
typedef PIOpaqueReadDescriptor* PIReadDescriptor;
struct PIOpaqueWriteDescriptor;
typedef PIOpaqueWriteDescriptor* PIWriteDescriptor;

// Four-character codes: the first character is the most significant byte.
constexpr uint32 zvFourCC(const char (&s)[5]) {
  // Going through uint8_t first keeps a character above 127 from sign-extending into the higher
  // bytes. "doub" gives 0x646F7562. The parameter type takes exactly four characters plus the
  // terminator.
  return (uint32(std::uint8_t(s[0])) << 24) | (uint32(std::uint8_t(s[1])) << 16) |
         (uint32(std::uint8_t(s[2])) << 8) | uint32(std::uint8_t(s[3]));
}

inline constexpr DescriptorTypeID typeFloat = zvFourCC("doub");
inline constexpr DescriptorTypeID typeInteger = zvFourCC("long");

// Selectors of PluginMain.
enum : int16 {
  filterSelectorAbout = 0,
  filterSelectorParameters = 1,
  filterSelectorPrepare = 2,
  filterSelectorStart = 3,
  filterSelectorContinue = 4,
  filterSelectorFinish = 5,
};

// Result codes.
inline constexpr OSErr noErr = 0;
inline constexpr OSErr readErr = -19;
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr userCanceledErr = -128;
inline constexpr OSErr errAEWrongDataType = -1703;
inline constexpr OSErr errAEParamMissed = -1715;
inline constexpr OSErr filterBadParameters = -30100;
inline constexpr OSErr filterBadMode = -30101;

// Image modes.
inline constexpr int16 plugInModeBitmap = 0;
inline constexpr int16 plugInModeRGBColor = 3;
inline constexpr int16 plugInModeRGB48 = 11;

// playInfo / recordInfo values.
inline constexpr int32 plugInDialogDontDisplay = 0;
inline constexpr int32 plugInDialogDisplay = 1;
inline constexpr int32 plugInDialogSilent = 2;
// These three reuse the numbers of the playInfo group (1 is both Display and Required), and both
// fields are int32, so the compiler does not notice a value from the wrong group.
inline constexpr int32 plugInDialogOptional = 0;
inline constexpr int32 plugInDialogRequired = 1;
inline constexpr int32 plugInDialogNone = 2;

struct Rect {
  int16 top, left, bottom, right;
};
struct VRect {
  int32 top, left, bottom, right;
};

typedef Handle (*NewPIHandleProc)(int32 size);
typedef void (*DisposePIHandleProc)(Handle h);
typedef int32 (*GetPIHandleSizeProc)(Handle h);
typedef Ptr (*LockPIHandleProc)(Handle h, Boolean moveHigh);
typedef void (*UnlockPIHandleProc)(Handle h);

// memoryHandleProcs fills this by position, so the field order matters. disposeProc and unlockProc
// have the same signature, and swapping those two would still compile.
struct HandleProcs {
  int16 handleProcsVersion;
  int16 numHandleProcs;
  NewPIHandleProc newProc;
  DisposePIHandleProc disposeProc;
  GetPIHandleSizeProc getSizeProc;
  LockPIHandleProc lockProc;
  UnlockPIHandleProc unlockProc;
};

typedef PIReadDescriptor (*OpenReadDescriptorProc)(PIDescriptorHandle descriptor, DescriptorKeyIDArray keys);
typedef OSErr (*CloseReadDescriptorProc)(PIReadDescriptor token);
typedef Boolean (*GetKeyProc)(PIReadDescriptor token, DescriptorKeyID* key, DescriptorTypeID* type,
                              int32* flags);
typedef OSErr (*GetIntegerProc)(PIReadDescriptor token, int32* value);
typedef OSErr (*GetFloatProc)(PIReadDescriptor token, double* value);

struct ReadDescriptorProcs {
  int16 readDescriptorProcsVersion;
  int16 numReadDescriptorProcs;
  OpenReadDescriptorProc openReadDescriptorProc;
  CloseReadDescriptorProc closeReadDescriptorProc;
  GetKeyProc getKeyProc;
  GetIntegerProc getIntegerProc;
  GetFloatProc getFloatProc;
};

typedef PIWriteDescriptor (*OpenWriteDescriptorProc)(void);
// The finished descriptor comes out here, through newDescriptor; opening yields just the token
// that the put calls write to.
typedef OSErr (*CloseWriteDescriptorProc)(PIWriteDescriptor token, PIDescriptorHandle* newDescriptor);
typedef OSErr (*PutIntegerProc)(PIWriteDescriptor token, DescriptorKeyID key, int32 value);
typedef OSErr (*PutFloatProc)(PIWriteDescriptor token, DescriptorKeyID key, const double* value);

struct WriteDescriptorProcs {
  int16 writeDescriptorProcsVersion;
  int16 numWriteDescriptorProcs;
  OpenWriteDescriptorProc openWriteDescriptorProc;
  CloseWriteDescriptorProc closeWriteDescriptorProc;
  PutIntegerProc putIntegerProc;
  PutFloatProc putFloatProc;
};

struct PIDescriptorParameters {
  int16 descriptorParametersVersion;
  int32 playInfo;    // plugInDialogDisplay: show the dialog while playing back
  int32 recordInfo;  // what the plug-in asks for when recorded
  PIDescriptorHandle descriptor;
  WriteDescriptorProcs* writeDescriptorProcs;
  ReadDescriptorProcs* readDescriptorProcs;
};

struct BigDocumentStruct {
  int32 PluginUsing32BitCoordinates;
  VRect filterRect32;
  VRect inRect32;
  VRect outRect32;
  VRect maskRect32;
};

typedef OSErr (*AdvanceStateProc)(void);

struct FilterRecord {
  int32 serialNumber;
  int16 imageMode;
  Rect filterRect;
  Rect inRect;
  Rect outRect;
  Rect maskRect;
  int16 inLoPlane, inHiPlane;
  int16 outLoPlane, outHiPlane;
  void* inData;
  int32 inRowBytes;
  void* outData;
  int32 outRowBytes;
  int32 maxSpace;
  int32 bufferSpace;
  AdvanceStateProc advanceState;
  Handle parameters;
  HandleProcs* handleProcs;
  PIDescriptorParameters* descriptorParameters;
  void* platformData;  // the host window
  void* sSPBasic;
  Boolean supportsPadding;
  int16 inputPadding;
  int16 outputPadding;
  Boolean samplingSupport;
  Fixed inputRate;
  Boolean canUseICCProfiles;
  Handle iCCprofileData;
  int32 iCCprofileSize;
  BigDocumentStruct* bigDocumentData;
  int16 inLayerPlanes;
  int16 inTransparencyMask;
  int16 inLayerMasks;
  int16 outLayerPlanes;
  int16 outTransparencyMask;
};

struct AboutRecord {
  void* platformData;
  void* sSPBasic;
};

