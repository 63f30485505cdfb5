/*
 * Derives from the settings what the passes look up and stores it in the caller's tables.
 * setUpRender computes one common scale first, because both blur strengths and both line radii are
 * multiples of it. The change keys are weighted sums driven by term tables and go to updateLineSet
 * with the radius and the image size.
 */
#include "effect/render_setup.h"

#include <algorithm>
#include <cmath>

namespace lumendrift {
namespace {

struct KeyTerm {
  int field;  // a field number, or kRunCounterTerm
  double weight;
};

// Must differ from every field number used in the tables, or changeKey would read the run counter
// in place of that field.
constexpr int kRunCounterTerm = -1;

// Every term is (value + 10) * weight, summed in this order.
constexpr KeyTerm kKey1Terms[] = {{colorizeMode, 0.98765},     {lineMode1, 1.23456},  {sharpness1, 2.34567},
                                  {lineWidth1, 3.45678},       {diffusion1, 9.01234}, {scale, 5.6789},
                                  {kRunCounterTerm, 10.12345}, {depth1, 11.56897}};

// Holds fields of the first line set too, so a new sharpness1 changes both keys.
constexpr KeyTerm kKey2Terms[] = {{colorizeMode, 3.98765}, {lineMode1, 1.23456},  {sharpness1, 2.34567},
                                  {lineWidth1, 3.45678},   {radius1, 4.56789},    {diffusion1, 4.12345},
                                  {lineMode2, 5.6789},     {sharpness2, 6.78901}, {lineWidth2, 7.89012},
                                  {diffusion2, 9.01234},   {scale, 10.12345},     {kRunCounterTerm, 11.23456},
                                  {depth1, 12.56897},      {depth2, 13.57807}};

template <size_t N>
double changeKey(const KeyTerm (&terms)[N], const EffectSettings& settings, int32_t runCounter) {
  double key = 0;
  for (const KeyTerm& term : terms) {
    const int32_t value = term.field == kRunCounterTerm ? runCounter : settings[term.field];
    // The offset lets a zero value count: 0 at weight 1.23456 adds 12.3456.
    key += (value + 10) * term.weight;
  }
  return key;
}

}  // namespace

float renderScaleFor(int64_t width, int64_t height) {
  // 1500 x 900 gives 2.5; 480 x 300 gives 0.8, which is raised to 1.
  const float factor = static_cast<float>(std::max(width, height) / 600.0);
  return factor < 1.0f ? 1.0f : factor;
}

double effectScale(const EffectSettings& settings, float scaleFactor, int32_t runCounter) {
  // A scale field of 100 gives 1.0 times the factor, and 0 still gives a tenth of it. Run counter
  // 15 adds just 0.00015.
  return (settings[scale] * 0.009 + 0.1) * scaleFactor + runCounter * 0.00001;
}

// Width 60 makes the base 1, so the strength is 75 * scale; a width below -20 would make the power
// NaN.
double blurStrength(int32_t lineWidth, double scale) { return std::pow((lineWidth + 20) / 80.0, 1.4) * scale * 75; }

int32_t lineRadius(int32_t radiusField, double scale) {
  // The cast truncates, so field 1 at scale 0.1 (0.7) also yields 0.
  return radiusField != 0 ? static_cast<int32_t>((radiusField + 6) * scale) : 0;
}

double changeKey1(const EffectSettings& settings, int32_t runCounter) {
  return changeKey(kKey1Terms, settings, runCounter);
}

double changeKey2(const EffectSettings& settings, int32_t runCounter) {
  return changeKey(kKey2Terms, settings, runCounter);
}

int setUpRender(const RenderState& state, EffectTables& tables) {
  const EffectSettings& settings = state.settings;
  const int32_t b = state.runCounter;
  const double c = effectScale(settings, state.scaleFactor, b);

  updateKernel(tables.kernels[0], blurStrength(settings[lineWidth1], c), state.width, state.height);
  updateKernel(tables.kernels[1], blurStrength(settings[lineWidth2], c), state.width, state.height);

  const int32_t r1 = lineRadius(settings[radius1], c);
  const int32_t r2 = lineRadius(settings[radius2], c);

  // Maps 50 to 0 and 100 to 10; stored before updateLineSet, which gets it only through the line
  // set.
  tables.lineSets[0].diffusion = (settings[diffusion1] - 50) / 5.0;
  updateLineSet(tables.lineSets[0], r1, changeKey1(settings, b), state.width, state.height);
  tables.lineSets[1].diffusion = (settings[diffusion2] - 50) / 5.0;
  updateLineSet(tables.lineSets[1], r2, changeKey2(settings, b), state.width, state.height);

  buildToneCurve(tables.toneCurve, settings[brightness]);
  return 0;
}

}  // namespace lumendrift
