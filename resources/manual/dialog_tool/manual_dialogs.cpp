// Paints the manual's pictures of the plug-in's two dialogs and writes its page of presets with
// the values of every built-in preset, all from the plug-in's own dialog code running on the
// portable backend: the filter dialog opens on the sample image, each built-in preset is chosen
// from its list in turn and every control is read as the dialog shows it, then the dialog is
// pictured with one preset and the save dialog is opened through the list's last entry.
//
//   lumendrift-manual-dialogs SAMPLE.png PAGE_IN PAGE_OUT PICTURE_FOLDER
//
// Writes PICTURE_FOLDER/filter_dialog.png and PICTURE_FOLDER/save_dialog.png, and PAGE_OUT:
// PAGE_IN with its two marker lines replaced by the pictures of the built-in presets (files
// pictures/presets/<resource name in lower case>.png, which the picture tool paints) and by the
// table of their values.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "artwork/portable_artwork.h"
#include "dialog/filter_dialog.h"
#include "dialog/filter_dialog_owner.h"
#include "dialog/filter_dialog_template.h"
#include "dialog/save_preset_dialog.h"
#include "effect/effect_settings.h"
#include "effect/render_state.h"
#include "effect/working_buffers.h"
#include "image_io/png_file.h"
#include "platform/dialog_controls.h"
#include "platform/portable/message_box_script.h"
#include "platform/portable/portable_ui.h"
#include "platform/portable/registry_store.h"
#include "platform/registry.h"
#include "platform/surface.h"
#include "platform/ui_constants.h"
#include "platform/window.h"
#include "plugin_presets/portable_presets.h"
#include "presets/builtin_presets.h"
#include "presets/preset_blob.h"
#include "presets/settings_store.h"
#include "toolkit/j_selector.h"
#include "toolkit/j_slider.h"

