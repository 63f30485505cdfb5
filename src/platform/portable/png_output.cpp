// PNG output of the portable backend, through libpng's simplified writer. The file is written
// under a temporary name and renamed, so a failed write leaves no partial file.
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/portable/portable_ui.h"

namespace lumendrift::platform::portable {

bool savePng(const Picture& picture, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "'" + path + "': " + why;
    return false;
  };
  // The writer below learns only width and height, so a shorter pixel vector would make it read
  // past the end of rgb. The cast comes before the multiplication to keep large products out of
  // int arithmetic.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return fail("the picture is empty");
  std::vector<png_byte> rgb(picture.pixels.size() * 3);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const Colour c = picture.pixels[i];
    // Red sits in the lowest byte of a Colour: 0x00332211 is stored as 0x11, 0x22, 0x33.
    rgb[3 * i] = static_cast<png_byte>(c & 0xFF);
    rgb[3 * i + 1] = static_cast<png_byte>((c >> 8) & 0xFF);
    rgb[3 * i + 2] = static_cast<png_byte>((c >> 16) & 0xFF);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  // Being in the same folder, the temporary file can be renamed without crossing file systems.
  const std::string temporary = path + ".partial";
  // A row stride of 0 tells libpng that the rows are packed without padding, as rgb is filled.
  if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), 0, nullptr)) {
    const std::string why = image.message[0] ? image.message : "cannot be written";
    png_image_free(&image);
    std::remove(temporary.c_str());
    return fail(why);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return fail("cannot be renamed into place");
  }
  return true;
}

}  // namespace lumendrift::platform::portable
