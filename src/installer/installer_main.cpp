// The Windows program's entry: hands the program's own module to the installer.
#include "installer/installer_program.h"
#include "platform/win32/windows_prelude.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return lumendrift::runInstaller(reinterpret_cast<lumendrift::InstanceHandle>(instance));
}
