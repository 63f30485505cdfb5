#include "image_io/cmyk_conversion.h"

#include <lcms2.h>

#include <algorithm>

namespace lumendrift {
namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// A profile that turns CMYK into colour: not a device link, abstract or named-colour profile,
// whose directions the transform would read the other way.
ProfileHandle openCmykProfile(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  ProfileHandle profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigCmykData) return nullptr;
  const cmsProfileClassSignature kind = cmsGetDeviceClass(profile.get());
  if (kind == cmsSigLinkClass || kind == cmsSigAbstractClass || kind == cmsSigNamedColorClass) return nullptr;
  return profile;
}

// The sRGB profile as the bytes a file embeds.
std::vector<uint8_t> buildSrgbProfile() {
  ProfileHandle profile(cmsCreate_sRGBProfile());
  cmsUInt32Number size = 0;
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

// Pixels converted at a time when the output leaves room for alpha between them.
constexpr size_t kChunkPixels = 1024;

}  // namespace

struct CmykToRgb::Transform {
  cmsHTRANSFORM handle = nullptr;
  ~Transform() {
    if (handle) cmsDeleteTransform(handle);
  }
};

const std::vector<uint8_t>& srgbProfileBytes() {
  static const std::vector<uint8_t> bytes = buildSrgbProfile();
  return bytes;
}

CmykToRgb::CmykToRgb(const std::vector<uint8_t>& profile, bool inverted) : inverted_(inverted) {
  ProfileHandle source = openCmykProfile(profile);
  if (!source) return;
  ProfileHandle target(cmsCreate_sRGBProfile());
  if (!target) return;
  // Relative colorimetric with black point compensation: the usual choice for showing print
  // work on screen, which keeps paper white white and the darkest ink black.
  cmsHTRANSFORM handle = cmsCreateTransform(source.get(), inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, target.get(),
                                            TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_BLACKPOINTCOMPENSATION);
  if (!handle) return;
  transform_ = std::make_unique<Transform>();
  transform_->handle = handle;
}

CmykToRgb::~CmykToRgb() = default;

bool CmykToRgb::usesEmbeddedProfile() const { return transform_ != nullptr; }

void CmykToRgb::convert(const uint8_t* cmyk, uint8_t* rgb, size_t count, size_t rgbStride) const {
  if (!transform_) {
    // Without a profile each colour is what its ink and the black leave of white.
    for (size_t i = 0; i < count; ++i, cmyk += 4, rgb += rgbStride) {
      const unsigned black = inverted_ ? cmyk[3] : 255u - cmyk[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned left = inverted_ ? cmyk[c] : 255u - cmyk[c];
        rgb[c] = uint8_t((left * black + 127) / 255);
      }
    }
    return;
  }
  if (rgbStride == 3) {
    cmsDoTransform(transform_->handle, cmyk, rgb, cmsUInt32Number(count));
    return;
  }
  uint8_t chunk[kChunkPixels * 3];
  for (size_t done = 0; done < count;) {
    const size_t pixels = std::min(kChunkPixels, count - done);
    cmsDoTransform(transform_->handle, cmyk + 4 * done, chunk, cmsUInt32Number(pixels));
    for (size_t i = 0; i < pixels; ++i) std::copy_n(&chunk[3 * i], 3, rgb + (done + i) * rgbStride);
    done += pixels;
  }
}

}  // namespace lumendrift