namespace lumendrift {
namespace {

namespace portable = platform::portable;

// Both dialogs are closed by posting this key, which is why main expects runFilterDialog to return
// kDialogCancelled.
constexpr WParam kEscapeKey = 0x1B;
// The preset the dialog is pictured with, and the name typed into the save dialog's field.
constexpr char kPicturedPreset[] = "Neon Light";
constexpr char kTypedName[] = "Neon Dusk";
// The marker lines of the page that the generated parts replace.
constexpr char kGalleryMarker[] = "<!-- built-in presets: pictures -->";
constexpr char kValuesMarker[] = "<!-- built-in presets: values -->";

// Ends the whole program with status 1, also from inside the dialog driver and the message box
// responder. std::exit does not unwind the stack, so local objects are not destroyed; callers rely
// on it never returning and put no return after it.
[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "lumendrift-manual-dialogs: %s\n", message.c_str());
  std::exit(1);
}

// One built-in preset as the dialog showed it after it was chosen from the list.
struct ShownPreset {
  std::string name;
  // Relative to the page, since the gallery uses it unchanged as both link and image source.
  std::string pictureFile;
  int shown[kFieldCount] = {};  // sliders: the number beside the knob; switches: the cell index
};

// The artwork supplies only the pictures, so the file name, both dialog templates and the built-in
// preset resources are added before the module is created from the description.
InstanceHandle pluginModule() {
  portable::ModuleDescription description = pluginArtworkModule();
  description.fileName = "C:\\Hosts\\Plug-ins\\Kestborn\\Lumendrift.8bf";
  description.dialogs[kFilterDialogTemplate] = filterDialogTemplate();
  description.dialogs[kSavePresetTemplate] = savePresetDialogTemplate();
  addBuiltinPresetResources(description);
  return portable::createModule(description);
}

std::string listText(WindowHandle dialog, std::int32_t control, std::int32_t index) {
  // Zeroed first, so a call that writes nothing gives an empty string and not stray bytes.
  char text[400] = {};
  platform::listEntryText(dialog, control, index, text, sizeof text);
  return text;
}

std::string itemText(WindowHandle dialog, std::int32_t control) {
  char text[400] = {};
  platform::itemText(dialog, control, text, sizeof text);
  return text;
}

// The portable backend draws no face for the platform's own controls, the two drop-down lists;
// they are drawn here as a closed drop-down list looks: a white field with a frame, the entry's
// text and the button with its arrow. A list with the keyboard focus shows its entry selected.
void drawDropDown(WindowHandle dialog, std::int32_t control, const std::string& text, bool showFocus) {
  const WindowHandle item = platform::dialogItem(dialog, control);
  if (item == nullptr) fail("the dialog has no control " + std::to_string(control));
  const Rect screen = platform::windowRect(item);
  // The control's rectangle is in screen coordinates while the drawing goes to the dialog's own
  // surface, so its corner is converted first. Only the left, top and width are taken from the
  // control; the height is fixed at that of a closed list.
  const Point corner = platform::screenToClient(dialog, {screen.left, screen.top});
  const int height = 21;
  const Rect field{corner.x, corner.y, corner.x + screen.width(), corner.y + height};
  const SurfaceHandle surface = platform::windowSurface(dialog);
  // Right and bottom are exclusive, as in the rectangles passed in. Filling the whole field and
  // then the same field one pixel smaller on each side therefore leaves a frame one pixel wide.
  auto fill = [&](int left, int top, int right, int bottom, Colour colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) platform::setPixel(surface, x, y, colour);
  };
  fill(field.left, field.top, field.right, field.bottom, 0x7A7A7A);
  fill(field.left + 1, field.top + 1, field.right - 1, field.bottom - 1, 0xFFFFFF);
  const int buttonLeft = field.right - 18;
  fill(buttonLeft, field.top + 1, field.right - 1, field.bottom - 1, 0xE6E6E6);
  fill(buttonLeft, field.top + 1, buttonLeft + 1, field.bottom - 1, 0xB4B4B4);
  const int arrowX = buttonLeft + 9, arrowY = field.top + 9;
  // Each row loses one pixel at both ends: row 0 covers arrowX - 3 to arrowX + 3, seven pixels,
  // and row 3 only arrowX itself, which makes a triangle pointing down.
  for (int row = 0; row < 4; ++row) fill(arrowX - 3 + row, arrowY + row, arrowX + 4 - row, arrowY + row + 1, 0x202020);
  const bool focused = showFocus && portable::focusedWindow() == item;
  if (focused) fill(field.left + 3, field.top + 3, buttonLeft - 2, field.bottom - 3, 0xD77800);
  const FontHandle font = platform::createFont(13, false, "MS Sans Serif");
  const FontHandle previous = platform::selectFont(surface, font);
  platform::setTextColour(surface, focused ? 0xFFFFFF : 0x000000);
  platform::setBackgroundMode(surface, TRANSPARENT);
  const int length = static_cast<int>(text.size());
  const Size extent = platform::measureText(surface, text.c_str(), length);
  // Centres the text by its measured height: 13 pixels of text in the 21 of the field start 4
  // below its top.
  platform::drawText(surface, field.left + 4, field.top + (height - extent.cy) / 2, text.c_str(), length);
  // The previous font goes back before the new one is deleted, because a font must not be deleted
  // while a surface still has it selected. The surface is released last, after everything that
  // uses it.
  platform::selectFont(surface, previous);
  platform::deleteFont(font);
  platform::releaseWindowSurface(dialog, surface);
}

// A picture that cannot be written ends the run, and since the page is written last, no new page
// appears without its dialog pictures.
void savePicture(const portable::Picture& picture, const std::string& path) {
  std::string error;
  if (!portable::savePng(picture, path, &error)) fail("cannot write '" + path + "': " + error);
}

// What the driver does, one step each time the innermost dialog falls idle.
class Session {
 public:
  explicit Session(std::string pictures) : pictures_(std::move(pictures)) {}

