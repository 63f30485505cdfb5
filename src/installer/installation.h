// Installing the plug-in into the chosen folder: the folder entered or made, the builds chosen
// for it, and every payload resource of those types written out as a file.
#pragma once

#include <string>
#include <vector>

#include "installer/exclusion_list.h"
#include "platform/ui_handles.h"

namespace lumendrift {

enum class InstallOutcome {
  folderUnavailable,  // the folder could be neither entered nor made: nothing written
  installed,          // every chosen file is in place
  filesFailed,        // at least one file could not be written; the others are in place
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::folderUnavailable;
  std::vector<std::string> written;  // file names, in the order written
  std::vector<std::string> failed;
};

// `folder` ends with a backslash. The process's current directory changes as a side effect.
InstallResult installPlugins(InstanceHandle module, const char* folder, bool wow64Windows,
                             const ExclusionList& exclusions);

}  // namespace lumendrift
