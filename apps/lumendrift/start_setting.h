// The setting "lumendrift apply" starts from when neither --preset nor --set is given, found by
// the settings store's own rules: "Last Used"; else the first stored value; else the first
// built-in preset. The program looks itself, so that a damaged value is reported in its own
// words (a warning naming the value) instead of the message box the plug-in would show, and
// the run gets the fallback the rules give.
#pragma once

#include <optional>

#include "presets/preset_blob.h"

namespace lumendrift {

struct StartSetting {
  // The record to hand to the plug-in as the step's setting; none when the plug-in's own start
  // is the rules' answer ("Last Used" or a valid first value, which it reads itself, or the
  // first built-in preset of an empty store). Only a damaged first value needs one.
  std::optional<PresetBlob> record;
};

// Warns on stderr when "Last Used" or the first stored value is damaged.
StartSetting startSetting();

}  // namespace lumendrift