  // Called with whichever dialog is innermost; the preset name control, looked for first, tells
  // the save dialog from the filter dialog. Each call does one piece of work and returns, so that
  // the dialog can handle the choice, repaint or key before the next call looks at the outcome.
  bool step(WindowHandle dialog) {
    if (platform::dialogItem(dialog, kPresetNameControl) != nullptr) return saveDialogStep(dialog);
    FilterDialogOwner& owner = *openFilterDialog();
    switch (phase_) {
      case Phase::findPresets:
        // Keeps the positions of the built-in presets only, as the list has other entries too,
        // such as the last one that opens the save dialog. The count is then compared with the
        // table, so a preset missing from the list stops the run instead of missing from the page.
        for (std::int32_t i = 0; i < platform::listEntryCount(dialog, kPresetListControl); ++i)
          if (findBuiltinPreset(listText(dialog, kPresetListControl, i)) != nullptr) builtinEntries_.push_back(i);
        if (builtinEntries_.size() != builtinPresets().size())
          fail("the preset list holds " + std::to_string(builtinEntries_.size()) + " built-in presets, the table " +
               std::to_string(builtinPresets().size()));
        phase_ = Phase::choosePreset;
        // Nothing in the dialog has changed yet, so the next phase runs at once instead of waiting
        // for another idle call.
        return step(dialog);
      case Phase::choosePreset:
        // The number of rows already read is also the index of the next preset: after two rows,
        // builtinEntries_[2] is chosen. No separate counter is kept, so exactly one row must be
        // added for each choice.
        portable::chooseListEntry(dialog, kPresetListControl, builtinEntries_[shown.size()]);
        phase_ = Phase::readPreset;
        return true;
      case Phase::readPreset:
        readControls(dialog, owner);
        if (shown.size() < builtinEntries_.size()) {
          phase_ = Phase::choosePreset;
          return step(dialog);
        }
        portable::chooseListEntry(dialog, kPresetListControl,
                                  platform::findListEntry(dialog, kPresetListControl, -1, kPicturedPreset));
        phase_ = Phase::repaint;
        return true;
      case Phase::repaint:
        // The strip at the top is cleared by the timer that each preview render sets.
        portable::advanceClock(100);
        // Only asks for the repaint; the picture is taken in the next step, once the dialog has
        // painted itself without the strip.
        platform::invalidateRect(dialog, nullptr, false);
        phase_ = Phase::pictureDialog;
        return true;
      case Phase::pictureDialog: {
        const std::string entry =
            listText(dialog, kPresetListControl, platform::listSelection(dialog, kPresetListControl));
        // Compares the full name, so a search that found nothing or stopped at another entry
        // cannot give a picture of the wrong preset.
        if (entry != kPicturedPreset) fail("the list shows '" + entry + "', not " + kPicturedPreset);
        // Drawn immediately before the picture is taken, because it is not part of the dialog's
        // own painting and a later repaint could cover it.
        drawDropDown(dialog, kPresetListControl, entry, true);
        savePicture(portable::windowPicture(dialog), pictures_ + "/filter_dialog.png");
        portable::chooseListEntry(dialog, kPresetListControl, platform::listEntryCount(dialog, kPresetListControl) - 1);
        // The save dialog's first step insists on this phase. If the filter dialog is the next to
        // fall idle instead, the save dialog never opened and the run fails.
        phase_ = Phase::saveDialog;
        return true;
      }
      case Phase::saveDialog:
        fail("the list's last entry did not open the save dialog");
      case Phase::close:
        // Posted, not handled here, so this step returns before the dialog closes.
        platform::postMessage(dialog, WM_KEYDOWN, kEscapeKey, 0);
        phase_ = Phase::done;
        return true;
      case Phase::done:
        return false;
    }
    // Not reached, as each phase above returns or ends the program; it gives the function a return
    // value on every path the compiler sees.
    return false;
  }

  // True as soon as the closing key has been posted, not when the dialog has gone, so main checks
  // the dialog's result as well.
  bool finished() const { return phase_ == Phase::done; }

  std::vector<ShownPreset> shown;

 private:
  // The phases run in this order, except that choosePreset and readPreset alternate until every
  // built-in preset has a row. The save dialog is handled entirely within saveDialog, and its last
  // step sets close for the filter dialog beneath it.
  enum class Phase { findPresets, choosePreset, readPreset, repaint, pictureDialog, saveDialog, close, done };

