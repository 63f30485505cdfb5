// Any 64 bytes as a stored preset: acceptance, the version-1 upgrade, unpacking, sealing and a
// tiny render of the accepted record. A byte after the record, when odd, seals the record first
// (with the version it claims), so that the fuzzer reaches past the checksum. A record sealed
// as the last used setting is (marker cleared, current version) must load again, and to the
// same settings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "effect/effect_settings.h"
#include "effect/field_packing.h"
#include "effect/render_driver.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "fuzz_check.h"
#include "presets/preset_blob.h"

namespace {

using namespace lumendrift;

constexpr int32_t kWidth = 5;
constexpr int32_t kHeight = 4;

class QuietHost final : public FinalRenderHost {
 public:
  bool abortRequested() override { return false; }
  void reportProgress(int32_t, int32_t) override {}
};

bool sameFields(const EffectSettings& a, const EffectSettings& b) {
  for (int field = 0; field < kFieldCount; ++field)
    if (a[field] != b[field]) return false;
  return true;
}

// A 5 x 4 render of the record over a small gradient, on one thread: it must finish.
void renderTiny(const PresetBlob& record, int32_t planes) {
  static WorkingBufferSet buffers;
  if (!buffers.allocated()) FUZZ_CHECK(buffers.allocate(kWidth, kHeight));
  std::vector<uint8_t> source(size_t(kWidth) * kHeight * planes);
  for (size_t n = 0; n < source.size(); ++n) source[n] = static_cast<uint8_t>(n * 37 + 11);
  std::vector<uint8_t> destination(source.size());
  auto state = std::make_unique<RenderState>();
  state->buffers = buffers.views();
  state->threads = 1;
  state->runCounter = record.bytes[6] & 15;
  const HostImage image{source.data(), destination.data(), nullptr, planes, kWidth, kHeight, kWidth * planes, kWidth};
  QuietHost host;
  FUZZ_CHECK(renderFinal(*state, record.data(), image, 1.0f, host) == kRenderDone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PresetBlob blob;
  std::memcpy(blob.data(), data, size < kPresetLength ? size : kPresetLength);
  const uint8_t options = size > kPresetLength ? data[kPresetLength] : 0;
  if (options & 1) sealPreset(blob.data(), kProductTag, blob.bytes[kFormatVersionByte]);

  if (!presetIntact(blob.data())) return 0;
  const uint8_t version = blob.bytes[kFormatVersionByte];
  FUZZ_CHECK(acceptPreset(kProductTag, blob.data()));
  // The upgrade keeps the record loadable and its version as it was.
  FUZZ_CHECK(presetIntact(blob.data()));
  FUZZ_CHECK(blob.bytes[kFormatVersionByte] == version);

  const EffectSettings settings = unpackPreset(blob);
  if (version == 1) FUZZ_CHECK(settings[colorizeMode] == 0);

  // Packing what was unpacked and unpacking it again gives the same settings.
  const PresetBlob packed = packPreset(settings);
  FUZZ_CHECK(presetIntact(packed.data()));
  FUZZ_CHECK(!presetMarked(packed.data()));
  FUZZ_CHECK(sameFields(unpackPreset(packed), settings));

  // The accepted record sealed as it is stored after a run reloads to the same settings.
  PresetBlob sealed = blob;
  setRecordBit(sealed.data(), kMarkerBit, false);
  sealPreset(sealed.data());
  FUZZ_CHECK(presetIntact(sealed.data()));
  FUZZ_CHECK(!presetMarked(sealed.data()));
  FUZZ_CHECK(sealed.bytes[kFormatVersionByte] == kFormatVersion);
  FUZZ_CHECK(acceptPreset(kProductTag, sealed.data()));
  FUZZ_CHECK(presetIntact(sealed.data()));
  FUZZ_CHECK(sameFields(unpackPreset(sealed), settings));

  renderTiny(blob, options & 2 ? 4 : 3);
  return 0;
}
