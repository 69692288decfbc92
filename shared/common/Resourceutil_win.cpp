/*
 * Finds "BINRES" resources by numeric id with FindResourceA, LoadResource and LockResource, and
 * hands back a pointer into the module's loaded image. resourceBlockSize and readResourceBytes
 * work on the program's own module; extractResourceBlockW may load another module file as data and
 * writes the block with writeWholeFileW before freeing that module.
 */
#include "Resourceutil.h"
#include "Widetextutil.h"

namespace {

const char kBinResType[] = "BINRES";

// An API may fail without setting a last error; the fallback keeps the result non-zero.
uint32_t lastErrorOr(uint32_t fallback) {
  const DWORD e = GetLastError();
  return e != 0 ? e : fallback;
}

}  // namespace

// *block is reset first, so any failure leaves it empty. Id 0 is refused as well.
uint32_t findResourceBlock(HMODULE module, uint32_t id, ResourceBlock* block) {
  *block = ResourceBlock{};
  // Resource ids are 16-bit; a larger number would be taken for a name pointer.
  if (id == 0 || id > 0xFFFF) return ERROR_RESOURCE_NAME_NOT_FOUND;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), kBinResType);
  if (found == nullptr) return lastErrorOr(ERROR_RESOURCE_NAME_NOT_FOUND);
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return lastErrorOr(ERROR_RESOURCE_DATA_NOT_FOUND);
  const void* data = LockResource(loaded);
  if (data == nullptr) return lastErrorOr(ERROR_RESOURCE_DATA_NOT_FOUND);
  block->data = static_cast<const uint8_t*>(data);
  block->size = size;
  return 0;
}

// 0 stands both for a missing resource and for one of size 0.
uint32_t resourceBlockSize(uint32_t id) {
  ResourceBlock block;
  return findResourceBlock(nullptr, id, &block) == 0 ? block.size : 0;
}

std::vector<uint8_t> readResourceBytes(uint32_t id, uint32_t* error) {
  ResourceBlock block;
  const uint32_t result = findResourceBlock(nullptr, id, &block);
  if (error != nullptr) *error = result;
  if (result != 0) return {};
  return std::vector<uint8_t>(block.data, block.data + block.size);
}

// A null or empty moduleFile means the program's own module. The write must come before
// FreeLibrary, since block.data points into the loaded file.
uint32_t extractResourceBlockW(const wchar_t* moduleFile, const wchar_t* targetPath, uint32_t id) {
  HMODULE module = nullptr;
  if (moduleFile != nullptr && *moduleFile != 0) {
    // As data: nothing of the file runs, and its imports are not loaded.
    module = LoadLibraryExW(moduleFile, nullptr, LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES);
    if (module == nullptr) return lastErrorOr(ERROR_FILE_NOT_FOUND);
  }
  ResourceBlock block;
  uint32_t result = findResourceBlock(module, id, &block);
  if (result == 0) result = writeWholeFileW(targetPath, block.data, block.size);
  if (module != nullptr) FreeLibrary(module);
  return result;
}

uint32_t extractResourceBlock(const char* moduleFile, const char* targetPath, uint32_t id) {
  std::wstring module, target;
  // A null moduleFile is allowed and means the program itself; a null targetPath is not.
  if (moduleFile != nullptr && !toWide(moduleFile, &module)) return ERROR_INVALID_NAME;
  if (targetPath == nullptr) return ERROR_PATH_NOT_FOUND;
  if (!toWide(targetPath, &target)) return ERROR_INVALID_NAME;
  return extractResourceBlockW(moduleFile != nullptr ? module.c_str() : nullptr, target.c_str(), id);
}
