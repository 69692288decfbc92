/*
 * Windows helpers that create folder chains, write files whole, read files whole up to a size cap,
 * and forcibly delete single files or empty folders, each returning 0 or a Windows error code. The
 * char* entry points turn the path into UTF-16 with widePath and pass it to the matching W
 * function; bytes that cannot be converted give ERROR_INVALID_NAME. writeWholeFileW creates the
 * missing parent folders through ensureFolderW and createFolderPathW before it opens the file.
 * createNewFileW first clears whatever is at the path with removeAny. In every delete path, a
 * target that is already gone counts as success.
 */
#include <new>
#include <string>

#include "Fileutil.h"
#include "Widetextutil.h"

namespace {

// Both backslash and forward slash count as separators, so "a/b\c" is split at the last of either.
const wchar_t kSeparators[] = L"\\/";

enum PathKind { kMissing, kFolder, kFile };

PathKind pathKind(const wchar_t* path) {
  // Any failure of GetFileAttributesW counts as kMissing, not only absence, so createFolderPathW
  // then tries to create the path and reports CreateDirectoryW's error.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kFolder : kFile;
}

// A missing file and a missing parent folder are both treated as "already gone".
bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A single-byte path in UTF-16; false for bytes the system code page does not have.
bool widePath(const char* path, std::wstring* wide) { return path != nullptr && toWide(path, wide); }

// WriteFile may write fewer bytes than asked, so the loop moves on by what was written: for count
// 10 and a first write of 6, the second call is given the last 4. A write of 0 bytes that claims
// success would loop for ever, so it is treated as failure. ERROR_WRITE_FAULT stands in for a zero
// last error, so a failure never returns 0.
uint32_t writeAll(HANDLE file, const void* bytes, uint32_t count) {
  const uint8_t* next = static_cast<const uint8_t*>(bytes);
  uint32_t left = count;
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(file, next, left, &written, nullptr) || written == 0) {
      const DWORD error = GetLastError();
      return error != 0 ? error : ERROR_WRITE_FAULT;
    }
    next += written;
    left -= written;
  }
  return 0;
}

// Deletes a file or an empty folder, or the link itself when the path is a reparse point (never what
// it points to: its attributes are not touched either).
uint32_t removeAny(const wchar_t* path, bool wantFolder) {
  // A path that does not exist returns 0, so deleting twice is no error.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return isMissing(error) ? 0 : error;
  }
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Asking for a folder where a file is gives ERROR_DIRECTORY; asking for a file where a folder is
  // gives ERROR_ACCESS_DENIED.
  if (folder != wantFolder) return wantFolder ? ERROR_DIRECTORY : ERROR_ACCESS_DENIED;
  // The read-only, hidden and system attributes are reset first so they do not block the delete
  // below.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 &&
      !SetFileAttributesW(path, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL)) {
    const DWORD error = GetLastError();
    return isMissing(error) ? 0 : error;
  }
  // The path may vanish between the check and the delete; that still counts as success.
  if (folder ? RemoveDirectoryW(path) : DeleteFileW(path)) return 0;
  const DWORD error = GetLastError();
  return isMissing(error) ? 0 : error;
}

// The folder part of a path, empty when it has none (or is the root of the current drive).
std::wstring parentOf(const std::wstring& path) {
  // For "C:\a\b.txt" this gives "C:\a". For "b.txt" and for "\b.txt" (slash at 0) it gives an
  // empty string, so no folder is created.
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::wstring::npos || slash == 0 ? std::wstring() : path.substr(0, slash);
}

}  // namespace

// The function creates ancestors before their children by recursing on the part before the last
// separator, and stops at the first ancestor that is already a folder. A missing name with no
// separator at all, such as a relative "x", is not created and returns ERROR_PATH_NOT_FOUND.
uint32_t createFolderPathW(const wchar_t* path) {
  if (path == nullptr || *path == 0) return ERROR_PATH_NOT_FOUND;
  switch (pathKind(path)) {
    case kFolder:
      return 0;
    case kFile:
      // A file with the folder's name blocks the folder.
      return ERROR_FILE_EXISTS;
    case kMissing:
      break;
  }
  const std::wstring full(path);
  const size_t slash = full.find_last_of(kSeparators);
  if (slash == std::wstring::npos) return ERROR_PATH_NOT_FOUND;
  // A leading backslash names the root of the current drive, which is there.
  if (slash > 0) {
    if (const uint32_t error = createFolderPathW(full.substr(0, slash).c_str())) return error;
  }
  if (CreateDirectoryW(path, nullptr)) return 0;
  const DWORD error = GetLastError();
  // Another process may create the folder between the check and this call; ERROR_ALREADY_EXISTS
  // therefore counts as success.
  return error == ERROR_ALREADY_EXISTS ? 0 : error;
}

uint32_t ensureFolderW(const wchar_t* path) { return createFolderPathW(path); }

// Replaces the file's whole contents. CREATE_ALWAYS truncates an existing file, and share mode 0
// keeps others out while it is written. After a failed write, the bytes already written stay in
// place; only createNewFileW deletes its own file on failure.
uint32_t writeWholeFileW(const wchar_t* path, const void* bytes, uint32_t count) {
  if (path == nullptr || *path == 0) return ERROR_PATH_NOT_FOUND;
  const std::wstring folder = parentOf(path);
  if (!folder.empty()) {
    if (const uint32_t error = ensureFolderW(folder.c_str())) return error;
  }
  // A read-only copy can then be replaced; a missing file is no error.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // The result is not checked; if the reset fails, CreateFileW's error is the one reported.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  }
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  const uint32_t error = writeAll(file, bytes, count);
  // A close error is reported only when the write succeeded, so the first error wins.
  if (!CloseHandle(file) && error == 0) return GetLastError();
  return error;
}

