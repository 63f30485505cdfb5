/*
 * Supplies the page addresses from two build macros, without which it does not compile, and opens
 * the product's page.
 */
#include "help/web_links.h"

#include "platform/shell.h"

namespace lumendrift {

const char* productPageAddress() { return LUMENDRIFT_PRODUCT_PAGE; }
const char* homePageAddress() { return LUMENDRIFT_HOME_PAGE; }

void openProductPage(WindowHandle dialog) {
  platform::shellOpen(dialog, "open", productPageAddress(), nullptr, nullptr, platform::kShowMaximised);
}

}  // namespace lumendrift
