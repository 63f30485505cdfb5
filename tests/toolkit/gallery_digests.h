// The digests of the gallery's two pictures (FNV-1a over the pixels), recorded after looking
// at them. Fonts and artwork are part of the picture: a new face or painter changes these.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kFilterDialogGalleryDigest = 0x09CE0AA757D8866C;
inline constexpr std::uint64_t kInstallerGalleryDigest = 0x62BC63030092DF97;
