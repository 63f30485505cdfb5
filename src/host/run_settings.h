// The settings store of one continue request, seen from the host's side: it starts from the
// step the host replays (its scripting parameters) and hands the saved setting back to the
// host as the step to record.
#pragma once

#include "host/abi/filter_record.h"
#include "presets/settings_store.h"

namespace lumendrift {

// The run's store on the settings key `keyPath` (empty: nothing is saved) with our record
// format; the host's scripting parameters are read (and disposed of) on the way, and
// `dialogWanted` (when given) says whether the host replays the step with its dialog.
SettingsStore openRunSettings(FilterRecord& record, const char* keyPath, bool* dialogWanted = nullptr);

// After the run: "Last Used" is saved when the run succeeded, and what was saved becomes the
// host's scripting parameters.
void saveRunSettings(SettingsStore& store, FilterRecord& record, bool runSucceeded);

}  // namespace lumendrift
