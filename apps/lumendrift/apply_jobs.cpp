/*
 * Plans a batch before any pixel is read. Inputs become jobs in the order given, and one that
 * cannot be done still gets a job, carrying its reason in `problem`, so that the caller can report
 * it in turn and carry on with the rest.
 */
#include "apply_jobs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

namespace lumendrift {
namespace {

// Two names of one file: the same file when both exist, else the same normalised path.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  // A result that does not exist yet makes this false, and the comparison then falls to the
  // normalised paths.
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error) && !error;
}

}  // namespace

std::string outputFolderProblem(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return "'" + folder + "': no such folder";
  if (!std::filesystem::is_directory(folder, error)) return "'" + folder + "': not a folder";
  if (access(folder.c_str(), W_OK) != 0) return "'" + folder + "': cannot write into it: " + std::strerror(errno);
  return {};
}

std::string unknownFormatMessage(const std::string& output) {
  return "'" + output + "': unknown output format (use .png, .jpg, .jpeg, .tif, .tiff or .webp)";
}

std::vector<ApplyJob> batchJobs(const std::vector<std::string>& inputs, const std::string& outputDir,
                                const std::string& outputFormat) {
  std::vector<ApplyJob> jobs;
  std::set<std::filesystem::path> claimed;
  for (const std::string& input : inputs) {
    std::filesystem::path name = std::filesystem::path(input).filename();
    // With "png", "scans/photo.tiff" becomes "photo.png" in the output folder.
    if (!outputFormat.empty()) name.replace_extension("." + outputFormat);
    ApplyJob job{input, (std::filesystem::path(outputDir) / name).string(), std::nullopt, {}};
    job.format = formatForFileName(job.output);
    std::error_code error;
    const std::filesystem::path key = std::filesystem::weakly_canonical(job.output, error);
    // The first matching problem wins. Claiming the name comes last because insert changes the
    // set: an input rejected earlier leaves its name free for a later one. Given a/x.png and
    // b/x.png, the first claims OUTDIR/x.png and the second is refused. If the path cannot be
    // normalised, the plain output path is the key.
    if (name.empty())
      job.problem = "'" + input + "': not a file name";
    else if (!job.format)
      job.problem = unknownFormatMessage(job.output);
    else if (sameFile(input, job.output))
      job.problem = "'" + input + "': the result would replace the input; choose another output folder";
    else if (!claimed.insert(error ? std::filesystem::path(job.output) : key).second)
      job.problem = "'" + input + "': an earlier input already writes '" + job.output + "'";
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace lumendrift
