// Request selectors, filter cases, result codes and scripting flags of the host's filter
// interface, with the host's values.
#pragma once

#include <cstdint>

#include "host/abi/host_types.h"

namespace lumendrift {

// Selectors, in the order the host sends them for one run (about at any time).
inline constexpr int16_t filterSelectorAbout = 0;
inline constexpr int16_t filterSelectorParameters = 1;
inline constexpr int16_t filterSelectorPrepare = 2;
inline constexpr int16_t filterSelectorStart = 3;
inline constexpr int16_t filterSelectorContinue = 4;
inline constexpr int16_t filterSelectorFinish = 5;

// What the host is filtering; 0 when it does not say.
inline constexpr int16_t filterCaseUnsupported = 0;
inline constexpr int16_t filterCaseFlatImageNoSelection = 1;
inline constexpr int16_t filterCaseFlatImageWithSelection = 2;
inline constexpr int16_t filterCaseFloatingSelection = 3;
inline constexpr int16_t filterCaseEditableTransparencyNoSelection = 4;
inline constexpr int16_t filterCaseEditableTransparencyWithSelection = 5;
inline constexpr int16_t filterCaseProtectedTransparencyNoSelection = 6;
inline constexpr int16_t filterCaseProtectedTransparencyWithSelection = 7;

// Results returned to the host.
inline constexpr OSErr noErr = 0;
inline constexpr OSErr kTooFewPlanes = -1;  // a grey-scale or other image of fewer than 3 planes
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr userCanceledErr = -128;
// The record does not describe what the request needs: a continue without its start, missing
// buffers, an empty or unaddressable image, or a delivered layout other than the one asked for.
inline constexpr OSErr filterBadParameters = -30100;
// An image mode the filter does not work in (the property list declares RGB only).
inline constexpr OSErr filterBadMode = -30101;

// FilterRecord::imageMode. 0 is the bitmap mode, whose single plane the start request refuses
// before the mode is looked at.
inline constexpr int16_t plugInModeBitmap = 0;
inline constexpr int16_t plugInModeGrayScale = 1;
inline constexpr int16_t plugInModeIndexedColor = 2;
inline constexpr int16_t plugInModeRGBColor = 3;
inline constexpr int16_t plugInModeCMYKColor = 4;
inline constexpr int16_t plugInModeMultichannel = 7;
inline constexpr int16_t plugInModeLabColor = 9;
inline constexpr int16_t plugInModeRGB48 = 11;

// PIDescriptorParameters::playInfo: how the host wants the dialog when it replays a step.
inline constexpr int16_t plugInDialogDontDisplay = 0;
inline constexpr int16_t plugInDialogDisplay = 1;
inline constexpr int16_t plugInDialogSilent = 2;

// PIDescriptorParameters::recordInfo: how the host should record the step.
inline constexpr int16_t plugInDialogOptional = 0;
inline constexpr int16_t plugInDialogRequired = 1;
inline constexpr int16_t plugInDialogNone = 2;

// Descriptor type of 32-bit integers.
inline constexpr FourCC typeInteger = fourCC("long");

}  // namespace lumendrift
