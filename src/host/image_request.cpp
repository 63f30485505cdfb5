#include "host/image_request.h"

#include <algorithm>

namespace lumendrift {
namespace {

constexpr int32_t kLargest16BitSide = 32767;

host::VRect widened(const host::Rect& r) { return {r.top, r.left, r.bottom, r.right}; }

bool isWhole(const host::VRect& r, const ImageRequest& request) {
  return r.top == 0 && r.left == 0 && r.bottom == request.height && r.right == request.width;
}

struct DeliveredRects {
  host::VRect in, out, mask;
};

DeliveredRects rectsOf(const FilterRecord& record, const ImageRequest& request) {
  if (request.bigDocument) {
    const BigDocumentStruct& big = *record.bigDocumentData;
    return {big.inRect32, big.outRect32, big.maskRect32};
  }
  return {widened(record.inRect), widened(record.outRect), widened(record.maskRect)};
}

// The planes the host delivers on one side: planes lo .. hi, interleaved, `columnBytes` apart
// (0 from a host that does not say: the planes' own count). 0 when the layout is not one the
// render reads: not from plane 0, more than asked, fewer than 3, or pixels of another stride.
int32_t deliveredPlanes(int16_t lo, int16_t hi, int32_t columnBytes, int32_t planeBytes, int32_t asked) {
  const int32_t planes = hi - lo + 1;
  if (lo != 0 || planes < 3 || planes > asked) return 0;
  if (columnBytes != 0 && columnBytes != planes) return 0;
  if (planeBytes != 0 && planeBytes != 1) return 0;
  return planes;
}

bool strideHolds(int32_t rowBytes, int32_t width, int32_t bytesPerPixel) {
  return rowBytes > 0 && int64_t{rowBytes} >= int64_t{width} * bytesPerPixel;
}

DeliveredImage refused() { return {filterBadParameters, {}}; }

}  // namespace

ImageSize hostImageSize(const FilterRecord& record) {
  // A host that offers the record but leaves its size empty describes the image the old way.
  if (const BigDocumentStruct* big = record.bigDocumentData;
      big != nullptr && big->imageSize32.h > 0 && big->imageSize32.v > 0)
    return {big->imageSize32.h, big->imageSize32.v, true};
  return {record.imageSize.h, record.imageSize.v, false};
}

bool modeSupported(const FilterRecord& record) {
  const bool rgb = record.imageMode == plugInModeRGBColor || record.imageMode == plugInModeBitmap;
  return rgb && (record.depth == 0 || record.depth == 8);
}

void requestWholeImage(FilterRecord& record, const ImageRequest& request) {
  // A big document's 16-bit rectangles cannot hold it: they get what fits, the 32-bit ones count.
  const auto side16 = [](int32_t side) { return static_cast<int16_t>(std::min(side, kLargest16BitSide)); };
  const host::Rect whole{0, 0, side16(request.height), side16(request.width)};
  record.inRect = whole;
  record.outRect = whole;
  record.maskRect = record.haveMask ? whole : host::Rect{0, 0, 0, 0};
  record.inLoPlane = record.outLoPlane = 0;
  record.inHiPlane = record.outHiPlane = static_cast<int16_t>(request.planes - 1);
  if (request.bigDocument) {
    BigDocumentStruct& big = *record.bigDocumentData;
    big.PluginUsing32BitCoordinates = 1;
    const host::VRect whole32{0, 0, request.height, request.width};
    big.inRect32 = whole32;
    big.outRect32 = whole32;
    big.maskRect32 = record.haveMask ? whole32 : host::VRect{0, 0, 0, 0};
  }
}

DeliveredImage checkDelivery(const FilterRecord& record, const ImageRequest& request) {
  if (!request.made) return refused();
  const ImageSize size = hostImageSize(record);
  if (size.width != request.width || size.height != request.height || size.bigDocument != request.bigDocument)
    return refused();
  const DeliveredRects rects = rectsOf(record, request);
  if (!isWhole(rects.in, request) || !isWhole(rects.out, request)) return refused();

  const int32_t inPlanes =
      deliveredPlanes(record.inLoPlane, record.inHiPlane, record.inColumnBytes, record.inPlaneBytes, request.planes);
  const int32_t outPlanes = deliveredPlanes(record.outLoPlane, record.outHiPlane, record.outColumnBytes,
                                            record.outPlaneBytes, request.planes);
  if (inPlanes == 0 || outPlanes != inPlanes) return refused();
  if (record.inData == nullptr || record.outData == nullptr) return refused();
  // One buffer for both is rendered in place, which needs one row stride.
  if (record.inData == record.outData && record.inRowBytes != record.outRowBytes) return refused();
  if (!strideHolds(record.inRowBytes, request.width, inPlanes) ||
      !strideHolds(record.outRowBytes, request.width, inPlanes))
    return refused();

  const bool masked = record.haveMask != 0;
  if (masked && (record.maskData == nullptr || !isWhole(rects.mask, request) ||
                 !strideHolds(record.maskRowBytes, request.width, 1)))
    return refused();

  DeliveredImage delivered;
  HostImage& image = delivered.image;
  image.source = static_cast<const uint8_t*>(record.inData);
  image.destination = static_cast<uint8_t*>(record.outData);
  image.mask = masked ? static_cast<const uint8_t*>(record.maskData) : nullptr;
  image.planes = inPlanes;
  image.width = request.width;
  image.height = request.height;
  image.rowBytes = record.inRowBytes;
  image.maskRowBytes = masked ? record.maskRowBytes : 0;
  image.destinationRowBytes = record.outRowBytes;
  return delivered;
}

}  // namespace lumendrift