// Whatever is at the path is removed as the kind it is, so the kind check in removeAny always
// matches; a folder that is not empty makes the removal fail with its error. Parent folders are
// not created here.
uint32_t createNewFileW(const wchar_t* path, const void* bytes, uint32_t count) {
  if (path == nullptr || *path == 0) return ERROR_PATH_NOT_FOUND;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (const uint32_t error = removeAny(path, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) return error;
  }
  // CREATE_NEW: a file someone put there since the deletion makes this fail instead of being written.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  uint32_t error = writeAll(file, bytes, count);
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error != 0) DeleteFileW(path);  // ours: never leave half a file behind
  return error;
}

// bytes ends up empty on every error. The file is opened for sharing with readers only, and the
// size is taken once. For maxBytes 1024 and a file of 2000 bytes the result is
// ERROR_FILE_TOO_LARGE, and nothing is read.
uint32_t readWholeFileW(const wchar_t* path, std::vector<uint8_t>* bytes, uint32_t maxBytes) {
  bytes->clear();
  if (path == nullptr || *path == 0) return ERROR_PATH_NOT_FOUND;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  uint32_t error = 0;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    error = GetLastError();
  } else if (size.QuadPart > maxBytes) {
    error = ERROR_FILE_TOO_LARGE;
  } else {
    try {
      // The size is at most maxBytes here, so the vector is at most 4 GiB - 1 bytes; a failed
      // allocation becomes an error code instead of an exception.
      bytes->resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      error = ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  size_t done = 0;
  // ReadFile may return fewer bytes than asked, so the loop reads until the size taken at open is
  // filled; bytes added to the file after that are not read.
  while (error == 0 && done < bytes->size()) {
    DWORD got = 0;
    // The remaining count fits in a DWORD because the size was capped by a uint32_t maxBytes.
    if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &got, nullptr)) {
      error = GetLastError();
    } else if (got == 0) {
      error = ERROR_HANDLE_EOF;  // the file shrank while we read it
    }
    done += got;
  }
  CloseHandle(file);
  if (error != 0) bytes->clear();
  return error;
}

// Deletes files only: a folder at the path gives ERROR_ACCESS_DENIED.
uint32_t removeFileForceW(const wchar_t* path) {
  if (path == nullptr || *path == 0) return ERROR_PATH_NOT_FOUND;
  return removeAny(path, false);
}

// Deletes empty folders only: a file at the path gives ERROR_DIRECTORY.
uint32_t removeFolderForceW(const wchar_t* path) {
  if (path == nullptr || *path == 0) return ERROR_PATH_NOT_FOUND;
  return removeAny(path, true);
}

uint32_t createFolderPath(const char* path) {
  std::wstring wide;
  // A null path is caught before conversion and gets the same error as the W function gives for an
  // empty one.
  if (path == nullptr) return ERROR_PATH_NOT_FOUND;
  return widePath(path, &wide) ? createFolderPathW(wide.c_str()) : ERROR_INVALID_NAME;
}

uint32_t ensureFolder(const char* path) {
  std::wstring wide;
  if (path == nullptr) return ERROR_PATH_NOT_FOUND;
  return widePath(path, &wide) ? ensureFolderW(wide.c_str()) : ERROR_INVALID_NAME;
}

uint32_t writeWholeFile(const char* path, const void* bytes, uint32_t count) {
  std::wstring wide;
  if (path == nullptr) return ERROR_PATH_NOT_FOUND;
  return widePath(path, &wide) ? writeWholeFileW(wide.c_str(), bytes, count) : ERROR_INVALID_NAME;
}

uint32_t readWholeFile(const char* path, std::vector<uint8_t>* bytes, uint32_t maxBytes) {
  // bytes is cleared before any early return, so it is empty on every failure, as in
  // readWholeFileW.
  bytes->clear();
  std::wstring wide;
  if (path == nullptr) return ERROR_PATH_NOT_FOUND;
  return widePath(path, &wide) ? readWholeFileW(wide.c_str(), bytes, maxBytes) : ERROR_INVALID_NAME;
}

uint32_t removeFileForce(const char* path) {
  std::wstring wide;
  if (path == nullptr) return ERROR_PATH_NOT_FOUND;
  return widePath(path, &wide) ? removeFileForceW(wide.c_str()) : ERROR_INVALID_NAME;
}

uint32_t removeFolderForce(const char* path) {
  std::wstring wide;
  if (path == nullptr) return ERROR_PATH_NOT_FOUND;
  return widePath(path, &wide) ? removeFolderForceW(wide.c_str()) : ERROR_INVALID_NAME;
}

// One WriteFile call with no loop: the caller gets the count actually written. 0 stands both for
// failure and for nothing written.
uint32_t writeFileBytes(HANDLE file, const void* bytes, uint32_t count) {
  if (file == nullptr || file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  if (!WriteFile(file, bytes, count, &written, nullptr)) return 0;
  return written;
}

// The open flags match writeWholeFileW, but no folders are created and the read-only attribute is
// not reset. The caller owns the handle and gets INVALID_HANDLE_VALUE on failure.
HANDLE createFileWide(const wchar_t* path) {
  return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
}
