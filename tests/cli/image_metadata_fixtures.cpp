/*
 * Builds test data in memory: an EXIF block laid out byte by byte, a CMYK profile made with Little
 * CMS, and WebP files changed or animated with libwebp. The library-based builders gather the
 * outcome of their calls in a flag or an empty result, release the library objects, and only then
 * throw through fail(), so a broken fixture stops the test with a reason. The builders share no
 * state and can be called in any order.
 */
#include "image_metadata_fixtures.h"

#include <lcms2.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace lumendrift::testing {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("fixture: " + what); }

// Sampler for the profile's table: lightness depends on the fourth ink, black, and the other three
// are ignored. Black at 13107 of 65535 (20 %) gives L* 80, full black gives 0. Returning 0 would
// stop the sampling.
int lightnessFromBlack(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  const cmsCIELab lab{100.0 * (1.0 - in[3] / 65535.0), 0, 0};
  cmsFloat2LabEncoded(out, &lab);
  return 1;
}

}  // namespace

// The result is 38 bytes: an 8-byte header, a 2-byte count, two 12-byte entries and a 4-byte end
// mark. The orientation is stored unchecked, so values outside 1 to 8 can be made too.
std::vector<uint8_t> makeExifOrientation(uint16_t orientation, bool bigEndian) {
  std::vector<uint8_t> bytes;
  auto put16 = [&](uint32_t v) {
    if (bigEndian)
      bytes.insert(bytes.end(), {uint8_t(v >> 8), uint8_t(v)});
    else
      bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
  };
  auto put32 = [&](uint32_t v) {
    bigEndian ? (put16(v >> 16), put16(v & 0xffff)) : (put16(v & 0xffff), put16(v >> 16));
  };
  bytes.insert(bytes.end(),
               bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
  put16(42);
  put32(8);  // the first directory follows the header
  put16(2);
  put16(0x010f), put16(2), put32(4);  // Make, ASCII, 4 bytes held in the entry
  // Text is the same in both byte orders, so it bypasses put16.
  bytes.insert(bytes.end(), {'C', 'a', 'm', 0});
  put16(0x0112), put16(3), put32(1);  // Orientation, SHORT, 1 value
  // A SHORT fills the first half of the 4-byte value field in either byte order. put32 would move
  // it to the second half in big-endian files.
  put16(orientation), put16(0);
  put32(0);  // no further directory
  return bytes;
}

std::vector<uint8_t> makeBlackOnlyCmykProfile() {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  // The table between identity curves, a layout the profile's table tag can hold.
  cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
  // Two grid points per ink, 16 nodes in all, are enough because lightness is linear in black.
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
  const bool built = toLab && table && cmsStageSampleCLut16bit(table, lightnessFromBlack, nullptr, 0) &&
                     cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr)) &&
                     cmsPipelineInsertStage(toLab, cmsAT_END, table) &&
                     cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr)) &&
                     cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
  if (toLab) cmsPipelineFree(toLab);  // frees the stages it holds; the profile keeps its own copy
  cmsUInt32Number size = 0;
  std::vector<uint8_t> bytes;
  // The first call, without a buffer, just reports the size; the second fills the buffer.
  if (built && cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
  }
  cmsCloseProfile(profile);
  if (bytes.empty()) fail("Little CMS could not build the CMYK profile");
  return bytes;
}

std::vector<uint8_t> withWebpChunk(const std::vector<uint8_t>& webp, const char fourcc[4],
                                   const std::vector<uint8_t>& payload) {
  const WebPData file{webp.data(), webp.size()}, chunk{payload.data(), payload.size()};
  // The 0 here and in WebPMuxSetChunk means the data is not copied, so webp and payload must
  // outlive the mux.
  WebPMux* mux = WebPMuxCreate(&file, 0);
  WebPData assembled;
  // Empties the result first, so that copying and clearing it also work when a step failed.
  WebPDataInit(&assembled);
  const bool ok =
      mux && WebPMuxSetChunk(mux, fourcc, &chunk, 0) == WEBP_MUX_OK && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
  WebPMuxDelete(mux);
  std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  if (!ok) fail("libwebp could not add the chunk");
  return bytes;
}

std::vector<uint8_t> makeAnimatedWebp() {
  constexpr int kSide = 4;
  WebPAnimEncoderOptions options;
  WebPConfig config;
  WebPPicture frame;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config) || !WebPPictureInit(&frame))
    fail("libwebp does not match its headers");
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(kSide, kSide, &options);
  frame.width = frame.height = kSide;
  // Must be set before WebPPictureAlloc, which allocates ARGB or YUV planes according to it.
  frame.use_argb = 1;
  bool ok = encoder && WebPPictureAlloc(&frame);
  for (int index = 0; index < 2 && ok; ++index) {
    // Opaque red, then opaque green: the encoder may merge equal frames, which would leave no
    // animation.
    for (int i = 0; i < kSide * kSide; ++i) frame.argb[i] = index ? 0xff00ff00u : 0xffff0000u;
    ok = WebPAnimEncoderAdd(encoder, &frame, index * 100, &config);
  }
  WebPData assembled;
  WebPDataInit(&assembled);
  // The call without a frame marks the end at 200 ms, giving the second frame its 100 ms.
  ok = ok && WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr) && WebPAnimEncoderAssemble(encoder, &assembled);
  std::vector<uint8_t> bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPPictureFree(&frame);
  WebPAnimEncoderDelete(encoder);
  if (!ok) fail("libwebp could not build the animation");
  return bytes;
}

}  // namespace lumendrift::testing
