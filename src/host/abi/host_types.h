// The basic types of the host's filter interface, declared by us with the host's Windows
// layout: 16-bit points and rectangles (vertical coordinate first), one-byte booleans, 16-bit
// error codes, handles as true double pointers and four-character codes as 32-bit numbers.
#pragma once

#include <cstdint>

// The host calls and is called with the platform's default C calling convention, which on
// 32-bit Windows must be spelled out for function pointers that cross the module boundary.
#if defined(_WIN32) && !defined(_WIN64)
#define LUMENDRIFT_HOST_CALL __cdecl
#else
#define LUMENDRIFT_HOST_CALL
#endif

namespace lumendrift {

using Boolean = uint8_t;
using OSErr = int16_t;
using Handle = char**;    // points at the host's pointer to the data
using FourCC = uint32_t;  // 'abcd' as the big-endian number 0x61626364

// The host's geometry, in a namespace of its own: the platform seam has a Point and a Rect of
// its own (32-bit, x first) that code drawing on the host's image uses alongside these.
namespace host {

struct Point {
  int16_t v;
  int16_t h;
};

struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct VPoint {
  int32_t v;
  int32_t h;
};

struct VRect {
  int32_t top;
  int32_t left;
  int32_t bottom;
  int32_t right;
};

}  // namespace host

struct RGBColor16 {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

static_assert(sizeof(host::Point) == 4 && sizeof(host::Rect) == 8);
static_assert(sizeof(host::VPoint) == 8 && sizeof(host::VRect) == 16);
static_assert(sizeof(RGBColor16) == 6 && sizeof(Boolean) == 1 && sizeof(OSErr) == 2);

// The code of four characters as the host numbers it: the first character is the most
// significant byte.
constexpr FourCC fourCC(const char (&code)[5]) {
  return (FourCC{static_cast<uint8_t>(code[0])} << 24) | (FourCC{static_cast<uint8_t>(code[1])} << 16) |
         (FourCC{static_cast<uint8_t>(code[2])} << 8) | FourCC{static_cast<uint8_t>(code[3])};
}
static_assert(fourCC("8BIM") == 0x3842494D);

}  // namespace lumendrift
