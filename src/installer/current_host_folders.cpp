#include "installer/current_host_folders.h"

#include "installer/candidate_check.h"
#include "installer/discovery_text.h"
#include "platform/environment.h"
#include "platform/file_system.h"

namespace lumendrift {

// The 64-bit shared program files come first where they exist (CommonProgramW6432 is set for
// a 32-bit program on 64-bit Windows only): today's hosts are 64-bit programs.
const HostFolderPlace kCurrentHostFolders[] = {
    {"APPDATA", "Affinity\\Photo\\2.0\\Plugins", "appdata  affinity photo 2"},
    {"APPDATA", "Affinity\\Affinity\\3.0\\Plugins", "appdata  affinity 3"},
    {"CommonProgramW6432", "Adobe\\Plug-Ins\\CC", "common files  adobe cc"},
    {"CommonProgramFiles", "Adobe\\Plug-Ins\\CC", "common files  adobe cc"},
};
const int kCurrentHostFolderCount = static_cast<int>(sizeof kCurrentHostFolders / sizeof kCurrentHostFolders[0]);

void offerCurrentHostFolders(Discovery& discovery) {
  for (const HostFolderPlace& place : kCurrentHostFolders) {
    char folder[kKeyPathCapacity];
    if (platform::environmentValue(place.variable, folder, sizeof folder) == 0) continue;
    joinFolder(folder, sizeof folder, place.below);
    // The candidate check would shorten a missing folder to its parent: offer only folders
    // that are there, so that the list never proposes the bare application-data folder.
    if (!platform::setCurrentDirectory(folder)) continue;
    checkCandidate(discovery, folder, place.source);
  }
}

}  // namespace lumendrift
