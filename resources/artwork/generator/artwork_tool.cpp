// Writes the artwork as Windows resource files: one folder of bitmaps per module, the link
// cursor, the program icon, and a resource script fragment per module that names them.
//   lumendrift-artwork <output folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "artwork_catalogue.h"
#include "image_files.h"

namespace {

using namespace lumendrift::artwork;

const char* folderOf(ArtworkModule module) { return module == ArtworkModule::plugin ? "plugin" : "installer"; }

// Each picture becomes one line that maps its number to its bitmap: with output folder art,
// plug-in picture 101 gives 101 BITMAP "art/plugin/101.bmp". A relative output folder stays
// relative in the script.
bool writeScript(const std::filesystem::path& out, ArtworkModule module, std::string& error) {
  std::string text = "// Written by lumendrift-artwork: the pictures of this module.\n";
  for (const PictureEntry& entry : catalogue()) {
    if (entry.module != module) continue;
    // The generic form has forward slashes, which need no escaping inside the script's quoted
    // names.
    const auto file = (out / folderOf(module) / (std::to_string(entry.number) + ".bmp")).generic_string();
    text += std::to_string(entry.number) + " BITMAP \"" + file + "\"\n";
  }
  text += std::to_string(kLinkCursorNumber) + " CURSOR \"" + (out / "link.cur").generic_string() + "\"\n";
  // Both modules name the cursor, but only the installer's script names the icon.
  if (module == ArtworkModule::installer) text += "MAINICON ICON \"" + (out / "setup.ico").generic_string() + "\"\n";
  const auto path = out / (std::string(folderOf(module)) + "_artwork.rc");
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (!file || std::fputs(text.c_str(), file) < 0 || std::fclose(file) != 0) {
    error = "'" + path.string() + "': cannot be written";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumendrift-artwork <output folder>\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out / "plugin", ec);
  std::filesystem::create_directories(out / "installer", ec);
  std::string error;
  for (const PictureEntry& entry : catalogue()) {
    const Image image = entry.paint();
    // The catalogue states each size apart from the painter that decides it, so the two are
    // compared before the picture is written. A mismatch ends the run at once; bitmaps already
    // written stay.
    if (image.width != entry.width || image.height != entry.height) {
      std::fprintf(stderr, "lumendrift-artwork: picture %u is %d x %d, not %d x %d\n", entry.number, image.width,
                   image.height, entry.width, entry.height);
      return 1;
    }
    const auto path = out / folderOf(entry.module) / (std::to_string(entry.number) + ".bmp");
    // From here on a non-empty error is the sole sign of failure: each later step runs only while
    // it is empty, so the first message is the one reported, and the scripts come last, after the
    // files they name.
    if (!writeBitmapFile(image, path.string(), error)) break;
  }
  if (error.empty()) writeCursorFile(linkCursor(), kCursorHotX, kCursorHotY, (out / "link.cur").string(), error);
  if (error.empty())
    writeIconFile({programIcon(48), programIcon(32), programIcon(16)}, (out / "setup.ico").string(), error);
  if (error.empty()) writeScript(out, ArtworkModule::plugin, error);
  if (error.empty()) writeScript(out, ArtworkModule::installer, error);
  if (!error.empty()) {
    std::fprintf(stderr, "lumendrift-artwork: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
