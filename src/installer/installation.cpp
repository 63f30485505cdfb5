/*
 * Enters or makes the folder, lets chooseBuilds name the resource types and enumerates the
 * module's resources of each. The callback writePluginResource receives the job through the
 * integer parameter; the names gathered there move into the result at the end.
 */
#include "installer/installation.h"

#include <string>

#include "installer/build_choice.h"
#include "installer/plugin_file_writer.h"
#include "platform/file_system.h"
#include "platform/module_resources.h"

namespace lumendrift {
namespace {

// One level is made when the folder is missing: its parent must exist.
bool enterOrMake(const char* folder) {
  if (platform::setCurrentDirectory(folder)) return true;
  std::string withoutSlash = folder;
  // The closing backslash is dropped before the folder is made, but a root such as "C:\" has only
  // three characters and keeps it.
  if (withoutSlash.size() > 3 && withoutSlash.back() == '\\') withoutSlash.pop_back();
  return platform::createDirectory(withoutSlash.c_str());
}

}  // namespace

InstallResult installPlugins(InstanceHandle module, const char* folder, bool wow64Windows,
                             const ExclusionList& exclusions) {
  InstallResult result;
  // The result still holds its default outcome, folderUnavailable.
  if (!enterOrMake(folder)) return result;
  InstallJob job;
  job.folder = folder;
  job.exclusions = &exclusions;
  const BuildChoice builds = chooseBuilds(folder, wow64Windows);
  for (int i = 0; i < builds.count; ++i) {
    // A false enumeration alone does not mark the build as failed; the count of handed resources
    // must also be unchanged. Files that failed singly are thus not joined by an entry for the
    // whole type.
    const int handedBefore = job.handed;
    // A type without any resource is a build that cannot be installed.
    if (!platform::enumerateResourceNames(module, builds.types[i], writePluginResource,
                                          reinterpret_cast<std::intptr_t>(&job)) &&
        job.handed == handedBefore)
      job.failed.emplace_back(payloadFileName(builds.types[i]));
  }
  result.written = std::move(job.written);
  result.failed = std::move(job.failed);
  // One failed name is enough for filesFailed, however many files were written.
  result.outcome = result.failed.empty() ? InstallOutcome::installed : InstallOutcome::filesFailed;
  return result;
}

}  // namespace lumendrift
