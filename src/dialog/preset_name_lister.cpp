/*
 * Turns one enumerated resource name into a preset list entry, working on a bounded local copy of
 * the name.
 */
#include "dialog/preset_name_lister.h"

#include <cstring>

#include "help/display_form.h"
#include "platform/dialog_controls.h"

namespace lumendrift {

bool listPresetName(InstanceHandle, uint32_t, const char* name, intptr_t parameter) {
  const auto& listing = *reinterpret_cast<const PresetNameListing*>(parameter);
  char listed[kDisplayTextCapacity];
  std::strncpy(listed, name, kDisplayTextCapacity - 1);
  // strncpy adds no terminator when the name has kDisplayTextCapacity - 1 characters or more; a
  // longer one is cut.
  listed[kDisplayTextCapacity - 1] = '\0';
  platform::addListEntry(listing.dialog, listing.control, displayForm(listed));
  if (listing.count != nullptr) ++*listing.count;
  return true;
}

}  // namespace lumendrift
