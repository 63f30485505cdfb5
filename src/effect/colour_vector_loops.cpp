#include "effect/colour_vector_loops.h"

#include <algorithm>

#include "effect/byte_colour.h"
#include "effect/colour.h"
#include "effect/simd_targets.h"

namespace lumendrift {
namespace {

void boostedDetailScalar(ColourLanes& lanes, const int32_t detail[kColourLanes], int32_t share) {
  for (int32_t j = 0; j < kColourLanes; ++j) {
    int32_t &r = lanes.red[j], &g = lanes.green[j], &b = lanes.blue[j];
    const int32_t m = detail[j];
    boostSaturation<toHsvBytes>(r, g, b, m, 75, share);
    r = std::clamp(r + m, 0, 255);
    g = std::clamp(g + m, 0, 255);
    b = std::clamp(b + m, 0, 255);
    boostSaturation<toHsvBytes>(r, g, b, m, 5, share);
  }
}

void resaturateScalar(ColourLanes& lanes, int32_t saturation) {
  for (int32_t j = 0; j < kColourLanes; ++j) {
    int32_t &r = lanes.red[j], &g = lanes.green[j], &b = lanes.blue[j];
    auto [h, s, v] = toHsvBytes(r, g, b);
    fromHsv(h, s * saturation / 50, v, r, g, b);
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
  }
}

#if LUMENDRIFT_X86

// The lanes as the compiler's vectors: four of them fill an SSE2 register, eight an AVX2 one.
// The arithmetic below is written once for both widths and inlined into each variant, where
// the variant's instruction set applies to it.
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef float Float4 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef int32_t Int8 __attribute__((vector_size(32)));
typedef float Float8 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));

template <typename Int>
struct Companions;
template <>
struct Companions<Int4> {
  using Float = Float4;
  using Double = Double4;
};
template <>
struct Companions<Int8> {
  using Float = Float8;
  using Double = Double8;
};

#define LUMENDRIFT_LANES [[gnu::always_inline]] inline
// The lane functions take and return eight-lane vectors, which would pass differently with and
// without AVX; they are always inlined into the variant that uses them, so no call passes one.
// (The compiler reports it at the end of the file, so it stays off from here on.)
#if defined(__GNUC__)  // GCC and clang
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <typename Int>
LUMENDRIFT_LANES Int select(Int mask, Int yes, Int no) {
  return (mask & yes) | (~mask & no);
}
template <typename Int>
LUMENDRIFT_LANES Int smaller(Int a, Int b) {
  return select<Int>(a < b, a, b);
}
template <typename Int>
LUMENDRIFT_LANES Int larger(Int a, Int b) {
  return select<Int>(a > b, a, b);
}
template <typename Int>
LUMENDRIFT_LANES Int clampByte(Int a) {
  return smaller<Int>(larger<Int>(a, Int{} + 0), Int{} + 255);
}

// a / d truncated, for |a| < 2^24 and d >= 1: the single-precision quotient is then within
// half a unit in 2^24 of a / d, closer than a / d comes to the next integer when it is not one.
template <typename Int>
LUMENDRIFT_LANES Int divide(Int a, Int d) {
  using Float = typename Companions<Int>::Float;
  return __builtin_convertvector(__builtin_convertvector(a, Float) / __builtin_convertvector(d, Float), Int);
}

// The same in double precision, exact for any 32-bit a.
template <typename Int>
LUMENDRIFT_LANES Int divideWide(Int a, Int d) {
  using Double = typename Companions<Int>::Double;
  return __builtin_convertvector(__builtin_convertvector(a, Double) / __builtin_convertvector(d, Double), Int);
}

template <typename Int>
struct Hsvs {
  Int hue, saturation, value;
};

// toHsvBytes lane by lane. Every numerator is at most 255 x 255.
template <typename Int>
LUMENDRIFT_LANES Hsvs<Int> toHsvLanes(Int r, Int g, Int b) {
  const Int mx = larger<Int>(r, larger<Int>(g, b)), mn = smaller<Int>(r, smaller<Int>(g, b));
  const Int spread = mx - mn;
  const Int one = Int{} + 1;
  // Black and grey give saturation and hue 0: a zero spread over any value, no hue.
  const Int s = divide<Int>(spread * 255, larger<Int>(mx, one));
  const Int divisor = larger<Int>(spread, one);
  const Int rc = divide<Int>((mx - r) * 255, divisor);
  const Int gc = divide<Int>((mx - g) * 255, divisor);
  const Int bc = divide<Int>((mx - b) * 255, divisor);
  Int hue = select<Int>(g == mx, rc - bc + 512, gc - rc + 1024);
  hue = select<Int>(r == mx, bc - gc, hue);
  hue = select<Int>(spread == 0, Int{}, hue);
  return {hue, s, mx};
}

// The value of each lane's sector, or `unchanged` outside 0 .. 5.
template <typename Int>
LUMENDRIFT_LANES Int bySector(Int sector, Int v0, Int v1, Int v2, Int v3, Int v4, Int v5, Int unchanged) {
  Int out = select<Int>(sector == 0, v0, unchanged);
  out = select<Int>(sector == 1, v1, out);
  out = select<Int>(sector == 2, v2, out);
  out = select<Int>(sector == 3, v3, out);
  out = select<Int>(sector == 4, v4, out);
  return select<Int>(sector == 5, v5, out);
}

