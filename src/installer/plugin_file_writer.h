// Writes one payload resource as a file into the install folder, under the display form of its
// resource name. The file is written in full under a temporary name beside the target and only
// then takes the target's name, so that a failed write (a full disk, a short write) never
// leaves a truncated plug-in where a working one was, and a target that cannot be replaced
// (held by a running host, read-only) stays as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "installer/exclusion_list.h"
#include "platform/ui_handles.h"

namespace lumendrift {

// What one installation wrote and what it could not: file names (display forms), in order.
struct InstallJob {
  const char* folder = nullptr;  // ends with a backslash
  const ExclusionList* exclusions = nullptr;
  std::vector<std::string> written;
  std::vector<std::string> failed;
  int handed = 0;  // resource names the enumeration handed over
};

// A resource name handler for the enumeration of a payload type (`parameter`: the InstallJob).
// A resource that is missing or empty is recorded as failed and stops the enumeration; every
// other goes on.
bool writePluginResource(InstanceHandle module, std::uint32_t type, const char* name, std::intptr_t parameter);

// The bytes into `target` by way of `target` + kPartialSuffix; false, and the target untouched,
// when any step fails.
bool writeFileWhole(const std::string& target, std::span<const std::uint8_t> bytes);

inline constexpr char kPartialSuffix[] = ".partial";

}  // namespace lumendrift
