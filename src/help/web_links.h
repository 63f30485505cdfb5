// The maker's web pages: the product's page, which the filter dialog's link opens, and the
// home page. Their addresses are settings of the build (LUMENDRIFT_PRODUCT_PAGE and
// LUMENDRIFT_HOME_PAGE at configure time).
#pragma once

#include "platform/ui_handles.h"

namespace lumendrift {

const char* productPageAddress();
const char* homePageAddress();

// The link request: the shell opens the product's page with verb "open", no parameters and no
// working directory, shown maximised. Its result is not looked at.
void openProductPage(WindowHandle dialog);

}  // namespace lumendrift
