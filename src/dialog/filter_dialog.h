// The filter dialog: the plug-in's main window. Its face is drawn by the toolkit on the skin;
// every change of a control renders the preview again, and applying closes the dialog and
// leaves the final render to the continue request.
#pragma once

#include <cstdint>

#include "dialog/filter_dialog_run.h"
#include "platform/ui_handles.h"

namespace lumendrift {

class JElement;
class JSelector;
class JSlider;
class ProgressStrip;
struct ElementRegistry;
struct FilterDialogOwner;

// The dialog template of the module, and its two real controls.
inline constexpr char kFilterDialogTemplate[] = "main";
inline constexpr std::int32_t kPresetListControl = 1033;
inline constexpr std::int32_t kHiddenButtonControl = 1034;

// The client area the dialog gets on every system, in pixels.
inline constexpr int kDialogClientWidth = 905;
inline constexpr int kDialogClientHeight = 643;
// Below this screen size the user is warned that the dialog does not fit.
inline constexpr int kSmallestScreenWidth = 1000;
inline constexpr int kSmallestScreenHeight = 740;
inline constexpr char kSmallScreenText[] =
    "You are using %i x %i screen resolution.\n It is not enough for this filter.";
inline constexpr char kSmallScreenCaption[] = "Warning!";

// Command numbers the elements post with ELEMENT_NOTIFY (and the dialog sends itself).
inline constexpr std::uintptr_t kApplyCommand = 1;
inline constexpr std::uintptr_t kCancelCommand = 2;
inline constexpr std::uintptr_t kUndoCommand = 191;
inline constexpr std::uintptr_t kRedoCommand = 192;
inline constexpr std::uintptr_t kRandomCommand = 196;
inline constexpr std::uintptr_t kResetCommand = 212;
inline constexpr std::uintptr_t kHelpCommand = 215;
inline constexpr std::uintptr_t kLinkCommand = 1029;
inline constexpr std::uintptr_t kPaneCommand = 2001;
inline constexpr std::uintptr_t kPreviewSwitchCommand = 2300;

// The timer the render driver starts after a preview render; it clears the progress strip.
inline constexpr std::uintptr_t kProgressTimer = 1000;

// Result codes of the run.
inline constexpr std::int16_t kDialogApplied = 0;
inline constexpr std::int16_t kDialogCancelled = -128;
inline constexpr std::int16_t kDialogRenderFailed = -108;
inline constexpr std::int16_t kDialogNotCreated = -1;

// The elements the command handlers use; index n of `fields` is the control of field n.
struct FilterDialogElements {
  JElement* fields[kFieldCount] = {};
  JSlider* sliders[kFieldCount] = {};      // none where the field's control is a switch
  JSelector* selectors[kFieldCount] = {};  // none where the field's control is a slider
  JElement* pane = nullptr;
};

// Creates the 27 elements in their registration order (the first seventeen are the controls of
// fields 0 to 16), on the registry's current surface.
FilterDialogElements createFilterDialogElements(ElementRegistry& registry);

// What the dialog reaches outside itself; tests replace them. A hook left none is the real
// one: the help code's help request and link request, the render driver's preview render.
struct FilterDialogHooks {
  void (*openHelp)(InstanceHandle module, WindowHandle dialog) = nullptr;
  void (*openLink)(WindowHandle dialog) = nullptr;
  std::int16_t (*previewRender)(RenderState& state) = nullptr;
};
// Installs the hooks; returns the previous ones.
FilterDialogHooks setFilterDialogHooks(const FilterDialogHooks& hooks);

// The state of the open dialog, process-wide while it exists.
struct FilterDialogSession {
  FilterDialogOwner* owner = nullptr;
  UiContext* context = nullptr;
  RenderState* renderState = nullptr;
  InstanceHandle module = nullptr;
  std::int16_t resultCode = kDialogApplied;
  FilterDialogElements elements;
  ProgressStrip* progressStrip = nullptr;
};
// The open dialog's session; none while no filter dialog exists.
FilterDialogSession* filterDialogSession();

// The dialog procedure of "main". The initialisation message carries the session in lParam.
LParam filterDialogProcedure(WindowHandle dialog, std::uint32_t message, WParam wParam, LParam lParam);

// The continue request's dialog step: makes the owner record and the toolkit context on the
// run's store (and records the plug-in's folder), runs the modal dialog "main" owned by the
// host's window, tears the context down. Returns the result code (0 applied, -128 cancelled,
// -108 failed preview render), or -1 when the dialog could not be created.
std::int16_t runFilterDialog(FilterDialogRun& run);

}  // namespace lumendrift
