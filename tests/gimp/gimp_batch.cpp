/*
 * Runs GIMP's console program in batch mode on a profile inside a test's own folder. The folders
 * reach GIMP through environment variables of the calling process, so the session constructed last
 * decides where every later run reads and writes. A template profile prepared once can be copied
 * into each session, which then gets a gimprc of its own.
 */
#include "gimp_batch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace lumendrift::testing {
namespace fs = std::filesystem;

// Only quotes and backslashes are escaped: a"b becomes "a\"b", with the outer quotes included.
std::string schemeString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void writeGimpProfile(const fs::path& profile, const std::string& plugInFolder) {
  // -d starts GIMP without its brushes, patterns and the like, but it still wants a folder of
  // gradients in the profile to write the ones it keeps.
  fs::create_directories(profile / "gradients");
  // Opening truncates an existing gimprc, so a copied profile loses the template's plug-in path
  // here.
  std::ofstream gimprc(profile / "gimprc");
  gimprc << "(plug-in-path " << schemeString(std::string(LUMENDRIFT_GIMP_OWN_PLUGINS) + ":" + plugInFolder) << ")\n";
  if (!gimprc) throw std::runtime_error("cannot write the gimprc of " + profile.string());
}

void useTestEnvironment(const fs::path& folder) {
  for (const char* name : {"home", "config", "cache", "data"}) fs::create_directories(folder / name);
  setenv("HOME", (folder / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  setenv("GIMP2_DIRECTORY", (folder / "profile").c_str(), 1);
  setenv("LUMENDRIFT_REGISTRY", (folder / "registry.sqlite3").c_str(), 1);
  // A value inherited from the caller's shell must not reach the tests.
  unsetenv("LUMENDRIFT_PLUGIN");
}

namespace {

CliRun runBatch(const std::vector<std::string>& commands) {
  std::vector<std::string> arguments{"-i", "-n", "-d", "-f"};
  const std::string load = "(load " + schemeString(LUMENDRIFT_GIMP_TEST_SCRIPTS) + ")";
  // With no commands only the quit below remains, so GIMP just starts and ends; preparing the
  // template relies on that.
  for (const std::string& command : commands) {
    arguments.push_back("-b");
    arguments.push_back("(begin " + load + " " + command + ")");
  }
  arguments.push_back("-b");
  arguments.push_back("(gimp-quit 0)");
  return runProgram(LUMENDRIFT_GIMP_CONSOLE, arguments);
}

}  // namespace

int prepareProfileTemplate(const fs::path& folder) {
  fs::remove_all(folder);
  useTestEnvironment(folder);
  writeGimpProfile(folder / "profile", LUMENDRIFT_GIMP_BUILD_PLUGINS);
  const CliRun run = runBatch({});
  // GIMP writes pluginrc once it has queried its plug-ins, so a zero exit code alone is not
  // enough.
  const bool known = fs::exists(folder / "profile" / "pluginrc");
  if (run.exitCode != 0 || !known) {
    fs::remove_all(folder);
    std::fprintf(stderr, "gimp-console did not prepare a profile (%d):\n%s%s", run.exitCode, run.out.c_str(),
                 run.err.c_str());
    return 1;
  }
  return 0;
}

GimpSession::GimpSession(const TempFolder& folder, const std::string& plugInFolder) {
  useTestEnvironment(folder.path());
  const fs::path prepared = fs::path(LUMENDRIFT_GIMP_PROFILE_TEMPLATE) / "profile";
  // The copy must come before writeGimpProfile, as it would overwrite the session's gimprc with
  // the template's.
  if (fs::exists(prepared / "pluginrc"))
    fs::copy(prepared, folder.path() / "profile", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  writeGimpProfile(folder.path() / "profile", plugInFolder);
}

CliRun GimpSession::run(const std::vector<std::string>& commands) const { return runBatch(commands); }

}  // namespace lumendrift::testing
