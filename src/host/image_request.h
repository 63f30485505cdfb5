// The host's image as the module asks for it and as the host hands it over: the start request
// asks for the whole image in 3 or 4 planes (in 32-bit coordinates when the host offers them),
// and the continue request checks what arrived against that before a byte is read. A layout
// the render can use is used (fewer planes than asked, an output stride of its own); anything
// else is refused with nothing written.
#pragma once

#include <cstdint>

#include "effect/render_driver.h"
#include "host/abi/filter_record.h"
#include "host/abi/host_constants.h"

namespace lumendrift {

// What a start request asked for; the continue request holds the host to it.
struct ImageRequest {
  bool made = false;  // a start request succeeded since the last finish
  int32_t width = 0;  // the whole image, in pixels
  int32_t height = 0;
  int32_t planes = 3;        // 3, or 4 with editable transparency
  bool bigDocument = false;  // the host offered 32-bit coordinates and the module uses them
};

// The image's size as the host describes it: through bigDocumentData when the host offers it,
// else the 16-bit fields. Zero or negative sides are left as they are for the caller to refuse.
struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
  bool bigDocument = false;  // taken from the 32-bit fields
};
ImageSize hostImageSize(const FilterRecord& record);

// The start request's part: whether the mode is one the filter works in (RGB, 8 bits a
// sample; a host that does not say is taken at its planes).
bool modeSupported(const FilterRecord& record);
// Asks for the whole image of `request` in its planes, in the 16-bit rectangles and, for a big
// document, the 32-bit ones (and tells the host the module uses those).
void requestWholeImage(FilterRecord& record, const ImageRequest& request);

// The continue request's part: the host's buffers as the render reads and writes them, or
// the result code that refuses them (filterBadParameters).
struct DeliveredImage {
  OSErr result = noErr;
  HostImage image;
};
DeliveredImage checkDelivery(const FilterRecord& record, const ImageRequest& request);

}  // namespace lumendrift
