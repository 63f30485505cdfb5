/*
 * Joins the plug-in's and the installer's picture tables into one list on first use, and paints a
 * picture by searching that list for its module and number.
 */
#include "artwork_catalogue.h"

namespace lumendrift::artwork {
namespace detail {
const std::vector<PictureEntry>& pluginPictures();
const std::vector<PictureEntry>& installerPictures();
}  // namespace detail

const std::vector<PictureEntry>& catalogue() {
  static const std::vector<PictureEntry> all = [] {
    // Copied, so that appending the installer's entries leaves the plug-in's own table as it was.
    std::vector<PictureEntry> list = detail::pluginPictures();
    const auto& more = detail::installerPictures();
    list.insert(list.end(), more.begin(), more.end());
    return list;
  }();
  return all;
}

bool paintPicture(ArtworkModule module, std::uint32_t number, Image& image) {
  for (const PictureEntry& entry : catalogue())
    if (entry.module == module && entry.number == number) {
      image = entry.paint();
      return true;
    }
  return false;
}

}  // namespace lumendrift::artwork
