// The settings store of one continue request, seen from the host's side: it starts from the
// step the host replays (its scripting parameters) and hands the saved setting back to the
// host as the step to record.
#pragma once

#include "host/abi/filter_record.h"
#include "presets/settings_store.h"

namespace lumendrift {

// The run's store on the settings key `keyPath` (empty: nothing is saved) with our record
// format, starting from the step the host replays when it can be applied. `dialogWanted`
// (when given) says whether the host replays the step with its dialog. A step that is
// applied has its descriptor disposed of; one that cannot be (unreadable, lacking an integer,
// or refused by the store's checks) leaves the run to start as without one and its descriptor
// as the host handed it, and `scriptRefused` (when given) is then true.
SettingsStore openRunSettings(FilterRecord& record, const char* keyPath, bool* dialogWanted = nullptr,
                              bool* scriptRefused = nullptr);

// After the run: "Last Used" is saved when the run succeeded, and what was saved becomes the
// host's scripting parameters, unless `scriptRefused` (from openRunSettings): the host's own
// descriptor then stays as it was.
void saveRunSettings(SettingsStore& store, FilterRecord& record, bool runSucceeded, bool scriptRefused = false);

}  // namespace lumendrift
