/*
 * Loads a step's input and mask, allocates a result buffer of the same size, and exposes all three
 * to the renderer as raw pointers. readStepPictures stops at the first failure and may leave
 * `into` partly filled, so its pictures count only after an empty return. Warnings gather in the
 * struct until warnAbout prints them.
 */
#include "step_pictures.h"

#include <new>
#include <utility>

#include "exit_status.h"
#include "image_io/image_file.h"
#include "image_io/mask_file.h"

namespace lumendrift {

// The view only borrows the buffers: this object must outlive it, and the pixel buffers must not
// be resized meanwhile.
PluginImage StepPictures::step() {
  PluginImage view;
  view.source = image.pixels.data();
  view.destination = result.pixels.data();
  view.mask = mask.empty() ? nullptr : mask.data();
  view.planes = image.channels;
  view.width = image.width;
  view.height = image.height;
  return view;
}

void warnAbout(const StepPictures& pictures) {
  for (const std::string& warning : pictures.warnings) warn(warning);
}

std::string tooLargeMessage(const std::string& path, const Image& image) {
  return fileError(path, "image too large to render (" + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels)")
      .message;
}

std::optional<std::string> readStepPictures(const std::string& input, const std::string& maskPath,
                                            int64_t maxMegapixels, int threads, StepPictures& into) {
  const ImageLimits limits{kMaxFileImageSide, maxMegapixels * 1000000, threads};
  ImageResult<Image> read = readImageFile(input, limits);
  if (!read.ok()) return read.error().message;
  into.image = std::move(read.value());
  Image& image = into.image;
  if (!maskPath.empty()) {
    // The mask is read against the image's own width and height, hence after the image.
    ImageResult<PixelBuffer> readMask = readMaskFile(maskPath, image.width, image.height, limits);
    if (!readMask.ok()) return readMask.error().message;
    into.mask = std::move(readMask.value());
  }
  // Clearing the profile before the result copies it keeps it out of both pictures.
  if (!image.iccProfile.empty() && !iccProfileFitsRgb(image.iccProfile)) {
    into.warnings.push_back("'" + input + "': its colour profile does not describe RGB pixels and is not kept");
    image.iccProfile.clear();
  }
  try {
    into.result = Image{image.width, image.height, image.channels, PixelBuffer(image.pixels.size()), image.iccProfile};
  } catch (const std::bad_alloc&) {
    return tooLargeMessage(input, image);
  }
  return std::nullopt;
}

}  // namespace lumendrift
