// The files one `apply` works through: a single "IN OUT", or for the batch form every input
// with its result in the output folder under the input's name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image_io/image_file.h"

namespace lumendrift {

struct ApplyJob {
  std::string input;
  std::string output;
  std::optional<ImageFormat> format;  // none: the output's name asks for no format we write
  std::string problem;                // why this file cannot be done; empty: it can
};

// OUTDIR/NAME for every input's file name NAME, with its extension replaced by
// `outputFormat` when that is not empty. A result that would replace its own input, or that
// an earlier input of the batch already claims, is marked with the problem instead.
std::vector<ApplyJob> batchJobs(const std::vector<std::string>& inputs, const std::string& outputDir,
                                const std::string& outputFormat);

// Why results cannot go into `folder` ("'out': no such folder"); empty when they can.
std::string outputFolderProblem(const std::string& folder);

// The error for an output name whose format is unknown.
std::string unknownFormatMessage(const std::string& output);

}  // namespace lumendrift
