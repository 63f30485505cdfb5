// Hosts as they really are, as a table: each row is a way a real host fills the filter record
// or hands its image over, what the plug-in must answer, and what the host's buffers hold
// afterwards. The table runs twice: with the host's buffers on the heap, and with every
// buffer (input, output, mask) ending flush against a no-access page, so that a byte read or
// written past any buffer's end faults at once.
#include <gtest/gtest.h>

#include <cfenv>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "effect/render_setup.h"
#include "engine_render.h"
#include "host/abi/host_constants.h"
#include "plugin_under_test.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "settings_view.h"
#include "test_host.h"

// The entry linked into the test program (not the plug-in file) shows its dialog through the
// portable backend of this very program, which the test can drive.
#if !defined(_WIN32) && !defined(LUMENDRIFT_PLUGIN_FILE)
#define LUMENDRIFT_LINKED_DIALOG 1
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_template.h"
#include "host/plugin_state.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_ui.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#endif

namespace lumendrift::testing {
namespace {

constexpr OSErr kNotSent = 1;  // the host did not send that request

// How the host drives the requests.
enum class Flow {
  run,                   // prepare, start, continue when the start succeeded, finish
  startOnly,             // prepare, start (refused: nothing is handed over), finish
  continueAnyway,        // the start is refused; the host hands all its planes over and continues
  continueWithoutStart,  // a continue over the image handed over, with no start request before it
};

// What the host's buffers hold after the run.
enum class Outcome {
  rendered,   // the output rows hold the engine's render of the pixels handed over
  untouched,  // every buffer byte for byte as it was handed over
  nothing,    // no buffers were handed over
};

// The host's picture and the setting scripted for it.
struct PictureSpec {
  int32_t width, height, planes;
  bool mask;
  const char* preset;
};

struct Behaviour {
  const char* name;
  PictureSpec picture;
  void (*describe)(TestHost&);        // the record before the requests; none: the ordinary host
  TestHost::Delivery delivery;        // how the image is handed over
  void (*beforeContinue)(TestHost&);  // what the host changes after the handover; none: nothing
  Flow flow;
  int16_t askedPlanes;  // the planes the start request must ask for; 0: not checked
  OSErr start, proceed;
  Outcome outcome;
};

constexpr int32_t kBigWidth = 40000;

// 111 bytes a row; a big document, with a setting without tracing that keeps it quick.
constexpr PictureSpec kRgb{37, 23, 3, false, "LINES"};
constexpr PictureSpec kMasked{37, 23, 3, true, "LINES"};
constexpr PictureSpec kFourPlanes{37, 23, 4, false, "LINES"};
constexpr PictureSpec kFivePlanes{37, 23, 5, false, "LINES"};
constexpr PictureSpec kEmpty{0, 0, 3, false, "LINES"};
constexpr PictureSpec kBig{kBigWidth, 300, 3, false, "UNSHARP_MASK"};

// The ways of handing the image over.
constexpr TestHost::Delivery kAsAsked{};
constexpr TestHost::Delivery kOneBuffer{.oneBuffer = true};
constexpr TestHost::Delivery kThreePlanes{.hiPlane = 2};
constexpr TestHost::Delivery kAllFivePlanes{.hiPlane = 4};
constexpr TestHost::Delivery kPixelsOfFiveBytes{.columnBytes = 5};
constexpr TestHost::Delivery kSixteenBits{.planeBytes = 2};
constexpr TestHost::Delivery kOutputRowsOf124{.outRowPadding = 13, .maskRowPadding = 3};
constexpr TestHost::Delivery kOutputRowsOf127{.outRowPadding = 16};
constexpr TestHost::Delivery kInputRowsOf116{.inRowPadding = 5};
constexpr TestHost::Delivery kSelectionBounds{.rect = host::VRect{5, 7, 17, 29}};
constexpr TestHost::Delivery kTileOf14Rows{.rect = host::VRect{0, 0, 14, 37}};

// Records as hosts describe other images.
void editableTransparency(TestHost& host) { host.record.filterCase = filterCaseEditableTransparencyNoSelection; }
void cmyk(TestHost& host) { host.record.imageMode = plugInModeCMYKColor; }
void lab(TestHost& host) { host.record.imageMode = plugInModeLabColor; }
void multichannel(TestHost& host) { host.record.imageMode = plugInModeMultichannel; }
void rgb48(TestHost& host) {
  host.record.imageMode = plugInModeRGB48;
  host.record.depth = 16;
}
void depth16(TestHost& host) { host.record.depth = 16; }
void roundsTowardZero(TestHost& host) { host.roundingMode = FE_TOWARDZERO; }
void widthBeyond16Bits(TestHost& host) {
  host.record.imageSize.h = static_cast<int16_t>(kBigWidth);
  host.record.filterRect.right = static_cast<int16_t>(kBigWidth);
}
void bigDocumentClamped(TestHost& host) { host.offerBigDocument(TestHost::SmallFields::clamped); }
void bigDocumentTruncated(TestHost& host) { host.offerBigDocument(TestHost::SmallFields::truncated); }

// What a host changes between the handover and the continue request.
void dropInput(TestHost& host) { host.record.inData = nullptr; }
void dropOutput(TestHost& host) { host.record.outData = nullptr; }

const Behaviour kBehaviours[] = {
    {"TheIdealHost", kMasked, nullptr, kAsAsked, nullptr, Flow::run, 3, noErr, noErr, Outcome::rendered},
    // One buffer for input and output (inData == outData, one row stride): rendered in place.
    {"OneBufferForInputAndOutput", kMasked, nullptr, kOneBuffer, nullptr, Flow::run, 3, noErr, noErr,
     Outcome::rendered},
    // Editable transparency: the start asks for 4 planes, the host has only its 3 and delivers
    // them (inHiPlane 2, inColumnBytes 3); the plug-in renders the layout it got.
    {"TransparencyAskedButThreePlanesDelivered", kRgb, editableTransparency, kThreePlanes, nullptr, Flow::run, 4, noErr,
     noErr, Outcome::rendered},
    // Part of the image: a selection's bounds, or a tile of 14 rows, instead of the whole.
    {"SelectionBoundsDelivered", kMasked, nullptr, kSelectionBounds, nullptr, Flow::run, 3, noErr, filterBadParameters,
     Outcome::untouched},
    {"TileOf14RowsDelivered", kRgb, nullptr, kTileOf14Rows, nullptr, Flow::run, 3, noErr, filterBadParameters,
     Outcome::untouched},
    // Output rows longer than the input's 111 bytes: 124 and 127; input rows of 116 bytes.
    // The padding keeps what it held.
    {"OutputRowsOf124Bytes", kMasked, nullptr, kOutputRowsOf124, nullptr, Flow::run, 3, noErr, noErr,
     Outcome::rendered},
    {"OutputRowsOf127Bytes", kRgb, nullptr, kOutputRowsOf127, nullptr, Flow::run, 3, noErr, noErr, Outcome::rendered},
    {"InputRowsOf116Bytes", kMasked, nullptr, kInputRowsOf116, nullptr, Flow::run, 3, noErr, noErr, Outcome::rendered},
    // Modes and depths other than 8-bit RGB are refused at the start; a host that hands its
    // planes over and continues all the same gets no render either.
    {"CmykImage", kFourPlanes, cmyk, kAsAsked, nullptr, Flow::continueAnyway, 0, filterBadMode, filterBadParameters,
     Outcome::untouched},
    {"LabImage", kRgb, lab, kAsAsked, nullptr, Flow::continueAnyway, 0, filterBadMode, filterBadParameters,
     Outcome::untouched},
    {"MultichannelImage", kFivePlanes, multichannel, kAsAsked, nullptr, Flow::continueAnyway, 0, filterBadMode,
     filterBadParameters, Outcome::untouched},
    {"SixteenBitRgbImage", kRgb, rgb48, kSixteenBits, nullptr, Flow::continueAnyway, 0, filterBadMode,
     filterBadParameters, Outcome::untouched},
    {"SixteenBitDepthInRgbMode", kRgb, depth16, kSixteenBits, nullptr, Flow::continueAnyway, 0, filterBadMode,
     filterBadParameters, Outcome::untouched},
    // RGB with two extra channels, all five interleaved whatever was asked: planes 0 .. 4
    // delivered, or the planes asked in pixels of 5 bytes.
    {"AllFivePlanesInterleaved", kFivePlanes, nullptr, kAllFivePlanes, nullptr, Flow::run, 4, noErr,
     filterBadParameters, Outcome::untouched},
    {"AskedPlanesInPixelsOfFiveBytes", kFivePlanes, nullptr, kPixelsOfFiveBytes, nullptr, Flow::run, 4, noErr,
     filterBadParameters, Outcome::untouched},
    // The host's thread rounds toward zero: the same pixels, and the host's rounding after each call.
    {"HostThreadRoundsTowardZero", kMasked, roundsTowardZero, kAsAsked, nullptr, Flow::run, 3, noErr, noErr,
     Outcome::rendered},
    // Requests out of order or incomplete.
    {"ContinueWithoutStart", kRgb, nullptr, kAsAsked, nullptr, Flow::continueWithoutStart, 0, kNotSent,
     filterBadParameters, Outcome::untouched},
    {"ContinueWithoutInput", kRgb, nullptr, kAsAsked, dropInput, Flow::run, 3, noErr, filterBadParameters,
     Outcome::untouched},
    {"ContinueWithoutOutput", kRgb, nullptr, kAsAsked, dropOutput, Flow::run, 3, noErr, filterBadParameters,
     Outcome::untouched},
    {"EmptyImage", kEmpty, nullptr, kAsAsked, nullptr, Flow::startOnly, 0, filterBadParameters, kNotSent,
     Outcome::nothing},
    // A width that does not fit 16 bits, from a host that offers no big-document record.
    {"WidthBeyond16BitsWithoutBigDocument", kRgb, widthBeyond16Bits, kAsAsked, nullptr, Flow::startOnly, 0,
     filterBadParameters, kNotSent, Outcome::nothing},
    // Big documents: the size and the rectangles in the 32-bit fields, the 16-bit ones clamped
    // or left as garbage; the plug-in asks through the 32-bit rectangles for the whole image.
    {"BigDocumentWithClampedSmallFields", kBig, bigDocumentClamped, kAsAsked, nullptr, Flow::run, 3, noErr, noErr,
     Outcome::rendered},
    {"BigDocumentWithTruncatedSmallFields", kBig, bigDocumentTruncated, kAsAsked, nullptr, Flow::run, 3, noErr, noErr,
     Outcome::rendered},
    {"BigDocumentRecordForASmallImage", kMasked, bigDocumentClamped, kAsAsked, nullptr, Flow::run, 3, noErr, noErr,
     Outcome::rendered},
};

void PrintTo(const Behaviour& row, std::ostream* out) { *out << row.name; }

std::vector<uint8_t> blobOf(const char* presetName) {
  const PresetBlob blob = builtinPresetBlob(*findBuiltinPreset(presetName));
  return {blob.bytes.begin(), blob.bytes.end()};
}

::testing::AssertionResult isRect(const host::VRect& r, const host::VRect& expected) {
  if (r.top == expected.top && r.left == expected.left && r.bottom == expected.bottom && r.right == expected.right)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << r.top << ", " << r.left << ", " << r.bottom << ", " << r.right
                                       << ") instead of (" << expected.top << ", " << expected.left << ", "
                                       << expected.bottom << ", " << expected.right << ")";
}

// What a start request would have asked of a host that gives all its planes.
void askAsAStartWould(TestHost& host) {
  const host::Rect whole{0, 0, host.record.imageSize.v, host.record.imageSize.h};
  host.record.inRect = host.record.outRect = whole;
  if (host.record.haveMask) host.record.maskRect = whole;
  host.record.inLoPlane = host.record.outLoPlane = 0;
  host.record.inHiPlane = host.record.outHiPlane = static_cast<int16_t>(host.record.planes - 1);
}

BufferLayout layoutOf(const TestHost& host, int32_t rowBytes) {
  return {host.delivered().width, host.delivered().height, host.delivered().planes, host.handedLayout().columnBytes,
          rowBytes};
}

using Param = std::tuple<Behaviour, bool>;

class HostBehaviours : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override { startWithEmptySettings(); }
};

TEST_P(HostBehaviours, AnswerAndBuffers) {
  const auto& [row, guarded] = GetParam();
  const PictureSpec& picture = row.picture;
  TestHost host(pluginEntry(), makePicture(picture.width, picture.height, picture.planes, picture.mask));
  if (row.describe) row.describe(host);
  host.delivery = row.delivery;
  host.delivery.guarded = guarded;
  const std::vector<uint8_t> setting = blobOf(picture.preset);
  host.setScriptedRecord(setting.data());

  OSErr start = kNotSent, proceed = kNotSent;
  if (row.flow == Flow::continueWithoutStart) {
    EXPECT_EQ(host.send(filterSelectorFinish), noErr);  // whatever an earlier run left is freed
  } else {
    EXPECT_EQ(host.send(filterSelectorPrepare), noErr);
    start = host.send(filterSelectorStart);
  }
  if (start == noErr) {
    const TestHost::Ask& ask = host.lastAsk();
    const host::VRect whole{0, 0, picture.height, picture.width};
    EXPECT_EQ(ask.coordinates32, host.record.bigDocumentData != nullptr);
    EXPECT_TRUE(isRect(ask.in, whole)) << "inRect";
    EXPECT_TRUE(isRect(ask.out, whole)) << "outRect";
    if (picture.mask) {
      EXPECT_TRUE(isRect(ask.mask, whole)) << "maskRect";
    }
    if (row.askedPlanes != 0) {
      EXPECT_EQ(ask.inLoPlane, 0);
      EXPECT_EQ(ask.outLoPlane, 0);
      EXPECT_EQ(ask.inHiPlane, row.askedPlanes - 1);
      EXPECT_EQ(ask.outHiPlane, row.askedPlanes - 1);
    }
  }
  if (row.flow == Flow::continueAnyway || row.flow == Flow::continueWithoutStart) {
    askAsAStartWould(host);
    host.handOver();
  }
  if (row.beforeContinue) row.beforeContinue(host);
  if (row.flow != Flow::startOnly && (start == noErr || row.flow != Flow::run))
    proceed = host.send(filterSelectorContinue);
  EXPECT_EQ(host.send(filterSelectorFinish), noErr);

  EXPECT_EQ(start, row.start);
  EXPECT_EQ(proceed, row.proceed);
  EXPECT_EQ(host.badDisposals, 0);
  EXPECT_EQ(host.roundingChanged, 0) << "the host's rounding was changed";
  if (row.outcome == Outcome::nothing) {
    EXPECT_TRUE(host.outputBuffer().empty());
    EXPECT_TRUE(host.progress.empty());
    return;
  }
  ASSERT_FALSE(host.outputBuffer().empty()) << "the host handed nothing over";
  const BufferLayout input = layoutOf(host, host.handedLayout().inRowBytes);
  const BufferLayout output = layoutOf(host, host.handedLayout().outRowBytes);
  const BufferLayout mask{host.delivered().width, host.delivered().height, 1, 1, host.handedLayout().maskRowBytes};
  if (!row.delivery.oneBuffer) {
    EXPECT_TRUE(sameBuffer(host.handedInput(), host.inputBuffer(), input)) << "input";
  }
  if (picture.mask) {
    EXPECT_TRUE(sameBuffer(host.handedMask(), host.maskBuffer(), mask)) << "mask";
  }
  if (row.outcome == Outcome::untouched) {
    EXPECT_TRUE(sameBuffer(host.handedOutput(), host.outputBuffer(), output)) << "output";
    EXPECT_TRUE(host.progress.empty());
    EXPECT_EQ(host.writersOpened, 0);
    EXPECT_EQ(readSetting("Last Used"), std::nullopt);
    return;
  }
  const HostPicture& given = host.delivered();
  const std::vector<uint8_t> render =
      engineRender(given, setting.data(), host.lastRunCounter(), renderScaleFor(given.width, given.height));
  EXPECT_TRUE(sameBuffer(laidOut(render, output, host.handedOutput()), host.outputBuffer(), output)) << "output";
  EXPECT_EQ(host.descriptorItems().size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostBehaviours, ::testing::Combine(::testing::ValuesIn(kBehaviours), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_GuardedBuffers" : "_HeapBuffers");
                         });

#if defined(LUMENDRIFT_LINKED_DIALOG)
// One buffer for input and output with the dialog shown (the scripting parameters ask for it),
// on the heap and against a no-access page: Escape leaves the buffer byte for byte as it was,
// Enter renders the applied setting into it in place. (The Windows files: plugin_dialog_test.)
class OneBufferUnderTheDialog : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { startWithEmptySettings(); }
};

TEST_P(OneBufferUnderTheDialog, IsKeptOnEscapeAndRenderedInPlaceOnEnter) {
  const bool guarded = GetParam();
  namespace portable = platform::portable;
  static const InstanceHandle module = [] {
    portable::ModuleDescription description;
    description.fileName = "/usr/lib/lumendrift/liblumendrift_plugin.so";
    description.dialogs[kFilterDialogTemplate] = filterDialogTemplate();
    return portable::createModule(description);
  }();
  const InstanceHandle previousModule = pluginState().moduleInstance;
  pluginState().moduleInstance = module;
  portable::setScreenSize(1280, 1024);
  setMessageBoxEcho(false);
  struct Case {
    const char* name;
    WParam key;
    OSErr result;
  } cases[] = {{"Escape", 0x1B, userCanceledErr}, {"Enter", 0x0D, noErr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host(pluginEntry(), makePicture(64, 48, 3, true));
    host.delivery.oneBuffer = true;
    host.delivery.guarded = guarded;
    host.setScriptedRecord(blobOf("ROUNDED").data());
    host.descriptorParameters.playInfo = plugInDialogDisplay;
    bool pressed = false;
    portable::setDialogDriver([&](WindowHandle dialog) {
      if (pressed) return false;
      pressed = platform::postMessage(dialog, WM_KEYDOWN, c.key, 0);
      return true;
    });
    const TestHost::RunResults results = host.runFilter();
    portable::setDialogDriver({});
    EXPECT_TRUE(pressed) << "no dialog appeared";
    EXPECT_EQ(results.proceed, c.result);
    expectOneBufferOutcome(host, c.result);
  }
  setMessageBoxEcho(true);
  pluginState().moduleInstance = previousModule;
}

INSTANTIATE_TEST_SUITE_P(Buffers, OneBufferUnderTheDialog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "GuardedBuffer" : "HeapBuffer";
                         });
#endif

}  // namespace
}  // namespace lumendrift::testing
