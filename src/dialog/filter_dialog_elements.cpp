// The filter dialog's elements in their registration order: the controls of settings fields 0
// to 16 (row n of the table is field n's), the buttons, the link and the preview pane. The
// dialog finds a field's control through FilterDialogElements, by field.
#include "dialog/filter_dialog_elements.h"

#include "dialog/filter_dialog.h"
#include "dialog/j_preview.h"
#include "toolkit/element_registry.h"
#include "toolkit/j_ancor.h"
#include "toolkit/j_button.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"

namespace lumendrift {

namespace {

constexpr std::uint32_t kKnobPicture = 121;
constexpr std::uint32_t kLeftValue = packOffset(-28, 7);
constexpr std::uint32_t kRightValue = packOffset(109, 7);
constexpr std::uint32_t kCaptionLeft = packOffset(10, 20);
constexpr std::uint32_t kCaptionAbove = packOffset(90, 20);

struct FieldControl {
  bool slider;
  Rect area;  // a slider's track (left, top, right, bottom); a switch's frame (x, y, width, height)
  std::uint32_t styleOrStrip;
  std::int32_t count;  // switches: the signed count of their strip
  std::uint32_t valueOffset;
  const char* caption;
  std::uint32_t captionOffset;
  const char* hint;
  std::uintptr_t command;  // switches only; sliders always report 2000
};

// Field n's control is row n.
const FieldControl kFieldControls[kFieldCount] = {
    {true, {645, 481, 745, 481}, 5, 0, kLeftValue, "Saturation", kCaptionLeft, "Saturation", 0},
    {false, {808, 564, 10, 10}, 128, -3, 0, "Preview", packOffset(21, 0), "Preview", kPreviewSwitchCommand},
    {false, {683, 51, 22, 22}, 250, -3, 0, "", packOffset(26, 0), "Line Creation Mode", 2000},
    {true, {645, 81, 745, 81}, 4, 0, kLeftValue, "Sharpness", kCaptionAbove, "Sharpness/Intensity", 0},
    {true, {645, 111, 745, 111}, 4, 0, kLeftValue, "Line Width", kCaptionAbove, "Line Width", 0},
    {true, {645, 141, 745, 141}, 4, 0, kLeftValue, "Radius", kCaptionAbove, "Radius of the Effect", 0},
    {false, {803, 51, 22, 22}, 250, -3, 0, "", packOffset(26, 0), "Line Creation Mode", 2000},
    {true, {765, 81, 865, 81}, 4, 0, kRightValue, "", kCaptionLeft, "Sharpness/Intensity", 0},
    {true, {765, 111, 865, 111}, 4, 0, kRightValue, "", kCaptionLeft, "Line Width", 0},
    {true, {765, 141, 865, 141}, 4, 0, kRightValue, "", kCaptionLeft, "Radius of the Effect", 0},
    {true, {645, 451, 745, 451}, 5, 0, kLeftValue, "Brightness", kCaptionLeft, "Brightness Correction", 0},
    {true, {785, 466, 885, 466}, 5, 0, kLeftValue, "Scale", kCaptionLeft, "Scale of the Effect", 0},
    {true, {645, 171, 745, 171}, 5, 0, kLeftValue, "Diffusion", kCaptionAbove, nullptr, 0},
    {true, {765, 171, 865, 171}, 5, 0, kRightValue, "", kCaptionLeft, nullptr, 0},
    {true, {645, 201, 745, 201}, 0x44, 0, kLeftValue, "Depth", kCaptionAbove, "Depth of the Effect", 0},
    {true, {765, 201, 865, 201}, 0x44, 0, kRightValue, "", kCaptionLeft, "Depth of the Effect", 0},
    {false, {655, 55, 22, 22}, 251, -5, 0, "", packOffset(26, 0), "Colorize Mode", 2000},
};

struct ButtonControl {
  Rect area;  // a single point takes its size from the picture
  std::uint32_t picture;
  const char* hint;
  std::uintptr_t command;
};

// Registration indexes 17 to 24.
const ButtonControl kButtons[] = {
    {{753, 558, 753, 558}, 248, "Reset All Settings", kResetCommand},
    {{624, 561, 624, 561}, 200, "Undo Last Operation", kUndoCommand},
    {{652, 561, 652, 561}, 201, "Redo Last Operation", kRedoCommand},
    {{848, 4, 848, 4}, 215, "Help/Tutorial", kHelpCommand},
    {{703, 559, 703, 559}, 211, "Random Settings Generator", kRandomCommand},
    // The performance meter's area: no pictures, only its hint.
    {{5, 625, 43, 640}, 0, "Performance Meter (drawing time in milliseconds)", 0},
    {{847, 594, 877, 624}, 235, "Cancel the filter", kCancelCommand},
    {{799, 594, 829, 624}, 202, "Apply the filter", kApplyCommand},
};

constexpr int kLinkX = 697;
constexpr int kLinkY = 8;
constexpr char kLinkText[] = "www.kestborn.example";
constexpr char kLinkHint[] = "Visit Kestborn Plugins Home Page";

constexpr Rect kPaneArea{5, 21, 605, 621};
constexpr Rect kMeterArea{5, 625, 43, 640};

// The pane takes no mouse input in this dialog: the toolkit's dispatch passes it over.
JPreview* createPane(ElementRegistry& registry) {
  auto* pane = new JPreview(&registry);
  pane->setUp(kPaneArea);
  pane->meterRect = kMeterArea;
  pane->active = 0;
  return pane;
}

}  // namespace

FilterDialogElements createFilterDialogElements(ElementRegistry& registry) {
  FilterDialogElements made;
  for (int field = 0; field < kFieldCount; ++field) {
    const FieldControl& c = kFieldControls[field];
    if (c.slider) {
      auto* slider = new JSlider(&registry, kKnobPicture, c.area, c.styleOrStrip, c.valueOffset, c.caption,
                                 c.captionOffset, c.hint);
      made.sliders[field] = slider;
      made.fields[field] = slider;
    } else {
      auto* selector = new JSelector(&registry, c.area, c.styleOrStrip, c.captionOffset, c.caption, 0, c.count, c.hint,
                                     c.command, 0, nullptr);
      made.selectors[field] = selector;
      made.fields[field] = selector;
    }
  }
  for (const ButtonControl& b : kButtons)
    (new JButton(&registry, b.hint))->setUpButton(b.area, b.picture, b.picture, b.command);
  new JAncor(&registry, kLinkHint, kLinkX, kLinkY, kLinkText, kLinkCommand);
  made.pane = createPane(registry);
  return made;
}

}  // namespace lumendrift
