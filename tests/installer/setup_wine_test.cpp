// The real lumendrift-setup.exe under Wine on a virtual display, driven from outside as a user
// would: a prepared registry and folder tree offer a few hosts; the test reads the folder list,
// picks a folder, clicks Install, compares the files written with the built modules, presses
// Enter to close, starts a second copy while one runs, and installs over a read-only file. The
// product has no test hook. Screenshots of the choosing and the completed state are kept as
// setup-choosing-wine.bmp and setup-completed-wine.bmp in the working folder (the build tree).
#include "platform/win32/windows_prelude.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/posted_input.h"
#include "support/window_screenshot.h"

namespace lumendrift {
namespace {

constexpr char kRoot[] = "C:\\ldtest";
constexpr int kFolderList = 1033;
constexpr DWORD kPatienceMs = 60000;
constexpr POINT kInstallButtonCentre{475 + 30, 299 + 9};

using Entries = std::vector<std::string>;

// A path of this machine as the Windows side names it (Wine's drive Z: is the root).
std::string windowsPath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(windowsPath(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

void makeFolders(const std::string& path) {
  for (std::size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    if (at == std::string::npos) return;
  }
}

void removeTree(const std::string& folder) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

void setString(HKEY root, const char* key, const char* name, const std::string& data) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), ERROR_SUCCESS);
  RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(opened);
}

// The prefix keeps its registry and drive between runs: every run starts from the same hosts.
void prepareHosts() {
  removeTree(kRoot);
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Kestborn");
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Jasc");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Adobe");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "PI3.Image");
  const std::string root = kRoot;
  makeFolders(root + "\\Hosts\\Earlier\\Plug-ins\\Kestborn");
  makeFolders(root + "\\Hosts\\Photo\\Plug-ins");
  makeFolders(root + "\\Program Files (x86)\\Paint\\Plugins");
  makeFolders(root + "\\Apps\\Editor\\plugin");
  setString(HKEY_CURRENT_USER, "Software\\Kestborn", "PluginsDir", root + "\\Hosts\\Earlier\\Plug-ins\\Kestborn\\");
  setString(HKEY_LOCAL_MACHINE, "Software\\Adobe\\Photoshop\\9.0", "PluginPath", root + "\\Hosts\\Photo\\Plug-ins");
  setString(HKEY_CURRENT_USER, "Software\\Jasc\\Paint Shop Pro\\8", "Directory1",
            root + "\\Program Files (x86)\\Paint\\Plugins");
  setString(HKEY_CLASSES_ROOT, "PI3.Image\\shell\\open\\command", "",
            "\"" + root + "\\Apps\\Editor\\editor.exe\" \"%1\"");
}

const Entries kExpectedEntries = {
    "C:\\Ldtest\\Hosts\\Earlier\\Plug-Ins\\Kestborn\\",
    "C:\\Ldtest\\Hosts\\Photo\\Plug-Ins\\Kestborn\\",
    "C:\\Ldtest\\Program Files (X86)\\Paint\\Plugins\\Kestborn\\",
    "C:\\Ldtest\\Apps\\Editor\\Plugin\\Kestborn\\",
    "******** BROWSE ********",
};

// --- the running installer ------------------------------------------------------------------
struct RunningSetup {
  PROCESS_INFORMATION process{};

  bool start() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = "\"" + windowsPath(LUMENDRIFT_SETUP_FILE) + "\"";
    return CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) !=
           FALSE;
  }
  // Exit code once it ended within the time, else STILL_ACTIVE.
  DWORD waitForExit(DWORD milliseconds) const {
    WaitForSingleObject(process.hProcess, milliseconds);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
  ~RunningSetup() {
    if (process.hProcess == nullptr) return;
    if (waitForExit(0) == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
};

struct WindowSearch {
  DWORD processId;
  const char* title;  // none: the installer's dialog (the window with the folder list)
  HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  char title[100] = {};
  GetWindowTextA(window, title, sizeof title);
  const bool match = search.title ? std::strcmp(title, search.title) == 0 : GetDlgItem(window, kFolderList) != nullptr;
  if (!match) return TRUE;
  search.found = window;
  return FALSE;
}

HWND windowOf(const RunningSetup& setup, const char* title = nullptr) {
  WindowSearch search{setup.process.dwProcessId, title};
  EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND waitForWindow(const RunningSetup& setup, const char* title = nullptr) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 100) {
    if (HWND found = windowOf(setup, title)) return found;
    if (setup.waitForExit(0) != STILL_ACTIVE) return nullptr;
    Sleep(100);
  }
  return nullptr;
}

// The list's texts travel between the processes as wide characters, whatever the list holds.
Entries listEntries(HWND dialog) {
  Entries entries;
  const LRESULT count = SendDlgItemMessageW(dialog, kFolderList, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t wide[800] = {};
    SendDlgItemMessageW(dialog, kFolderList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide));
    char text[800] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    entries.emplace_back(text);
  }
  return entries;
}

