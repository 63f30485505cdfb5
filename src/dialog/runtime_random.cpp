/*
 * Keeps one generator that seeding and drawing share, so a seed fixes the sequence of draws after
 * it.
 */
#include "dialog/runtime_random.h"

namespace lumendrift {
namespace {

RuntimeRandom& processGenerator() {
  static RuntimeRandom generator;
  return generator;
}

}  // namespace

void seedRuntimeRandom(uint32_t seed) { processGenerator().seed(seed); }

int32_t runtimeRandom() { return processGenerator().next(); }

}  // namespace lumendrift
