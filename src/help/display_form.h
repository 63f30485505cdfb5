// The display form of resource names: upper-case names such as "CRAYON_SOFT" or
// "LUMENDRIFT.CHM" become list and file names such as Crayon Soft or Lumendrift.chm. The preset
// list shows the built-in presets under it, the help file and the installer's plug-in files are
// written under it; its reverse finds a built-in preset's resource from its list text.
#pragma once

#include <cstddef>

namespace lumendrift {

// The texts both forms work on hold at most 399 characters; a longer one is cut there.
inline constexpr std::size_t kDisplayTextCapacity = 400;

// In place; returns `text`. Lower case with a capital first; "_" becomes a blank, "__" joins the
// words around it with a capital ("BLUE__SKY" gives BlueSky), ":" disappears, and a character
// after anything but a letter, "'", "." or "8" is a capital. The last character is left as it
// is, so a name ending in "_" keeps it. "LUMENDRIFT(X64).8BF" gives Lumendrift(X64).8bf.
char* displayForm(char* text);

// The resource name behind the display form of a built-in preset's name, in place; returns
// `text`: upper case, every blank except one in the last position an underscore ("Glow 50"
// gives GLOW_50).
char* resourceNameOf(char* text);

}  // namespace lumendrift