  void readControls(WindowHandle dialog, FilterDialogOwner& owner) {
    // The name is read back from the list, not assumed from the index chosen, so the row is
    // labelled with what the dialog really shows.
    const std::string name = listText(dialog, kPresetListControl, platform::listSelection(dialog, kPresetListControl));
    const BuiltinPreset* preset = findBuiltinPreset(name);
    if (preset == nullptr) fail("the list shows '" + name + "' after a built-in preset was chosen");
    ShownPreset row;
    row.name = name;
    row.pictureFile = std::string(preset->resourceName);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : row.pictureFile) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    row.pictureFile = "pictures/presets/" + row.pictureFile + ".png";
    for (int field = 0; field < kFieldCount; ++field) {
      if (JSlider* slider = owner.elements.sliders[field]) {
        // The result is dropped: the call is made for its effect on shownX, which is read next, so
        // the two lines must keep this order.
        slider->valueTextX();
        row.shown[field] = slider->shownX;
      } else if (JSelector* selector = owner.elements.selectors[field]) {
        row.shown[field] = selector->cellIndex;
      }
    }
    shown.push_back(row);
  }

  // Takes two calls: the first types the name and asks for a repaint, the second takes the picture
  // and posts Escape. That also moves the phase on, so a third call means the dialog did not
  // close, and the run fails.
  bool saveDialogStep(WindowHandle dialog) {
    if (phase_ != Phase::saveDialog) fail("the save dialog stayed open");
    if (!typed_) {
      typed_ = true;
      platform::setItemText(dialog, kPresetNameControl, kTypedName);
      platform::invalidateRect(dialog, nullptr, false);
      return true;
    }
    // Draws the text the control holds, not the constant, so the picture shows what was really
    // accepted.
    drawDropDown(dialog, kPresetNameControl, itemText(dialog, kPresetNameControl), false);
    savePicture(portable::windowPicture(dialog), pictures_ + "/save_dialog.png");
    platform::postMessage(dialog, WM_KEYDOWN, kEscapeKey, 0);
    phase_ = Phase::close;
    return true;
  }

  std::string pictures_;
  Phase phase_ = Phase::findPresets;
  // Positions in the preset list, in list order; they hold only while the list's entries stay as
  // they were in findPresets.
  std::vector<std::int32_t> builtinEntries_;
  bool typed_ = false;
};

// --- the page ----------------------------------------------------------------------------

