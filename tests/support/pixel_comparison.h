// Comparisons of images and working buffers that name the first difference (its pixel and
// plane, and both values) and count the differing elements, instead of printing the buffers.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumendrift::testing {

// How the elements of an image or buffer are laid out: `planes` elements per pixel, `width`
// pixels per row.
struct PixelLayout {
  int32_t width;
  int32_t planes;
};

template <typename T>
::testing::AssertionResult samePixels(const T* expected, const T* actual, size_t count, PixelLayout layout) {
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < count; ++i)
    if (expected[i] != actual[i] && differing++ == 0) first = i;
  if (differing == 0) return ::testing::AssertionSuccess() << "all " << count << " elements are equal";
  const size_t pixel = first / size_t(layout.planes);
  return ::testing::AssertionFailure() << differing << " of " << count << " elements differ, the first at x "
                                       << pixel % size_t(layout.width) << ", y " << pixel / size_t(layout.width)
                                       << ", plane " << first % size_t(layout.planes) << ": expected "
                                       << +expected[first] << ", actual " << +actual[first];
}

template <typename T, typename ExpectedAllocator, typename ActualAllocator>
::testing::AssertionResult samePixels(const std::vector<T, ExpectedAllocator>& expected,
                                      const std::vector<T, ActualAllocator>& actual, PixelLayout layout) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "expected " << expected.size() << " elements, actual " << actual.size();
  return samePixels(expected.data(), actual.data(), expected.size(), layout);
}

}  // namespace lumendrift::testing
