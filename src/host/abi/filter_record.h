// The host's filter record and its big-document extension, with the host's 4-byte packing.
// Every field is pinned to its Windows offset below, for x86 and for x64.
#pragma once

#include <cstdint>

#include "host/abi/descriptor_parameters.h"
#include "host/abi/handle_procs.h"
#include "host/abi/host_layout.h"
#include "host/abi/host_types.h"
#include "host/abi/platform_data.h"

namespace lumendrift {

using TestAbortProc = Boolean(LUMENDRIFT_HOST_CALL*)();
using ProgressProc = void(LUMENDRIFT_HOST_CALL*)(int32_t done, int32_t total);
using HostProc = void(LUMENDRIFT_HOST_CALL*)(int16_t selector, intptr_t* data);
using AdvanceStateProc = OSErr(LUMENDRIFT_HOST_CALL*)();
// A service of the record that this module never calls.
using UnusedHostProc = void(LUMENDRIFT_HOST_CALL*)();

#pragma pack(push, 4)

// Repeats the record's imageSize, filterRect, inRect, outRect, maskRect, floatCoord and wholeSize
// with wider coordinates: a point takes 8 bytes here and 4 in the record, a rectangle 16 and 8.
struct BigDocumentStruct {
  // The plug-in sets this nonzero to tell the host that it works with the 32-bit fields below.
  int32_t PluginUsing32BitCoordinates;
  host::VPoint imageSize32;
  host::VRect filterRect32;
  host::VRect inRect32;
  host::VRect outRect32;
  host::VRect maskRect32;
  host::VPoint floatCoord32;
  host::VPoint wholeSize32;
};

// One block of memory that host and plug-in both read and write, so the order and width of the
// fields are the contract and a new field cannot go in between. The 4-byte packing shows on x64,
// where abortProc sits at 4 instead of 8; a pointer to such a field is not 8-byte aligned.
struct FilterRecord {
  int32_t serialNumber;
  TestAbortProc abortProc;
  ProgressProc progressProc;
  Handle parameters;
  host::Point imageSize;
  int16_t planes;
  host::Rect filterRect;
  RGBColor16 background;
  RGBColor16 foreground;
  // The two space amounts have 32 bits here; bufferSpace64 and maxSpace64 near the end are the
  // wide forms, in the opposite order.
  int32_t maxSpace;
  int32_t bufferSpace;
  // The plug-in asks for input by setting this rectangle and the two planes, both ends included: 0
  // and 2 ask for three planes. outRect and its planes work the same way for output.
  host::Rect inRect;
  int16_t inLoPlane;
  int16_t inHiPlane;
  host::Rect outRect;
  int16_t outLoPlane;
  int16_t outHiPlane;
  void* inData;
  // Distance in bytes from one row to the next; it can exceed the width of the requested pixels,
  // so rows are stepped by it.
  int32_t inRowBytes;
  void* outData;
  int32_t outRowBytes;
  Boolean isFloating;
  Boolean haveMask;
  Boolean autoMask;
  host::Rect maskRect;
  void* maskData;
  int32_t maskRowBytes;
  uint8_t backColor[4];
  uint8_t foreColor[4];
  uint32_t hostSig;
  HostProc hostProc;
  int16_t imageMode;
  // Divide by 65536 for the value: 72 is stored as 4718592.
  int32_t imageHRes;  // 16.16 fixed point
  int32_t imageVRes;
  host::Point floatCoord;
  host::Point wholeSize;
  // Ten 32-bit values, 40 bytes, which carry platformData from 148 to 188 on x86.
  int32_t monitor[10];
  PlatformData* platformData;
  // Untyped here, like the other void* tables: calling into one needs its layout declared first.
  void* bufferProcs;
  void* resourceProcs;
  UnusedHostProc processEvent;
  UnusedHostProc displayPixels;
  HandleProcs* handleProcs;
  Boolean supportsDummyChannels;
  Boolean supportsAlternateLayouts;
  int16_t wantLayout;
  int16_t filterCase;
  int16_t dummyPlaneValue;
  void* premiereHook;
  // Has the host act on the rectangles and planes set before the call; the data pointers and row
  // sizes are to be read anew after it, and a nonzero result is an error.
  AdvanceStateProc advanceState;
  Boolean supportsAbsolute;
  Boolean wantsAbsolute;
  UnusedHostProc getPropertyObsolete;
  Boolean cannotUndo;
  Boolean supportsPadding;
  int16_t inputPadding;
  int16_t outputPadding;
  int16_t maskPadding;
  char samplingSupport;
  char reservedByte;
  // In this form 65536 is 1.0 and 131072 is 2.0.
  int32_t inputRate;  // 16.16 fixed point
  int32_t maskRate;
  UnusedHostProc colorServices;
  // Nineteen 16-bit counts stand in a row from here: five each for input, output and absolute
  // planes, then four for dummy planes. They have the same width, so swapping two would leave the
  // record's size unchanged and show only in the offset checks.
  int16_t inLayerPlanes;
  int16_t inTransparencyMask;
  int16_t inLayerMasks;
  int16_t inInvertedLayerMasks;
  int16_t inNonLayerPlanes;
  int16_t outLayerPlanes;
  int16_t outTransparencyMask;
  int16_t outLayerMasks;
  int16_t outInvertedLayerMasks;
  int16_t outNonLayerPlanes;
  int16_t absLayerPlanes;
  int16_t absTransparencyMask;
  int16_t absLayerMasks;
  int16_t absInvertedLayerMasks;
  int16_t absNonLayerPlanes;
  int16_t inPreDummyPlanes;
  int16_t inPostDummyPlanes;
  int16_t outPreDummyPlanes;
  int16_t outPostDummyPlanes;
  // With these steps a sample lies at row x inRowBytes + column x inColumnBytes + plane x
  // inPlaneBytes from inData, counted from the corner of inRect and from inLoPlane. Row 2, column
  // 5, plane 1 with steps 300, 3 and 1 gives 600 + 15 + 1 = 616.
  int32_t inColumnBytes;
  int32_t inPlaneBytes;
  int32_t outColumnBytes;
  int32_t outPlaneBytes;
  void* imageServicesProcs;
  void* propertyProcs;
  // Four groups of the same shape follow, for input, absolute, output and mask tiles; height
  // stands before width in each.
  int16_t inTileHeight;
  int16_t inTileWidth;
  host::Point inTileOrigin;
  int16_t absTileHeight;
  int16_t absTileWidth;
  host::Point absTileOrigin;
  int16_t outTileHeight;
  int16_t outTileWidth;
  host::Point outTileOrigin;
  int16_t maskTileHeight;
  int16_t maskTileWidth;
  host::Point maskTileOrigin;
  PIDescriptorParameters* descriptorParameters;
  // Byte 0 holds the length and the text starts at byte 1, so at most 255 characters fit and no
  // zero ends them.
  unsigned char* errorString;  // a 256-byte Pascal string of the host
  void* channelPortProcs;
  void* documentInfo;
  void* sSPBasic;
  void* plugInRef;
  int32_t depth;
  Handle iCCprofileData;
  int32_t iCCprofileSize;
  int32_t canUseICCProfiles;
  int32_t hasImageScrap;
  // Null when the host offers no 32-bit coordinates, so it must be tested before use.
  BigDocumentStruct* bigDocumentData;
  void* input3DScene;
  void* output3DScene;
  Boolean createNewLayer;
  Handle iCCWorkingProfileData;
  int32_t iCCWorkingProfileSize;
  int64_t bufferSpace64;
  int64_t maxSpace64;
  Boolean allowOverrangeColors;
  // Ends at 486 on x86 and 606 on x64; 2 bytes of padding bring the record to 488 and 608.
  char reserved[45];
};

#pragma pack(pop)

// No pointer is in this structure, so the offsets agree on x86 and x64.
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, PluginUsing32BitCoordinates, 0, 0);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, imageSize32, 4, 4);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, filterRect32, 12, 12);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, inRect32, 28, 28);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, outRect32, 44, 44);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, maskRect32, 60, 60);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, floatCoord32, 76, 76);
LUMENDRIFT_HOST_OFFSET(BigDocumentStruct, wholeSize32, 84, 84);
LUMENDRIFT_HOST_SIZE(BigDocumentStruct, 92, 92);

