// Folders and whole files: creating folder paths, writing and reading whole files, forced removal.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Creates the folder and every missing parent (single-byte path). 0; 80 when a file of that name is in
// the way; 3 when no parent can be split off; or a system error code.
uint32_t createFolderPath(const char* path);

// 0 when the path is a folder, 80 when it is a file; otherwise creates it with every missing parent.
uint32_t ensureFolder(const char* path);

// Writes the file in one piece, creating its folder, replacing an existing (even read-only) file, with
// the archive attribute and no sharing while it is written. 0 or a system error code; 3 for no path.
// The file keeps the access list its folder gives it: nothing is opened to other users.
uint32_t writeWholeFile(const char* path, const void* bytes, uint32_t count);

// Reads a whole file of at most maxBytes. 0 or a system error code (*bytes left empty).
uint32_t readWholeFile(const char* path, std::vector<uint8_t>* bytes, uint32_t maxBytes = 256u << 20);

// Clear the read-only, hidden and system attributes, then delete; a link is deleted itself, never what
// it points to. A missing file or folder is no error; every other failure (a file held open, a
// folder not empty, a folder where a file is named or the reverse) is reported.
uint32_t removeFileForce(const char* path);
uint32_t removeFolderForce(const char* path);

// WriteFile: the number of bytes written, 0 for an invalid handle or a failure.
uint32_t writeFileBytes(HANDLE file, const void* bytes, uint32_t count);

// A new or truncated file for writing, no sharing, the archive attribute; INVALID_HANDLE_VALUE on failure.
HANDLE createFileWide(const wchar_t* path);

// --- UTF-16 paths ---------------------------------------------------------------------------------
// The same operations on UTF-16 paths, so that names outside the system code page survive. Same
// results as the single-byte versions above.
uint32_t createFolderPathW(const wchar_t* path);
uint32_t ensureFolderW(const wchar_t* path);
uint32_t writeWholeFileW(const wchar_t* path, const void* bytes, uint32_t count);
uint32_t readWholeFileW(const wchar_t* path, std::vector<uint8_t>* bytes, uint32_t maxBytes = 256u << 20);
uint32_t removeFileForceW(const wchar_t* path);
uint32_t removeFolderForceW(const wchar_t* path);

// A file that nobody else can have prepared: whatever is at the path (a file, a link) is deleted
// first, then the file is created only if it does not exist (a file that reappears in between is an
// error, never written into), with the bytes, no sharing and the archive attribute. Its folder must
// exist. 0 or a system error code; on failure nothing of ours stays at the path.
uint32_t createNewFileW(const wchar_t* path, const void* bytes, uint32_t count);
