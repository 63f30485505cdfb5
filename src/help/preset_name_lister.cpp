/*
 * Turns each preset name that the resource enumeration hands over into a list entry, reusing one
 * static buffer for the text.
 */
#include "help/preset_name_lister.h"

#include <cstring>

#include "help/display_form.h"
#include "platform/dialog_controls.h"

namespace lumendrift {
namespace {

// The name last listed, in its display form.
char listedName[kDisplayTextCapacity];

}  // namespace

bool listPresetName(InstanceHandle, uint32_t, const char* name, intptr_t parameter) {
  const auto& listing = *reinterpret_cast<const PresetNameListing*>(parameter);
  std::strncpy(listedName, name, kDisplayTextCapacity - 1);
  // strncpy adds no terminator to a name of 399 or more characters.
  listedName[kDisplayTextCapacity - 1] = '\0';
  platform::addListEntry(listing.dialog, listing.control, displayForm(listedName));
  if (listing.count != nullptr) ++*listing.count;
  return true;
}

}  // namespace lumendrift