std::string escaped(const std::string& text) {
  // Builds a new string in a single pass, so the ampersand of an entity just written is not
  // escaped again. Double quotes are replaced because names also go into quoted attributes.
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// A number as the page writes it: a true minus sign before negative ones.
std::string number(int value) { return value < 0 ? "&minus;" + std::to_string(-value) : std::to_string(value); }

std::string gallery(const std::vector<ShownPreset>& presets) {
  std::ostringstream out;
  out << "<table class=\"gallery presets\">\n";
  std::vector<std::string> cells;
  cells.push_back(
      "<td><a href=\"pictures/sample.png\"><img src=\"pictures/sample.png\" alt=\"The sample picture\"></a>"
      "<br>The sample picture, unfiltered</td>");
  for (const ShownPreset& p : presets)
    cells.push_back("<td><a href=\"" + p.pictureFile + "\"><img src=\"" + p.pictureFile + "\" alt=\"" +
                    escaped(p.name) + "\"></a><br><b>" + escaped(p.name) + "</b></td>");
  constexpr std::size_t kPerRow = 3;
  // The last row may be short and is not padded: seven cells give rows of three, three and one.
  for (std::size_t i = 0; i < cells.size(); i += kPerRow) {
    out << "<tr>";
    for (std::size_t j = i; j < std::min(cells.size(), i + kPerRow); ++j) out << cells[j];
    out << "</tr>\n";
  }
  out << "</table>\n";
  return out.str();
}

std::string starText(int cell) { return cell == 0 ? "light" : cell == 2 ? "dark" : std::to_string(cell); }
// Only cells 0, 2 and 4 have words; the steps between them appear as their index, so cell 3 gives
// "3".
std::string colourText(int cell) {
  return cell == 0 ? "grey" : cell == 2 ? "half" : cell == 4 ? "full" : std::to_string(cell);
}

std::string valuesTable(const std::vector<ShownPreset>& presets) {
  // When every preset has cell 2, the Preview column is replaced by one sentence below the table.
  // The heading, the row cells and that sentence all test this flag and must agree, or the columns
  // shift.
  const bool previewAlwaysOn =
      std::all_of(presets.begin(), presets.end(), [](const ShownPreset& p) { return p.shown[preview] == 2; });
  // The order within each set must match the subheadings written below. The first field is a
  // switch and is put into words; the other five are written as numbers.
  const int lineSet[2][6] = {{lineMode1, sharpness1, lineWidth1, radius1, diffusion1, depth1},
                             {lineMode2, sharpness2, lineWidth2, radius2, diffusion2, depth2}};
  std::ostringstream out;
  out << "<table class=\"values\">\n";
  // The headings that span two rows and the two groups of six make 17 columns, or 18 with Preview;
  // each preset's row must have as many cells.
  out << "<tr><th rowspan=\"2\">Preset</th><th rowspan=\"2\">Colo&shy;rize</th>"
         "<th colspan=\"6\">Line set 1 (left column)</th><th colspan=\"6\">Line set 2 (right column)</th>"
         "<th rowspan=\"2\">Bright&shy;ness</th><th rowspan=\"2\">Satu&shy;ration</th><th rowspan=\"2\">Scale</th>";
  if (!previewAlwaysOn) out << "<th rowspan=\"2\">Pre&shy;view</th>";
  out << "</tr>\n<tr>";
  for (int set = 0; set < 2; ++set)
    out << "<th>Star</th><th>Sharp&shy;ness</th><th>Line width</th><th>Ra&shy;dius</th><th>Diffu&shy;sion</th>"
           "<th>Depth</th>";
  out << "</tr>\n";
  for (const ShownPreset& p : presets) {
    out << "<tr><td class=\"name\">" << escaped(p.name) << "</td><td>" << colourText(p.shown[colorizeMode]) << "</td>";
    for (const auto& fields : lineSet) {
      out << "<td>" << starText(p.shown[fields[0]]) << "</td>";
      for (int i = 1; i < 6; ++i) out << "<td>" << number(p.shown[fields[i]]) << "</td>";
    }
    out << "<td>" << number(p.shown[brightness]) << "</td><td>" << number(p.shown[saturation]) << "</td><td>"
        << number(p.shown[scale]) << "</td>";
    if (!previewAlwaysOn) out << "<td>" << (p.shown[preview] == 0 ? "off" : "on") << "</td>";
    out << "</tr>\n";
  }
  out << "</table>\n";
  if (previewAlwaysOn) out << "<p>Every built-in preset switches the <b>Preview</b> on.</p>\n";
  return out.str();
}

// Builds the whole page in memory and opens the output only after the marker check, so a page
// without its markers leaves an existing output file untouched.
void writePage(const std::string& in, const std::string& out, const std::vector<ShownPreset>& presets) {
  std::ifstream input(in);
  if (!input) fail("cannot read '" + in + "'");
  std::ostringstream page;
  std::string line;
  int markers = 0;
  while (std::getline(input, line)) {
    // The whole line must equal the marker; with indentation or a trailing space it is copied as
    // ordinary text and not counted.
    if (line == kGalleryMarker) {
      page << gallery(presets);
      ++markers;
    } else if (line == kValuesMarker) {
      page << valuesTable(presets);
      ++markers;
    } else {
      page << line << '\n';
    }
  }
  if (markers != 2) fail("'" + in + "' needs the lines " + kGalleryMarker + " and " + kValuesMarker + " once each");
  std::ofstream output(out, std::ios::binary | std::ios::trunc);
  output << page.str();
  // Flushed here because an error met only when the stream is destroyed would go unnoticed.
  if (!output.flush()) fail("cannot write '" + out + "'");
}

// The sample as the host hands an RGB image to the plug-in: three bytes a pixel.
std::vector<std::uint8_t> rgbPixels(const Image& image) {
  // Widened before multiplying, so the size is not computed in 32 bits where size_t is larger. The
  // result has no padding between rows, whereas the source is stepped by its own row length and
  // channel count; a fourth channel is left out.
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::int32_t y = 0; y < image.height; ++y)
    for (std::int32_t x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c] =
            image.pixels[y * image.rowBytes() + static_cast<std::size_t>(x) * image.channels + c];
  return rgb;
}

}  // namespace
}  // namespace lumendrift