// As the user's pick in the list: the selection moves and the dialog is told.
void chooseEntry(HWND dialog, int index) {
  HWND list = GetDlgItem(dialog, kFolderList);
  SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kFolderList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void clickInstall(HWND dialog) { testing::postClick(dialog, kInstallButtonCentre.x, kInstallButtonCentre.y); }

// What the screen shows of the window's client area, painted and settled.
testing::Screenshot screenshotOfClient(HWND window, const char* file) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  Sleep(1500);
  const testing::Screenshot shot = testing::screenshotFromScreen(window);
  EXPECT_TRUE(testing::saveBitmapFile(shot, file)) << file;
  return shot;
}

bool isWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

class SetupWineTest : public ::testing::Test {
 protected:
  void SetUp() override { prepareHosts(); }
};

TEST_F(SetupWineTest, InstallsBothModulesIntoTheChosenHostFolderAndSaysSo) {
  RunningSetup setup;
  ASSERT_TRUE(setup.start());
  HWND dialog = waitForWindow(setup);
  ASSERT_NE(dialog, nullptr) << "the installer's dialog never showed";
  EXPECT_EQ(listEntries(dialog), kExpectedEntries);
  EXPECT_EQ(SendDlgItemMessageA(dialog, kFolderList, CB_GETCURSEL, 0, 0), 0);
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 320);

  {  // A second copy while this one runs ends at once, without a dialog.
    RunningSetup second;
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(kPatienceMs), 0u);
  }

  chooseEntry(dialog, 1);
  const testing::Screenshot choosing = screenshotOfClient(dialog, "setup-choosing-wine.bmp");

  clickInstall(dialog);
  const std::string target = std::string(kRoot) + "\\Hosts\\Photo\\Plug-ins\\Kestborn";
  for (DWORD waited = 0; waited < kPatienceMs && !exists(target + "\\Lumendrift.8bf"); waited += 100) Sleep(100);
  Sleep(500);
  const testing::Screenshot completed = screenshotOfClient(dialog, "setup-completed-wine.bmp");
  EXPECT_EQ(windowOf(setup, "Error"), nullptr) << "a report of a failure";

  EXPECT_EQ(fileBytes(target + "\\Lumendrift.8bf"), fileBytes(LUMENDRIFT_PLUGIN32_FILE));
  std::vector<std::string> expected{"Lumendrift.8bf"};
  if (isWow64()) {
    EXPECT_EQ(fileBytes(target + "\\Lumendrift(X64).8bf"), fileBytes(LUMENDRIFT_PLUGIN64_FILE));
    expected.insert(expected.begin(), "Lumendrift(X64).8bf");
  }
  std::vector<std::string> written = filesIn(target);
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
  // Nothing anywhere else.
  EXPECT_TRUE(filesIn(std::string(kRoot) + "\\Hosts\\Earlier\\Plug-ins\\Kestborn").empty());
  EXPECT_TRUE(filesIn(std::string(kRoot) + "\\Hosts\\Photo\\Plug-ins").empty());
  for (const char* other : {"\\Program Files (x86)\\Paint\\Plugins\\Kestborn", "\\Apps\\Editor\\plugin\\Kestborn"})
    EXPECT_FALSE(exists(kRoot + std::string(other))) << other;

  // The completed state: the list out of view; Enter ends the program.
  RECT list{};
  GetWindowRect(GetDlgItem(dialog, kFolderList), &list);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
  EXPECT_GE(list.top, 1000);
  EXPECT_NE(completed.bgrx, choosing.bgrx);
  testing::postKey(dialog, VK_RETURN);
  EXPECT_EQ(setup.waitForExit(kPatienceMs), 0u);
}

TEST_F(SetupWineTest, ReadOnlyTargetIsReportedAsNotInstalled) {
  const std::string target = std::string(kRoot) + "\\Program Files (x86)\\Paint\\Plugins\\Kestborn";
  makeFolders(target);
  const std::string held = target + "\\Lumendrift.8bf";
  { std::ofstream(held, std::ios::binary) << "the working build"; }
  ASSERT_TRUE(SetFileAttributesA(held.c_str(), FILE_ATTRIBUTE_READONLY));

  RunningSetup setup;
  ASSERT_TRUE(setup.start());
  HWND dialog = waitForWindow(setup);
  ASSERT_NE(dialog, nullptr);
  chooseEntry(dialog, 2);
  clickInstall(dialog);
  HWND box = waitForWindow(setup, "Error");
  ASSERT_NE(box, nullptr) << "no report of the file that was not installed";
  char text[1200] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  EXPECT_NE(std::string(text).find("Lumendrift.8bf into C:\\Ldtest\\Program Files (X86)\\Paint\\Plugins\\Kestborn\\"),
            std::string::npos)
      << text;
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  Sleep(1000);

  EXPECT_EQ(fileBytes(held), "the working build");
  EXPECT_EQ(filesIn(target), std::vector<std::string>{"Lumendrift.8bf"}) << "no partial file left";
  // Still choosing: the list in its place; Escape ends the program.
  RECT list{};
  GetWindowRect(GetDlgItem(dialog, kFolderList), &list);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
  EXPECT_EQ(list.top, 260);
  testing::postKey(dialog, VK_ESCAPE);
  EXPECT_EQ(setup.waitForExit(kPatienceMs), 0u);
  SetFileAttributesA(held.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace lumendrift
