/*
 * Appends elements in order, refusing when the count is out of range.
 */
#include "toolkit/element_registry.h"

namespace lumendrift {

bool ElementRegistry::add(JElement* element) {
  if (count < 0 || count >= kMaxElements) return false;
  elements[count++] = element;
  return true;
}

}  // namespace lumendrift
