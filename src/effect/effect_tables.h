// The effect's process-wide tables: both blur kernels, both line sets and the tone curve.
// They live as long as the module and carry the cache that the line sets' dirty flags refer to,
// and the tabulated tone steps of the trace passes.
#pragma once

#include "effect/blur_kernel.h"
#include "effect/line_set.h"
#include "effect/tone_curve.h"
#include "effect/tone_table.h"

namespace lumendrift {

struct EffectTables {
  BlurKernel kernels[2];
  LineSet lineSets[2];
  ToneCurve toneCurve;
  ToneTable toneTables[2];  // line set 1's and line set 2's
};

// The module's single instance, holding the initial values at load.
EffectTables& effectTables();

}  // namespace lumendrift
