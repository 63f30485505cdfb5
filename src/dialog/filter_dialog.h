// The filter dialog: the plug-in's main window. Its face is drawn by the toolkit on the skin;
// every change of a control renders the preview again, and applying closes the dialog and
// leaves the final render to the continue request.
#pragma once

#include <cstdint>

#include "dialog/filter_run.h"
#include "platform/ui_handles.h"
#include "toolkit/skinned_dialog_ids.h"

namespace lumendrift {

struct FilterDialogOwner;

// The dialog template of the module, and its two real controls (with kHiddenButtonControl).
inline constexpr char kFilterDialogTemplate[] = "main";
inline constexpr std::int32_t kPresetListControl = 1033;

// The client area the dialog gets on every system, in pixels.
inline constexpr int kDialogClientWidth = 905;
inline constexpr int kDialogClientHeight = 643;
// Below this screen size the user is warned that the dialog does not fit.
inline constexpr int kSmallestScreenWidth = 1000;
inline constexpr int kSmallestScreenHeight = 740;
inline constexpr char kSmallScreenText[] =
    "You are using %i x %i screen resolution.\n It is not enough for this filter.";
inline constexpr char kSmallScreenCaption[] = "Warning!";

// Command numbers the elements post with ELEMENT_NOTIFY (and the dialog sends itself), with
// kLinkCommand, the pane's kPreviewPaneCommand and the sliders' kSliderCommand.
inline constexpr std::uintptr_t kApplyCommand = 1;
inline constexpr std::uintptr_t kCancelCommand = 2;
inline constexpr std::uintptr_t kUndoCommand = 191;
inline constexpr std::uintptr_t kRedoCommand = 192;
inline constexpr std::uintptr_t kRandomCommand = 196;
inline constexpr std::uintptr_t kResetCommand = 212;
inline constexpr std::uintptr_t kHelpCommand = 215;
inline constexpr std::uintptr_t kPreviewSwitchCommand = 2300;

// Result codes of the run.
inline constexpr std::int16_t kDialogApplied = 0;
inline constexpr std::int16_t kDialogCancelled = -128;
inline constexpr std::int16_t kDialogRenderFailed = -108;
inline constexpr std::int16_t kDialogNotCreated = -1;

// The open filter dialog; none while none exists. The platform's dialog procedure has no slot
// of its own for it.
FilterDialogOwner* openFilterDialog();

// The dialog procedure of "main". The initialisation message carries the owner in lParam.
LParam filterDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam);

// The continue request's dialog step: makes the owner record and the toolkit context on the
// run's links (and records the plug-in's folder), runs the modal dialog "main" owned by the
// host's window, tears the context down. Returns the result code (0 applied, -128 cancelled,
// -108 failed preview render or no memory for the dialog's records), or -1 when the dialog
// could not be created.
std::int16_t runFilterDialog(FilterRun& run);

}  // namespace lumendrift
