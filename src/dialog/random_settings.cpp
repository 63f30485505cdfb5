#include "dialog/random_settings.h"

#include <algorithm>

#include "dialog/filter_dialog_owner.h"
#include "dialog/runtime_random.h"
#include "effect/effect_settings.h"
#include "platform/window.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"

namespace lumendrift {
namespace {

// How a draw reaches its control: a slider position as drawn, or a switch cell from the draw
// divided into bands (v / band x 2: cells 0, 2, 4).
struct RandomDraw {
  Field field;
  int32_t low, high, limit, replacement;
  int32_t switchBand;  // 0 for a slider
};

// In the order of the draws: the sequence of a seed depends on it.
constexpr RandomDraw kRandomDraws[] = {
    {sharpness1, 25, 100, kNoRandomLimit, 0, 0},
    {lineWidth1, 0, 100, kNoRandomLimit, 0, 0},
    {radius1, 30, 100, kNoRandomLimit, 0, 0},
    {diffusion1, 0, 150, 100, 50, 0},
    {depth1, 0, 150, 100, 25, 0},
    {colorizeMode, 0, 74, kNoRandomLimit, 0, 25},
    {lineMode1, 0, 100, kNoRandomLimit, 0, 70},
    {sharpness2, 10, 100, kNoRandomLimit, 0, 0},
    {lineWidth2, 0, 100, kNoRandomLimit, 0, 0},
    {radius2, 30, 100, kNoRandomLimit, 0, 0},
    {diffusion2, 0, 150, 100, 50, 0},
    {depth2, 0, 150, 100, 25, 0},
    {lineMode2, 0, 100, kNoRandomLimit, 0, 70},
    {scale, 30, 130, 100, 75, 0},
    {saturation, 30, 70, kNoRandomLimit, 0, 0},
};

}  // namespace

int32_t randomValueFromDraw(int32_t draw, int32_t low, int32_t high, int32_t limit, int32_t replacement) {
  const double t = std::min(draw / static_cast<double>(kRuntimeRandomMax), 1.0);
  // 0.4999 rather than a half: a fraction of exactly one half rounds down.
  const int32_t v = low + static_cast<int32_t>((high - low) * t + 0.4999);
  return v > limit ? replacement : v;
}

int32_t randomValue(int32_t low, int32_t high, int32_t limit, int32_t replacement) {
  return randomValueFromDraw(runtimeRandom(), low, high, limit, replacement);
}

void randomSettings(FilterDialogOwner& dialog) {
  FilterDialogElements& elements = dialog.elements;
  seedRuntimeRandom(platform::tickCount());
  for (const RandomDraw& d : kRandomDraws) {
    JSlider* slider = elements.sliders[d.field];
    // A black-and-white setting stays one: saturation is drawn only when it is not 0.
    if (d.field == saturation && (!slider || slider->knobX == 0)) continue;
    const int32_t v = randomValue(d.low, d.high, d.limit, d.replacement);
    if (d.switchBand == 0) {
      if (slider) slider->setPosition(v);
    } else if (JSelector* selector = elements.selectors[d.field]) {
      selector->setCell(v / d.switchBand * 2);
    }
  }
}

}  // namespace lumendrift
