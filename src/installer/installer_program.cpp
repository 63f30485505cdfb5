/*
 * Runs one installer session: takes the named mutex, builds the toolkit context, shows the modal
 * dialog and takes everything down again in reverse order. The context sits in the shared
 * installer state while the dialog runs.
 */
#include "installer/installer_program.h"

#include <new>

#include "installer/installer_dialog.h"
#include "installer/installer_state.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/process_mutex.h"
#include "toolkit/element_registry.h"
#include "toolkit/ui_context.h"

namespace lumendrift {

int runInstaller(InstanceHandle instance) {
  bool alreadyRunning = false;
  MutexHandle mutex = platform::createOwnedMutex(kInstallerMutexName, alreadyRunning);
  if (alreadyRunning) {
    // The second copy still holds a handle of its own to give back, and ends with 0 as well.
    platform::releaseMutex(mutex);
    return 0;
  }
  static ElementRegistry registry;
  InstallerState& state = installerState();
  state.instance = instance;
  // A failed allocation gives null here instead of throwing, so the mutex is still released below.
  state.context = new (std::nothrow) UiContext(&registry, instance, nullptr);
  if (state.context != nullptr) {
    const LParam ended =
        platform::runModalDialogResource(instance, kInstallerDialogTemplate, nullptr, installerDialogProcedure, 0);
    if (ended != 0) showMessageBox(nullptr, "E", nullptr, MB_OK);
    state.context->tearDown();
    delete state.context;
    state.context = nullptr;
  }
  // Released last, so that no second copy starts during the teardown.
  platform::releaseMutex(mutex);
  return 0;
}

}  // namespace lumendrift
