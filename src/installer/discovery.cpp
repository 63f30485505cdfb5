/*
 * Collects host folders from registry walks, program paths and fixed places into one list. The
 * order of the steps sets the order of the entries: the first one found is preselected in the
 * dialog, and once the list is full later finds are dropped.
 */
#include "installer/discovery.h"

#include "installer/current_host_folders.h"
#include "installer/default_value_folder.h"
#include "installer/registry_walk.h"

namespace lumendrift {

void discoverHostFolders(Discovery& discovery) {
  // An earlier installation first: the plug-in keeps its folder as "PluginsDir" here.
  walkRegistry(discovery, "software", "kestborn", "");
  if (discovery.wow64Windows) {
    // The flag stays set for this one walk. It must be cleared before the later steps, which would
    // otherwise open their keys in the 64-bit view.
    discovery.view64 = true;
    walkRegistry(discovery, "software", "adobe", "photoshop");
    discovery.view64 = false;
  }
  walkRegistry(discovery, "software", "adobe", "photoshop");
  walkRegistry(discovery, "software", "corel", "paint");
  walkRegistry(discovery, "software", "jasc", "paint");
  walkRegistry(discovery, "software", "xara", "xarax");
  offerDefaultValueFolder(discovery, RegistryRoot::localMachine,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths", "fireworks.exe", "plug-ins",
                          "appath");
  offerDefaultValueFolder(discovery, RegistryRoot::classesRoot, "PI3.Image", "shell\\open\\command", "plugin", "shell");
  offerCurrentHostFolders(discovery);
  discovery.valuePosition = 0;
}

}  // namespace lumendrift
