#include "effect/effect_tables.h"

#include <memory>

namespace lumendrift {

EffectTables& effectTables() {
  // Some 120 KB, made once on first use and kept until the module unloads.
  static auto tables = std::make_unique<EffectTables>();
  return *tables;
}

}  // namespace lumendrift
