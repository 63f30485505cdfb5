// What the open filter dialog adds to the loading of a preset list entry: the list's selection
// and presetIndex, the controls and the preview of the loaded setting, the built-in presets and
// the save entry, and the click on the hidden button that ends every load.
#pragma once

namespace lumendrift {

// Installs the dialog's side into loadPresetEntry (once is enough: it acts only while a dialog
// is open).
void installPresetEntryDialogSide();

}  // namespace lumendrift
