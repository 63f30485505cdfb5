/*
 * Describes a module's artwork to the portable backend: the description holds a callback that
 * looks a picture up by number in one cache shared by both modules, painting it on a miss and
 * copying it out.
 */
#include "artwork/portable_artwork.h"

#include <map>
#include <utility>

#include "artwork_catalogue.h"

namespace lumendrift {
namespace {

// Pictures are painted once per process, when first asked for.
bool cachedPicture(artwork::ArtworkModule module, std::uint32_t number, platform::portable::Picture& picture) {
  static std::map<std::pair<int, std::uint32_t>, platform::portable::Picture> cache;
  // The module is part of the key, so equal numbers in the two modules keep separate entries.
  const auto key = std::make_pair(static_cast<int>(module), number);
  auto it = cache.find(key);
  if (it == cache.end()) {
    artwork::Image image;
    // A failed painting leaves the cache untouched, so the same number is tried again next time.
    if (!artwork::paintPicture(module, number, image)) return false;
    it = cache.emplace(key, platform::portable::Picture{image.width, image.height, std::move(image.pixels)}).first;
  }
  picture = it->second;
  return true;
}

platform::portable::ModuleDescription describe(artwork::ArtworkModule module) {
  platform::portable::ModuleDescription description;
  description.bitmaps = [module](std::uint32_t number, platform::portable::Picture& picture) {
    return cachedPicture(module, number, picture);
  };
  description.cursors = {artwork::kLinkCursorNumber};
  return description;
}

}  // namespace

platform::portable::ModuleDescription pluginArtworkModule() { return describe(artwork::ArtworkModule::plugin); }
platform::portable::ModuleDescription installerArtworkModule() { return describe(artwork::ArtworkModule::installer); }

}  // namespace lumendrift
