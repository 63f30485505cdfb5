// The filter dialog's elements, kept by field: the dialog reaches the control of a setting
// field through this table, never through the element's place in the toolkit's registry.
#pragma once

#include "effect/effect_settings.h"

namespace lumendrift {

class JElement;
class JPreview;
class JSelector;
class JSlider;
struct ElementRegistry;

struct FilterDialogElements {
  JElement* fields[kFieldCount] = {};      // the control of field n
  JSlider* sliders[kFieldCount] = {};      // none where the field's control is a switch
  JSelector* selectors[kFieldCount] = {};  // none where the field's control is a slider
  JPreview* pane = nullptr;
};

// Creates the dialog's 27 elements on the registry's current surface: the controls of fields
// 0 to 16 first, then the buttons, the link and the preview pane.
FilterDialogElements createFilterDialogElements(ElementRegistry& registry);

}  // namespace lumendrift