// fromHsv lane by lane, for hues from -1536 to 3071 (every hue toHsv gives).
template <typename Int>
LUMENDRIFT_LANES void fromHsvLanes(Int hue, Int saturation, Int value, Int& r, Int& g, Int& b) {
  hue = select<Int>(hue < 0, hue + 1536, hue);
  hue = select<Int>(hue >= 1536, hue - 1536, hue);
  const Int s = clampByte<Int>(saturation), v = clampByte<Int>(value);
  const Int sector = hue >> 8, f = hue & 255;
  const Int c255 = Int{} + 255;
  const Int p = divide<Int>((255 - s) * v, c255);
  const Int q = divide<Int>((255 - divide<Int>(s * f, c255)) * v, c255);
  const Int t = divide<Int>((255 - divide<Int>(s * (255 - f), c255)) * v, c255);
  r = bySector<Int>(sector, v, q, p, p, t, v, r);
  g = bySector<Int>(sector, t, v, v, q, p, p, g);
  b = bySector<Int>(sector, p, p, t, v, v, q, b);
}

// boostSaturation<toHsvBytes> lane by lane with strength k. Both of its cases raise the
// saturation below |m| by the same formula with a = |m|; its products stay below 2^24 (m is at
// most 765 x 127 / 30 in size) but the share can reach 375, so the last quotient is taken in
// double precision.
template <typename Int>
LUMENDRIFT_LANES void boostLanes(Int& r, Int& g, Int& b, Int m, int32_t k, int32_t share) {
  Hsvs<Int> hsv = toHsvLanes<Int>(r, g, b);
  Int& s = hsv.saturation;
  Int& v = hsv.value;
  const Int a = select<Int>(m < 0, -m, m);
  const Int raised = divide<Int>((k + a - s) * s, Int{} + k);
  s = select<Int>(s < a, divideWide<Int>(share * raised + (100 - share) * s, Int{} + 100), s);
  v = select<Int>((m < 0) & (v < a), smaller<Int>(v + 2 * share, Int{} + (2 * share + 50)), v);
  fromHsvLanes<Int>(hsv.hue, smaller<Int>(s, Int{} + 255), smaller<Int>(v, Int{} + 255), r, g, b);
}

template <typename Int>
LUMENDRIFT_LANES Int loadLanes(const int32_t* p) {
  Int v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

template <typename Int>
LUMENDRIFT_LANES void storeLanes(int32_t* p, Int v) {
  __builtin_memcpy(p, &v, sizeof v);
}

template <typename Int>
LUMENDRIFT_LANES void boostedDetailLanes(ColourLanes& lanes, const int32_t detail[kColourLanes], int32_t share) {
  constexpr int32_t width = sizeof(Int) / sizeof(int32_t);
  for (int32_t j = 0; j < kColourLanes; j += width) {
    Int r = loadLanes<Int>(lanes.red + j), g = loadLanes<Int>(lanes.green + j), b = loadLanes<Int>(lanes.blue + j);
    const Int m = loadLanes<Int>(detail + j);
    boostLanes<Int>(r, g, b, m, 75, share);
    r = clampByte<Int>(r + m);
    g = clampByte<Int>(g + m);
    b = clampByte<Int>(b + m);
    boostLanes<Int>(r, g, b, m, 5, share);
    storeLanes<Int>(lanes.red + j, r);
    storeLanes<Int>(lanes.green + j, g);
    storeLanes<Int>(lanes.blue + j, b);
  }
}

template <typename Int>
LUMENDRIFT_LANES void resaturateLanes(ColourLanes& lanes, int32_t saturation) {
  constexpr int32_t width = sizeof(Int) / sizeof(int32_t);
  for (int32_t j = 0; j < kColourLanes; j += width) {
    Int r = loadLanes<Int>(lanes.red + j), g = loadLanes<Int>(lanes.green + j), b = loadLanes<Int>(lanes.blue + j);
    const Hsvs<Int> hsv = toHsvLanes<Int>(r, g, b);
    fromHsvLanes<Int>(hsv.hue, divideWide<Int>(hsv.saturation * saturation, Int{} + 50), hsv.value, r, g, b);
    storeLanes<Int>(lanes.red + j, clampByte<Int>(r));
    storeLanes<Int>(lanes.green + j, clampByte<Int>(g));
    storeLanes<Int>(lanes.blue + j, clampByte<Int>(b));
  }
}

LUMENDRIFT_SSE2 void boostedDetailSse2(ColourLanes& lanes, const int32_t detail[kColourLanes], int32_t share) {
  boostedDetailLanes<Int4>(lanes, detail, share);
}

LUMENDRIFT_SSE2 void resaturateSse2(ColourLanes& lanes, int32_t saturation) {
  resaturateLanes<Int4>(lanes, saturation);
}

[[gnu::target("avx2")]] void boostedDetailAvx2(ColourLanes& lanes, const int32_t detail[kColourLanes], int32_t share) {
  boostedDetailLanes<Int8>(lanes, detail, share);
}

[[gnu::target("avx2")]] void resaturateAvx2(ColourLanes& lanes, int32_t saturation) {
  resaturateLanes<Int8>(lanes, saturation);
}

#undef LUMENDRIFT_LANES

#endif

}  // namespace

const ColourVectorLoops& colourVectorLoops(SimdLevel level) {
  static constexpr ColourVectorLoops kVariants[] = {
    {boostedDetailScalar, resaturateScalar},
#if LUMENDRIFT_X86
    {boostedDetailSse2, resaturateSse2},
    {boostedDetailAvx2, resaturateAvx2},
#endif
  };
  return variantFor(level, kVariants);
}

}  // namespace lumendrift
