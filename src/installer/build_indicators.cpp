/*
 * Shows or hides the two badges by the same chooseBuilds rule that the installation follows, so
 * they match what will be written.
 */
#include "installer/build_indicators.h"

#include "installer/build_choice.h"
#include "toolkit/j_element.h"

namespace lumendrift {
namespace {

// A badge that is already hidden gets no second hide call, while showing is always passed on.
void showIf(JElement* indicator, bool on) {
  if (indicator == nullptr) return;
  if (on) {
    indicator->setShown(true);
  } else if (indicator->visible) {
    indicator->setShown(false);
  }
}

}  // namespace

// Only shows badges. After a change of folder updateBuildIndicators is needed, because the badge
// of a build no longer chosen must go.
void showBuildIndicators(InstallerState& state, bool wow64Windows) {
  const BuildChoice builds = chooseBuilds(state.installFolder, wow64Windows);
  if (builds.includes(kPlugin64Type) && state.elements[kIndicator64Slot] != nullptr)
    state.elements[kIndicator64Slot]->setShown(true);
  if (builds.includes(kPlugin32Type) && state.elements[kIndicator32Slot] != nullptr)
    state.elements[kIndicator32Slot]->setShown(true);
}

void updateBuildIndicators(InstallerState& state, bool wow64Windows) {
  const BuildChoice builds = chooseBuilds(state.installFolder, wow64Windows);
  showIf(state.elements[kIndicator64Slot], builds.includes(kPlugin64Type));
  showIf(state.elements[kIndicator32Slot], builds.includes(kPlugin32Type));
}

}  // namespace lumendrift
