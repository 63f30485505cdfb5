#include "drawable_filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "apps/lumendrift/edit_dialog_step.h"
#include "apps/lumendrift/plugin_host.h"
#include "effect/pass_table.h"
#include "effect/render_driver.h"
#include "host/abi/host_constants.h"

namespace lumendrift::gimp {
namespace {

// A buffer of libgimp's, released (and so written back to GIMP) when this goes.
class BufferRef {
 public:
  explicit BufferRef(GeglBuffer* buffer) : buffer_(buffer) {}
  ~BufferRef() {
    if (buffer_ != nullptr) g_object_unref(buffer_);
  }
  BufferRef(const BufferRef&) = delete;
  BufferRef& operator=(const BufferRef&) = delete;
  GeglBuffer* get() const { return buffer_; }

 private:
  GeglBuffer* buffer_;
};

// GIMP's progress bar for the step: the module's own figures start over in every pass, so the
// bar counts its polls, as the command-line host's does.
class GimpProgress final : public PluginCallbacks {
 public:
  explicit GimpProgress(int32_t height) : pollsPerPass_(height / kFinalPollRows) { gimp_progress_init("Lumendrift"); }
  ~GimpProgress() override { gimp_progress_end(); }

  // GIMP ends a plug-in whose progress the user cancels; there is nothing to ask.
  bool abortRequested() override { return false; }

  void reportProgress(int32_t, int32_t) override {
    if (pollsPerPass_ == 0) return;
    ++polls_;
    const double done = std::min(1.0, double(polls_) / (double(pollsPerPass_) * kPassCount));
    // A hundred steps are plenty for a bar; each one is a call into GIMP.
    if (done - shown_ < 0.01 && done < 1.0) return;
    shown_ = done;
    gimp_progress_update(done);
  }