// The first number is the x86 offset, the second the x64 one. They drift apart by 4 with each
// pointer passed: imageSize follows three pointers and so lies at 16 and 28.
LUMENDRIFT_HOST_OFFSET(FilterRecord, serialNumber, 0, 0);
LUMENDRIFT_HOST_OFFSET(FilterRecord, abortProc, 4, 4);
LUMENDRIFT_HOST_OFFSET(FilterRecord, progressProc, 8, 12);
LUMENDRIFT_HOST_OFFSET(FilterRecord, parameters, 12, 20);
LUMENDRIFT_HOST_OFFSET(FilterRecord, imageSize, 16, 28);
LUMENDRIFT_HOST_OFFSET(FilterRecord, planes, 20, 32);
LUMENDRIFT_HOST_OFFSET(FilterRecord, filterRect, 22, 34);
LUMENDRIFT_HOST_OFFSET(FilterRecord, background, 30, 42);
LUMENDRIFT_HOST_OFFSET(FilterRecord, foreground, 36, 48);
// foreground ends at 42 and 54, and 2 bytes of padding align maxSpace to 4.
LUMENDRIFT_HOST_OFFSET(FilterRecord, maxSpace, 44, 56);
LUMENDRIFT_HOST_OFFSET(FilterRecord, bufferSpace, 48, 60);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inRect, 52, 64);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inLoPlane, 60, 72);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inHiPlane, 62, 74);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outRect, 64, 76);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outLoPlane, 72, 84);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outHiPlane, 74, 86);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inData, 76, 88);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inRowBytes, 80, 96);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outData, 84, 100);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outRowBytes, 88, 108);
LUMENDRIFT_HOST_OFFSET(FilterRecord, isFloating, 92, 112);
LUMENDRIFT_HOST_OFFSET(FilterRecord, haveMask, 93, 113);
LUMENDRIFT_HOST_OFFSET(FilterRecord, autoMask, 94, 114);
// Three one-byte flags end at 95 and 115; a rectangle needs only 2-byte alignment, so one byte of
// padding is enough.
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskRect, 96, 116);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskData, 104, 124);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskRowBytes, 108, 132);
LUMENDRIFT_HOST_OFFSET(FilterRecord, backColor, 112, 136);
LUMENDRIFT_HOST_OFFSET(FilterRecord, foreColor, 116, 140);
LUMENDRIFT_HOST_OFFSET(FilterRecord, hostSig, 120, 144);
LUMENDRIFT_HOST_OFFSET(FilterRecord, hostProc, 124, 148);
LUMENDRIFT_HOST_OFFSET(FilterRecord, imageMode, 128, 156);
LUMENDRIFT_HOST_OFFSET(FilterRecord, imageHRes, 132, 160);
LUMENDRIFT_HOST_OFFSET(FilterRecord, imageVRes, 136, 164);
LUMENDRIFT_HOST_OFFSET(FilterRecord, floatCoord, 140, 168);
LUMENDRIFT_HOST_OFFSET(FilterRecord, wholeSize, 144, 172);
LUMENDRIFT_HOST_OFFSET(FilterRecord, monitor, 148, 176);
LUMENDRIFT_HOST_OFFSET(FilterRecord, platformData, 188, 216);
LUMENDRIFT_HOST_OFFSET(FilterRecord, bufferProcs, 192, 224);
LUMENDRIFT_HOST_OFFSET(FilterRecord, resourceProcs, 196, 232);
LUMENDRIFT_HOST_OFFSET(FilterRecord, processEvent, 200, 240);
LUMENDRIFT_HOST_OFFSET(FilterRecord, displayPixels, 204, 248);
LUMENDRIFT_HOST_OFFSET(FilterRecord, handleProcs, 208, 256);
LUMENDRIFT_HOST_OFFSET(FilterRecord, supportsDummyChannels, 212, 264);
LUMENDRIFT_HOST_OFFSET(FilterRecord, supportsAlternateLayouts, 213, 265);
LUMENDRIFT_HOST_OFFSET(FilterRecord, wantLayout, 214, 266);
LUMENDRIFT_HOST_OFFSET(FilterRecord, filterCase, 216, 268);
LUMENDRIFT_HOST_OFFSET(FilterRecord, dummyPlaneValue, 218, 270);
LUMENDRIFT_HOST_OFFSET(FilterRecord, premiereHook, 220, 272);
LUMENDRIFT_HOST_OFFSET(FilterRecord, advanceState, 224, 280);
LUMENDRIFT_HOST_OFFSET(FilterRecord, supportsAbsolute, 228, 288);
LUMENDRIFT_HOST_OFFSET(FilterRecord, wantsAbsolute, 229, 289);
// Two flags and 2 bytes of padding come before it; on x64 the pointer goes to 292, where 8-byte
// alignment would have put it at 296.
LUMENDRIFT_HOST_OFFSET(FilterRecord, getPropertyObsolete, 232, 292);
LUMENDRIFT_HOST_OFFSET(FilterRecord, cannotUndo, 236, 300);
LUMENDRIFT_HOST_OFFSET(FilterRecord, supportsPadding, 237, 301);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inputPadding, 238, 302);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outputPadding, 240, 304);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskPadding, 242, 306);
LUMENDRIFT_HOST_OFFSET(FilterRecord, samplingSupport, 244, 308);
LUMENDRIFT_HOST_OFFSET(FilterRecord, reservedByte, 245, 309);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inputRate, 248, 312);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskRate, 252, 316);
LUMENDRIFT_HOST_OFFSET(FilterRecord, colorServices, 256, 320);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inLayerPlanes, 260, 328);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inTransparencyMask, 262, 330);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inLayerMasks, 264, 332);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inInvertedLayerMasks, 266, 334);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inNonLayerPlanes, 268, 336);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outLayerPlanes, 270, 338);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outTransparencyMask, 272, 340);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outLayerMasks, 274, 342);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outInvertedLayerMasks, 276, 344);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outNonLayerPlanes, 278, 346);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absLayerPlanes, 280, 348);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absTransparencyMask, 282, 350);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absLayerMasks, 284, 352);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absInvertedLayerMasks, 286, 354);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absNonLayerPlanes, 288, 356);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inPreDummyPlanes, 290, 358);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inPostDummyPlanes, 292, 360);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outPreDummyPlanes, 294, 362);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outPostDummyPlanes, 296, 364);
// The nineteen 16-bit fields end at 298 on x86 and 366 on x64, so 2 bytes of padding come before
// this one.
LUMENDRIFT_HOST_OFFSET(FilterRecord, inColumnBytes, 300, 368);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inPlaneBytes, 304, 372);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outColumnBytes, 308, 376);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outPlaneBytes, 312, 380);
LUMENDRIFT_HOST_OFFSET(FilterRecord, imageServicesProcs, 316, 384);
LUMENDRIFT_HOST_OFFSET(FilterRecord, propertyProcs, 320, 392);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inTileHeight, 324, 400);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inTileWidth, 326, 402);
LUMENDRIFT_HOST_OFFSET(FilterRecord, inTileOrigin, 328, 404);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absTileHeight, 332, 408);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absTileWidth, 334, 410);
LUMENDRIFT_HOST_OFFSET(FilterRecord, absTileOrigin, 336, 412);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outTileHeight, 340, 416);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outTileWidth, 342, 418);
LUMENDRIFT_HOST_OFFSET(FilterRecord, outTileOrigin, 344, 420);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskTileHeight, 348, 424);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskTileWidth, 350, 426);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maskTileOrigin, 352, 428);
LUMENDRIFT_HOST_OFFSET(FilterRecord, descriptorParameters, 356, 432);
LUMENDRIFT_HOST_OFFSET(FilterRecord, errorString, 360, 440);
LUMENDRIFT_HOST_OFFSET(FilterRecord, channelPortProcs, 364, 448);
LUMENDRIFT_HOST_OFFSET(FilterRecord, documentInfo, 368, 456);
LUMENDRIFT_HOST_OFFSET(FilterRecord, sSPBasic, 372, 464);
LUMENDRIFT_HOST_OFFSET(FilterRecord, plugInRef, 376, 472);
LUMENDRIFT_HOST_OFFSET(FilterRecord, depth, 380, 480);
// 484 is no multiple of 8: only the 4-byte packing lets a pointer follow depth directly.
LUMENDRIFT_HOST_OFFSET(FilterRecord, iCCprofileData, 384, 484);
LUMENDRIFT_HOST_OFFSET(FilterRecord, iCCprofileSize, 388, 492);
LUMENDRIFT_HOST_OFFSET(FilterRecord, canUseICCProfiles, 392, 496);
LUMENDRIFT_HOST_OFFSET(FilterRecord, hasImageScrap, 396, 500);
LUMENDRIFT_HOST_OFFSET(FilterRecord, bigDocumentData, 400, 504);
LUMENDRIFT_HOST_OFFSET(FilterRecord, input3DScene, 404, 512);
LUMENDRIFT_HOST_OFFSET(FilterRecord, output3DScene, 408, 520);
LUMENDRIFT_HOST_OFFSET(FilterRecord, createNewLayer, 412, 528);
// createNewLayer takes one byte, and 3 bytes of padding follow it.
LUMENDRIFT_HOST_OFFSET(FilterRecord, iCCWorkingProfileData, 416, 532);
LUMENDRIFT_HOST_OFFSET(FilterRecord, iCCWorkingProfileSize, 420, 540);
LUMENDRIFT_HOST_OFFSET(FilterRecord, bufferSpace64, 424, 544);
LUMENDRIFT_HOST_OFFSET(FilterRecord, maxSpace64, 432, 552);
LUMENDRIFT_HOST_OFFSET(FilterRecord, allowOverrangeColors, 440, 560);
LUMENDRIFT_HOST_OFFSET(FilterRecord, reserved, 441, 561);
// The record holds 30 pointers, and 30 x 4 = 120 is the difference between the two sizes.
LUMENDRIFT_HOST_SIZE(FilterRecord, 488, 608);

}  // namespace lumendrift
