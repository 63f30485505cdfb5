// The three links the toolkit keeps in the record that owns a dialog (the plug-in's settings
// of one run): the element whose hint word every paint pass clears, the dialog's progress
// strip, and the dialog's context.
#pragma once

namespace lumendrift {

class JElement;
class ProgressStrip;
class UiContext;

struct OwnerSlots {
  JElement* timedElement = nullptr;
  ProgressStrip* progressStrip = nullptr;
  UiContext* context = nullptr;
};

}  // namespace lumendrift
