/*
 * Binds the dialog's record to one run's links.
 */
#include "dialog/filter_dialog_owner.h"

#include "presets/settings_store.h"

namespace lumendrift {

// The run must outlive this record, which keeps references into it.
FilterDialogOwner::FilterDialogOwner(FilterRun& links)
    : run(links), store(links.store), renderState(links.renderState), undoHistory(links.store.length) {}

}  // namespace lumendrift