int main(int argc, char** argv) {
  using namespace lumendrift;
  if (argc != 5) {
    std::fprintf(stderr, "usage: lumendrift-manual-dialogs SAMPLE.png PAGE_IN PAGE_OUT PICTURE_FOLDER\n");
    return 2;
  }
  ImageResult<Image> sample = readPng(argv[1]);
  if (!sample.ok()) fail(sample.error().message);
  const Image& image = sample.value();
  // Both vectors are handed on as raw pointers in the host image below, so they must keep their
  // size and outlive the dialog's run.
  std::vector<std::uint8_t> source = rgbPixels(image);
  std::vector<std::uint8_t> output(source.size());

  // A settings store of its own, with the last used setting a user has after a first run.
  if (!useRegistryDatabase(":memory:")) fail("no registry");
  const PresetBlob lastUsed = builtinPresetBlob(defaultPreset());
  RegistryKey key = nullptr;
  if (registryCreateKey(registryRoot(RegistryRoot::currentUser), kSettingsKeyPath, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    fail("cannot create the settings key");
  registrySetValue(key, kLastUsedValue, REG_BINARY, lastUsed.bytes.data(),
                   static_cast<std::uint32_t>(lastUsed.bytes.size()));
  registryCloseKey(key);

  // Any message box is a mistake here.
  setMessageBoxEcho(false);
  // Needs no return value, since fail ends the program.
  setMessageBoxResponder([](const MessageBoxRequest& box) -> std::int32_t {
    fail("the dialog showed a message box: " + box.caption + ": " + box.text);
  });
  portable::setScreenSize(1280, 1024);

  SettingsStore store(kSettingsKeyPath, kProductTag, kFormatVersion, kFieldLayout,
                      static_cast<std::int32_t>(kPresetLength));
  auto state = std::make_unique<RenderState>();
  state->dialogOpen = true;
  WorkingBufferSet buffers;
  if (!buffers.allocate(image.width, image.height)) fail("no memory for the working buffers");
  // These are views into the buffer set, so they are taken after the allocation, and the set must
  // live as long as the render state is in use.
  state->buffers = buffers.views();
  const HostImage host{.source = source.data(),
                       .destination = output.data(),
                       .mask = nullptr,
                       .planes = 3,
                       .width = image.width,
                       .height = image.height,
                       .rowBytes = image.width * 3,
                       .maskRowBytes = 0,
                       .destinationRowBytes = image.width * 3};
  // The preview scale brings the longer side down to 600 pixels but never enlarges: 1200 by 800
  // gives 2, while 480 by 320 would give 0.8 and is held at 1.
  FilterRun run{.store = store,
                .renderState = *state,
                .image = host,
                .renderPlanes = 3,
                .previewScale = std::max(1.0f, static_cast<float>(std::max(image.width, image.height)) / 600.0f),
                .dialogWanted = false,
                .noSelectionBack = 9,
                .moduleInstance = pluginModule(),
                .hostWindow = nullptr,
                .hooks = {}};

  Session session(argv[4]);
  portable::setDialogDriver([&session](WindowHandle dialog) { return session.step(dialog); });
  const std::int16_t result = runFilterDialog(run);
  // The driver holds a reference to the local session, so it is removed before the session goes
  // out of scope.
  portable::setDialogDriver({});
  // Both conditions are needed: the session must have posted its last key, and the dialog must
  // have ended by that cancellation and not in some other way.
  if (!session.finished() || result != kDialogCancelled)
    fail("the filter dialog ended early (result " + std::to_string(result) + ")");
  writePage(argv[2], argv[3], session.shown);
  return 0;
}
