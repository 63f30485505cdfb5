// The save-preset dialog "SAVE", opened by the preset list's entry "SAVE USER PRESET": the user
// names a preset (or picks a user preset from the drop-down list) and saves the current setting
// under it, deletes it, or exports every value of the settings key into a registry script.
// The dialog only collects the name and the choice; the path that opened it acts on them
// afterwards (save_preset_path.cpp), except for the export, which runs inside the dialog.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/modal_dialog.h"
#include "platform/ui_handles.h"

namespace lumendrift {

struct ElementRegistry;
class UiContext;

inline constexpr char kSavePresetTemplate[] = "SAVE";
inline constexpr std::int32_t kPresetNameControl = 2000;  // the editable drop-down list

// The four buttons' pictures, which are their command numbers too.
inline constexpr std::uintptr_t kExportPresetsCommand = 237;
inline constexpr std::uintptr_t kDeletePresetCommand = 204;
inline constexpr std::uintptr_t kCancelSaveCommand = 203;
inline constexpr std::uintptr_t kSavePresetCommand = 205;

inline constexpr char kPresetNamePrompt[] = "Enter Preset Name:";
inline constexpr char kUnknownPresetText[] = "Unable to locate User Preset";

// The name as the dialog reads it from its field, and the flag of a delete.
inline constexpr std::size_t kPresetNameCapacity = 24;
inline constexpr std::size_t kPresetNameLimit = 22;
inline constexpr std::uint32_t kDeletePresetFlag = 0x80;
inline constexpr std::size_t kExportFolderCapacity = 400;
// The list entry and the field whole: a prefix and the longest name the list shows.
inline constexpr std::size_t kFieldTextCapacity = 80;

// What the path and its dialog share, process-wide. The name is proposed to the dialog and
// holds the user's choice afterwards; empty means that nothing is to be done. A save takes the
// name's first 22 characters; a delete looks for the field's whole text, so that a stored name
// of any length can be deleted.
struct SavePresetState {
  char presetName[kPresetNameCapacity] = {};
  char fieldText[kFieldTextCapacity] = {};  // the proposed entry's text, then the field's, whole
  std::uint32_t saveFlags = 0;
  char exportKey[128] = {};
  std::int32_t exportLength = 0;
  // The folder last read from "PresetsExportDir"; kept between exports.
  char exportFolder[kExportFolderCapacity] = {};
  UiContext* context = nullptr;               // the dialog's, while it exists
  ElementRegistry* filterRegistry = nullptr;  // the filter dialog's, whose skin is borrowed
};
SavePresetState& savePresetState();

// Removes the prefix of a list entry (">", "#" or "?") and the blanks at the end, in place.
void trimPresetName(char* name);

// Removes the prefix of a list entry once, in place; the rest is a stored name as it stands.
void removeListPrefix(char* text);

// The dialog procedure of "SAVE"; it reads and writes savePresetState().
LParam savePresetDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam);

// The template "SAVE" as the portable backend's modules carry it; the Windows modules carry the
// same template in resources/plugin/save_preset_dialog.rc.
platform::DialogTemplate savePresetDialogTemplate();

// The export of the save dialog `dialog`: asks for a file, writes every value of the export key
// into it and remembers its folder. False when the user cancelled the file dialog: the save
// dialog then stays open.
bool exportPresets(WindowHandle dialog);

}  // namespace lumendrift
