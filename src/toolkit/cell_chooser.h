// The popup of a grid selector: every cell of its strip, numbered from 01, in rows of four.
// Modal; one can be open at a time.
#pragma once

#include <cstdint>

#include "platform/ui_handles.h"

namespace lumendrift {

class JSelector;
struct ElementRegistry;

inline constexpr int kChooserWidth = 198;

struct CellChooserState {
  JSelector* selector = nullptr;
  ElementRegistry* registry = nullptr;
  int width = kChooserWidth;
  int height = 0;
  LParam click = 0;  // client position of the choosing click (x low, y high); 0 = none
};

// The chooser's height for a selector whose highest index is `maximum`.
inline int chooserHeight(std::int32_t maximum) { return (maximum / 4) * 36 + 50; }

// Runs the chooser for the selector over the dialog window and returns the click position,
// 0 when the user chose nothing.
LParam runCellChooser(JSelector& selector, WindowHandle dialog);

const CellChooserState& cellChooserState();

}  // namespace lumendrift
