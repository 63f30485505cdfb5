// The GIMP 2.10 plug-in: the procedure plug-in-lumendrift, a third host of the same plug-in
// module as the Windows hosts and the command-line host. libgimp only: the filter dialog will
// come in a window of the module's own.
#include <libgimp/gimp.h>

#include <optional>
#include <string>

#include "apps/lumendrift/exit_status.h"
#include "apps/lumendrift/preset_choice.h"
#include "drawable_filter.h"

namespace lumendrift::gimp {
namespace {

constexpr char kProcedure[] = "plug-in-lumendrift";

gchar* text(const char* words) { return const_cast<gchar*>(words); }

void query() {
  static const GimpParamDef arguments[] = {
      {GIMP_PDB_INT32, text("run-mode"),
       text("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }")},
      {GIMP_PDB_IMAGE, text("image"), text("The image")},
      {GIMP_PDB_DRAWABLE, text("drawable"), text("The RGB layer to filter")},
      {GIMP_PDB_STRING, text("preset"),
       text("The setting: a user preset of exactly this name, else a built-in preset by its name in any case "
            "(\"Neon Light\", \"neon light\"), else a user preset by its name in any case; \"\" for the last "
            "used setting. Used in RUN-NONINTERACTIVE only")},
  };
  gimp_install_procedure(
      kProcedure, "Redraws the layer as glowing, filament-like line work",
      "Lumendrift redraws an RGB layer as glowing, filament-like line work: every pixel becomes the average "
      "colour along the brightest (or darkest) of sixteen short chords through it, in two chained line sets, "
      "followed by a tone curve and a saturation change. The effect is scaled to the layer's size, the "
      "selection limits and feathers it, and the layer's transparency is kept. RUN-NONINTERACTIVE applies "
      "the named preset (or, for \"\", the last used setting), RUN-WITH-LAST-VALS the last used setting. The "
      "setting applied becomes the last used one; it and the user presets are the ones the command-line "
      "host `lumendrift` keeps and lists. Each run is one undo step.",
      "Kestborn", "Kestborn", LUMENDRIFT_VERSION, "Lumendrift...", "RGB*", GIMP_PLUGIN, G_N_ELEMENTS(arguments), 0,
      arguments, nullptr);
  gimp_plugin_menu_register(kProcedure, "<Image>/Filters/Artistic");
}

// The filter dialog belongs here: it needs a window on Linux, which this build does not have.
// Once it has one, the dialog's step runs the module with its dialog wanted, over the picture
// that filterDrawable hands over, and the result goes back the same way.
CallOutcome runInteractive(gint32 image, gint32 drawable) { return filterDrawableInDialog(image, drawable); }

CallOutcome runNamed(gint32 image, gint32 drawable, const char* name) {
  if (name == nullptr || *name == '\0') return filterDrawable(image, drawable, nullptr);
  // As `lumendrift apply --preset NAME` chooses it (which also reports a failure on stderr).
  int exitCode = kExitSuccess;
  const std::optional<PresetBlob> preset = chosenPreset(name, exitCode);
  if (preset) return filterDrawable(image, drawable, &*preset);
  if (exitCode == kExitUsage)
    return {GIMP_PDB_CALLING_ERROR,
            "unknown preset '" + std::string(name) + "' (see 'lumendrift presets' for the names)"};
  return {GIMP_PDB_EXECUTION_ERROR, "the user preset '" + std::string(name) + "' is damaged"};
}

CallOutcome call(gint nparams, const GimpParam* param) {
  if (nparams < 3)
    return {GIMP_PDB_CALLING_ERROR, std::string(kProcedure) + " takes a run mode, an image, a drawable and a preset"};
  const gint32 image = param[1].data.d_image, drawable = param[2].data.d_drawable;
  switch (param[0].data.d_int32) {
    case GIMP_RUN_INTERACTIVE:
      return runInteractive(image, drawable);
    case GIMP_RUN_WITH_LAST_VALS:
      return filterDrawable(image, drawable, nullptr);
    case GIMP_RUN_NONINTERACTIVE:
      if (nparams != 4)
        return {GIMP_PDB_CALLING_ERROR,
                std::string(kProcedure) + " takes a run mode, an image, a drawable and a preset"};
      return runNamed(image, drawable, param[3].data.d_string);
    default:
      return {GIMP_PDB_CALLING_ERROR, "unknown run mode " + std::to_string(param[0].data.d_int32)};
  }
}

void run(const gchar*, gint nparams, const GimpParam* param, gint* nreturnVals, GimpParam** returnVals) {
  // GIMP reads the return values after this returns.
  static GimpParam values[2];
  static std::string error;
  gegl_init(nullptr, nullptr);
  const GimpRunMode mode = nparams > 0 ? GimpRunMode(param[0].data.d_int32) : GIMP_RUN_NONINTERACTIVE;
  CallOutcome outcome = call(nparams, param);
  if (outcome.status == GIMP_PDB_SUCCESS && mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
  error = std::move(outcome.error);
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = outcome.status;
  *nreturnVals = 1;
  if (outcome.status != GIMP_PDB_SUCCESS && !error.empty()) {
    // GIMP takes a string after a failed status as the call's error message.
    values[1].type = GIMP_PDB_STRING;
    values[1].data.d_string = error.data();
    *nreturnVals = 2;
  }
  *returnVals = values;
}

const GimpPlugInInfo kPlugInInfo = {nullptr, nullptr, &query, &run};

}  // namespace
}  // namespace lumendrift::gimp

int main(int argc, char* argv[]) { return gimp_main(&lumendrift::gimp::kPlugInInfo, argc, argv); }
