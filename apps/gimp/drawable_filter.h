// One run of the filter over a GIMP drawable: its pixels, with GIMP's selection as the mask,
// go through the same filter step the command-line host runs, and the result goes back into
// the drawable as one undo step.
#pragma once

#include <libgimp/gimp.h>

#include <string>

#include "presets/preset_blob.h"

namespace lumendrift::gimp {

// How a call of the procedure ended: the status of its return values and, when it failed, the
// error text that goes with them (GIMP shows it, Script-Fu reports it).
struct CallOutcome {
  GimpPDBStatusType status = GIMP_PDB_SUCCESS;
  std::string error;
};

// Applies `scripted` (null: the module's last used setting) to `drawable` of `image`. The
// picture is the drawable's (RGB, or RGB with transparency as the fourth plane), the effect
// scaled to its size; a selection limits and feathers the effect as `lumendrift apply --mask`
// does with the selection's 8-bit values, and leaves every pixel outside it as it was. On a
// failure nothing of the image is changed and the module keeps its last used setting.
CallOutcome filterDrawable(gint32 image, gint32 drawable, const PresetBlob* scripted);

// The same with the filter's dialog in a window on GIMP's display, opening on the last used
// setting: applying it renders the setting shown; cancelling returns GIMP_PDB_CANCEL with
// nothing changed.
CallOutcome filterDrawableInDialog(gint32 image, gint32 drawable);

}  // namespace lumendrift::gimp
