// Optional system functions bound at run time: one process-wide table per system module, with wrappers.
#pragma once

#include <windows.h>

#include <cstdint>

// Each table is filled at first use, once per process; a function the module lacks stays null and its
// wrapper falls back to the statically bound function of the same purpose, or reports failure.

struct KernelFunctions {
  HMODULE module = nullptr;
  void(WINAPI* getNativeSystemInfo)(SYSTEM_INFO*) = nullptr;
};

struct ShellFunctions {
  HMODULE shell32 = nullptr;
  HMODULE shfolder = nullptr;
  HRESULT(WINAPI* shGetFolderPathA)(HWND, int, HANDLE, DWORD, char*) = nullptr;
  HRESULT(WINAPI* shGetFolderPathW)(HWND, int, HANDLE, DWORD, wchar_t*) = nullptr;
  int(WINAPI* shCreateDirectoryExA)(HWND, const char*, const SECURITY_ATTRIBUTES*) = nullptr;
  void(WINAPI* shChangeNotify)(LONG, UINT, const void*, const void*) = nullptr;
};

struct SecurityFunctions {
  HMODULE module = nullptr;
  BOOL(WINAPI* setSecurityDescriptorControl)
  (PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL) = nullptr;
};

struct NativeFunctions {
  HMODULE module = nullptr;
  void(WINAPI* rtlGetNtVersionNumbers)(DWORD*, DWORD*, DWORD*) = nullptr;
};

struct ConfigManagerFunctions {
  HMODULE module = nullptr;
  DWORD(WINAPI* cmGetParent)(DWORD* parent, DWORD devInst, ULONG flags) = nullptr;
};

// Keeps DLLs out of the program's folder and the current folder: where the system offers it, only the
// system folder is searched for DLLs loaded later (SetDefaultDllDirectories); else the current folder
// is taken out of the search (SetDllDirectoryW(L"")). Each program calls this first. True when the
// search is limited to the system folder.
bool restrictDllSearch();

// A system DLL by its full path in the system folder (never a copy beside the program); null when it
// is missing. Loaded once per process and kept.
HMODULE loadSystemModule(const char* name);

const KernelFunctions& kernelFunctions();
const ShellFunctions& shellFunctions();
const SecurityFunctions& securityFunctions();
const NativeFunctions& nativeFunctions();
const ConfigManagerFunctions& configManagerFunctions();

// GetNativeSystemInfo where the system has it, else GetSystemInfo.
void nativeSystemInfo(SYSTEM_INFO* info);

// RtlGetNtVersionNumbers with the build masked to 16 bits; false when the function is missing or
// gives a zero major number.
bool ntVersionNumbers(uint32_t* major, uint32_t* minor, uint32_t* build);

// The parent device node of devInst; 0 when the function is missing or the call fails.
uint32_t cmGetParent(uint32_t devInst);

BOOL setSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                  SECURITY_DESCRIPTOR_CONTROL bits);
HRESULT shGetFolderPathA(int folder, char path[MAX_PATH]);
HRESULT shGetFolderPathW(int folder, wchar_t path[MAX_PATH]);
int shCreateDirectoryExA(const char* path);
void shChangeNotify(LONG event, UINT flags, const void* item1, const void* item2);
