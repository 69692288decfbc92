// The removal routine: takes away what the installer made, except the uninstaller and its folder,
// which the removal batch file deletes once this program has ended.
#pragma once

#include <cstdint>

// 0, 1223 when cancelled, else the failing step's Windows error code; what was removed stays removed.
// *restartRequired is always false.
uint32_t UninstallProduct(bool* restartRequired = nullptr);
