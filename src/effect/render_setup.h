// The set-up before the passes of a render: blur kernels, line sets, change keys, tone curve.
#pragma once

#include <cstdint>

#include "effect/effect_settings.h"
#include "effect/effect_tables.h"
#include "effect/render_state.h"

namespace lumendrift {

// The render factor of a final render: max(W, H) / 600 in single precision, at least 1, so
// that the effect covers the same share of the picture as in the 600-pixel preview.
float renderScaleFor(int64_t width, int64_t height);

// c: the common scale of blur strengths and radii, from the scale field, the render factor a
// and the run counter b.
double effectScale(const EffectSettings& settings, float scaleFactor, int32_t runCounter);

// Blur strength of a line set from its line width field.
double blurStrength(int32_t lineWidth, double scale);

// Line radius in pixels from a radius field; 0 switches the tracing off.
int32_t lineRadius(int32_t radiusField, double scale);

// The change keys: a line set is recomputed when its key differs from the last render's.
double changeKey1(const EffectSettings& settings, int32_t runCounter);
double changeKey2(const EffectSettings& settings, int32_t runCounter);

// Updates both kernels, both line sets and the tone curve for the state's settings and size.
// Always succeeds and returns 0.
int setUpRender(const RenderState& state, EffectTables& tables = effectTables());

}  // namespace lumendrift
