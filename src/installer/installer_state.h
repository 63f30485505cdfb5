// What the installer keeps for the whole process: its module, the dialog's toolkit context
// and elements by role, the folder choice, and the choosing or installed state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/discovery.h"
#include "installer/exclusion_list.h"
#include "platform/ui_handles.h"
#include "toolkit/skinned_dialog_ids.h"

namespace lumendrift {

class JElement;
class UiContext;

// The element table's slots by role; the slots not named stay empty.
inline constexpr int kElementSlots = 20;
inline constexpr int kCancelSlot = 0;
inline constexpr int kInstallSlot = 1;
inline constexpr int kFinishSlot = 2;
inline constexpr int kLinkSlot = 3;
inline constexpr int kIndicator32Slot = 5;
inline constexpr int kIndicator64Slot = 6;
inline constexpr int kFirstProductSlot = 7;
inline constexpr int kLastProductSlot = 18;

inline constexpr std::size_t kInstallFolderCapacity = 400;

// The dialog's controls and the commands its elements post (with the hidden button and the
// link's command that every skinned dialog shares).
inline constexpr std::int32_t kFolderListControl = 1033;
inline constexpr std::uintptr_t kCloseCommand = 2;
inline constexpr std::uintptr_t kInstallCommand = 219;
inline constexpr std::uintptr_t kProductCommand = 2000;

struct InstallerState {
  InstanceHandle instance = nullptr;
  UiContext* context = nullptr;
  JElement* elements[kElementSlots] = {};
  char installFolder[kInstallFolderCapacity] = {};
  std::int32_t browseIndex = 0;
  std::int32_t customAdded = 0;
  std::int32_t installed = 0;
  char browseBuffer[kInstallFolderCapacity] = {};
  Discovery discovery;
  ExclusionList exclusions;
};

InstallerState& installerState();

}  // namespace lumendrift
