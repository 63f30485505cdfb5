// What every skinned dialog built on the toolkit shares: the hidden button that the dialog's
// real list clicks after each change of its selection (so that the toolkit repaints over it),
// and the command the maker's web link posts.
#pragma once

#include <cstdint>

namespace lumendrift {

inline constexpr std::int32_t kHiddenButtonControl = 1034;
inline constexpr std::uintptr_t kLinkCommand = 1029;

}  // namespace lumendrift
