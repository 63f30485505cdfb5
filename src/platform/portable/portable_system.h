// The portable backend's controls of what it reports about the system, for tests.
#pragma once

namespace lumendrift::platform::portable {

// What isWow64Process answers from now on; false (a 32-bit Windows) at first.
void setWow64Process(bool wow64);

}  // namespace lumendrift::platform::portable
