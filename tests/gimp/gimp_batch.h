// GIMP itself for the plug-in's tests: gimp-console runs Script-Fu in batch mode on a profile,
// a home and a settings store of the test's own, which the command-line host then shares.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.h"
#include "temp_folder.h"

namespace lumendrift::testing {

// A Scheme string literal of `text`.
std::string schemeString(const std::string& text);

// Writes a GIMP profile into `profile`: a gimprc whose plug-in path holds GIMP's own plug-ins
// (the PNG loader and saver among them) and then `plugInFolder`, and the folders GIMP wants.
void writeGimpProfile(const std::filesystem::path& profile, const std::string& plugInFolder);

// Points this process's environment (which GIMP, its plug-ins and the command-line host
// inherit) at a home, XDG folders and a settings store inside `folder`, and at the GIMP
// profile `folder`/profile, with no LUMENDRIFT_PLUGIN: the plug-in finds the module itself.
void useTestEnvironment(const std::filesystem::path& folder);

// Sets up a profile once for later sessions to copy: GIMP asks every plug-in what it installs
// on its first start in a profile, which is most of that start's time.
int prepareProfileTemplate(const std::filesystem::path& folder);

class GimpSession {
 public:
  // The environment of useTestEnvironment in `folder`, with a profile whose plug-in path ends
  // with `plugInFolder`: a copy of the prepared one when it is there, else a fresh one.
  GimpSession(const TempFolder& folder, const std::string& plugInFolder);

  // Runs each command as one batch command of one gimp-console, with the tests' Script-Fu
  // functions (lumendrift_checks.scm) loaded, then quits. gimp-console exits with 0 whatever
  // the commands did: a failed one shows as "batch command experienced an execution error"
  // in `err`.
  CliRun run(const std::vector<std::string>& commands) const;
};

}  // namespace lumendrift::testing
