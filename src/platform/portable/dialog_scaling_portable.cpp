// The portable backend's windows have no pixel density: dialogs are always drawn 1 : 1.
#include "platform/dialog_scaling.h"

namespace lumendrift::platform {

ScopedDialogScaling::ScopedDialogScaling() = default;
ScopedDialogScaling::~ScopedDialogScaling() = default;

}  // namespace lumendrift::platform
