#include "effect/effect_tables.h"

#include <memory>

namespace lumendrift {
namespace {

// Some 120 KB, made once on first use and kept until the module unloads.
EffectTables& instance() {
  static auto tables = std::make_unique<EffectTables>();
  return *tables;
}

}  // namespace

EffectTables& effectTables() { return instance(); }

void resetEffectTables() {
  EffectTables& tables = instance();
  std::destroy_at(&tables);
  std::construct_at(&tables);  // in place: no table-sized temporary on the stack
}

}  // namespace lumendrift
