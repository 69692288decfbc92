// The deferred removal: a batch file that waits for this uninstaller to end, deletes it and its
// folder, and deletes itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The batch file's bytes for these paths (already in the system code page): the second uninstaller's
// wait, the uninstaller, the install folder and the batch file itself, each line ending CR LF. A percent
// sign is written twice, which the interpreter reads as one.
std::string removalBatchText(std::string_view uninstallerPath, std::string_view installFolder,
                             std::string_view batchPath);

// Builds the batch for the install folder and creates it new at path (whatever was there is deleted
// first). 0 or the error code. A path the system code page cannot spell is written with its folder's
// short name, and refused (1113) when that is not possible either: the command interpreter would
// read replacement characters as wildcards.
uint32_t WriteRemovalBatch(const std::wstring& path);

// Writes the batch file and starts it hidden; nothing is started when it cannot be written. 0 or the
// error code.
uint32_t RunRemovalBatch();