 private:
  int32_t pollsPerPass_;
  int32_t polls_ = 0;
  double shown_ = 0;
};

CallOutcome failure(GimpPDBStatusType status, std::string error) { return {status, std::move(error)}; }

std::string sizeText(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// What the module cannot work on, told before anything is read.
std::string unsuitable(gint32 image, gint32 drawable) {
  if (!gimp_item_is_valid(drawable) || !gimp_item_is_drawable(drawable) || !gimp_image_is_valid(image))
    return "no such image or drawable";
  if (!gimp_drawable_is_rgb(drawable)) return "the filter works on RGB layers only";
  if (gimp_item_is_group(drawable)) return "a layer group has no pixels of its own to filter";
  if (gimp_item_get_lock_content(drawable)) return "the layer's pixels are locked";
  return {};
}

// The pixels in the drawable's own colour space, 8 bits a sample, as the module takes them.
const Babl* pictureFormat(gint32 drawable, bool alpha) {
  return babl_format_with_space(alpha ? "R'G'B'A u8" : "R'G'B' u8", gimp_drawable_get_format(drawable));
}

// The selection's 8-bit values over the drawable's area (0 beyond the image), one byte a pixel.
void readSelection(gint32 image, gint32 drawable, int32_t width, int32_t height, std::vector<uint8_t>& mask) {
  gint x = 0, y = 0;
  gimp_drawable_offsets(drawable, &x, &y);
  const BufferRef selection(gimp_drawable_get_buffer(gimp_image_get_selection(image)));
  const GeglRectangle area{x, y, width, height};
  gegl_buffer_get(selection.get(), &area, 1.0, babl_format("Y u8"), mask.data(), width, GEGL_ABYSS_NONE);
}

CallOutcome filterDrawableWith(gint32 image, gint32 drawable, const PresetBlob* scripted, bool withDialog) {
  if (const std::string problem = unsuitable(image, drawable); !problem.empty())
    return failure(GIMP_PDB_CALLING_ERROR, problem);
  // The part of the drawable the selection reaches; none: there is nothing to change.
  gint left = 0, top = 0, changedWidth = 0, changedHeight = 0;
  if (!gimp_drawable_mask_intersect(drawable, &left, &top, &changedWidth, &changedHeight)) return {};

  const std::string libraryPath = pluginPath(LUMENDRIFT_PLUGIN_FROM_GIMP_PLUGIN);
  PluginModule module(libraryPath);
  if (module.entry() == nullptr)
    return failure(GIMP_PDB_EXECUTION_ERROR, "cannot load the filter's library: " + module.error());
  if (withDialog) {
    // The dialog's window goes to the display GIMP runs on.
    if (const gchar* display = gimp_display_name(); display != nullptr && *display != '\0')
      g_setenv("DISPLAY", display, TRUE);
    std::string error;
    if (!openPluginWindows(libraryPath, nullptr, error)) return failure(GIMP_PDB_EXECUTION_ERROR, error);
  }

  const int32_t width = gimp_drawable_width(drawable), height = gimp_drawable_height(drawable);
  const bool alpha = gimp_drawable_has_alpha(drawable);
  const bool selection = !gimp_selection_is_empty(image);
  PluginImage step;
  step.planes = alpha ? 4 : 3;
  step.width = width;
  step.height = height;
  const size_t pixels = size_t(width) * size_t(height);
  std::vector<uint8_t> source, result, mask;
  try {
    source.resize(pixels * size_t(step.planes));
    result.resize(source.size());
    if (selection) mask.resize(pixels);
  } catch (const std::bad_alloc&) {
    return failure(GIMP_PDB_EXECUTION_ERROR, "not enough memory to filter " + sizeText(width, height));
  }

  // The whole drawable, also when a selection limits the change: the effect reaches across
  // the selection's edge, and its scale is the drawable's, as with `lumendrift apply --mask`.
  const Babl* format = pictureFormat(drawable, alpha);
  const GeglRectangle whole{0, 0, width, height};
  {
    const BufferRef pixelsIn(gimp_drawable_get_buffer(drawable));
    gegl_buffer_get(pixelsIn.get(), &whole, 1.0, format, source.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  }
  if (selection) readSelection(image, drawable, width, height, mask);
  step.source = source.data();
  step.destination = result.data();
  step.mask = selection ? mask.data() : nullptr;

  int16_t code = noErr;
  {
    GimpProgress progress(height);
    code = withDialog ? runDialogStep(module.entry(), step, progress)
                      : runPluginStep(module.entry(), step, scripted != nullptr ? scripted->data() : nullptr, progress);
  }
  if (code == userCanceledErr) return {GIMP_PDB_CANCEL, {}};
  if (code == memFullErr)
    return failure(GIMP_PDB_EXECUTION_ERROR, "not enough memory to filter " + sizeText(width, height));
  if (code != noErr) return failure(GIMP_PDB_EXECUTION_ERROR, "the filter failed (code " + std::to_string(code) + ")");

  // The selection acts once, in the module. Merging a shadow buffer would blend it with the
  // selection again, so the merge gets the unchanged pixels: it records the undo step (and
  // refuses a drawable GIMP cannot change) without changing a pixel, and the result then goes
  // straight into the drawable over the same area.
  const GeglRectangle changed{left, top, changedWidth, changedHeight};
  const int rowBytes = width * step.planes;
  const size_t firstByte = (size_t(top) * size_t(width) + size_t(left)) * size_t(step.planes);
  gimp_image_undo_group_start(image);
  {
    const BufferRef shadow(gimp_drawable_get_shadow_buffer(drawable));
    gegl_buffer_set(shadow.get(), &changed, 0, format, source.data() + firstByte, rowBytes);
  }
  const bool merged = gimp_drawable_merge_shadow(drawable, TRUE);
  const std::string mergeError = merged ? std::string() : gimp_get_pdb_error();
  gimp_drawable_free_shadow(drawable);
  if (merged) {
    const BufferRef pixelsOut(gimp_drawable_get_buffer(drawable));
    gegl_buffer_set(pixelsOut.get(), &changed, 0, format, result.data() + firstByte, rowBytes);
    gegl_buffer_flush(pixelsOut.get());
  }
  gimp_image_undo_group_end(image);
  if (!merged) return failure(GIMP_PDB_EXECUTION_ERROR, "GIMP did not take the result: " + mergeError);
  gimp_drawable_update(drawable, left, top, changedWidth, changedHeight);
  return {};
}

}  // namespace

CallOutcome filterDrawable(gint32 image, gint32 drawable, const PresetBlob* scripted) {
  return filterDrawableWith(image, drawable, scripted, false);
}

CallOutcome filterDrawableInDialog(gint32 image, gint32 drawable) {
  return filterDrawableWith(image, drawable, nullptr, true);
}

}  // namespace lumendrift::gimp
