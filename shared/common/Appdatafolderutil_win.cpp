#include <windows.h>
// windows.h first: sddl.h needs its types.
#include <sddl.h>

#include <vector>

#include "Appdatafolderutil.h"
#include "Fileutil.h"

namespace {

// Administrators and SYSTEM full control, users read and run, all inherited by everything inside;
// nothing inherited from the all-users folder, where any user may create.
const wchar_t kProtectedList[] = L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// The same with the administrators as owner, for folders we create.
const wchar_t kProtectedListOwned[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The folder itself, never what a link there points to.
HANDLE openFolder(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The account of this process's token.
bool isProcessUser(PSID sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<uint8_t> user(needed != 0 ? needed : 1);
  const bool same = needed != 0 && GetTokenInformation(token, TokenUser, user.data(), needed, &needed) &&
                    EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, sid);
  CloseHandle(token);
  return same;
}

FolderOwner ownerOf(HANDLE handle) {
  DWORD needed = 0;
  GetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed == 0) return FolderOwner::unknown;
  std::vector<uint8_t> descriptor(needed);
  if (!GetKernelObjectSecurity(handle, OWNER_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) {
    return FolderOwner::unknown;
  }
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || owner == nullptr) {
    return FolderOwner::unknown;
  }
  if (IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) return FolderOwner::administrators;
  if (IsWellKnownSid(owner, WinLocalSystemSid)) return FolderOwner::system;
  return isProcessUser(owner) ? FolderOwner::processUser : FolderOwner::other;
}

// pathAttributes: what the path itself reports, which some systems flag as a link while the opened
// handle does not.
FolderFacts factsOf(HANDLE handle, DWORD pathAttributes) {
  FolderFacts facts;
  facts.present = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return facts;  // not known to be a folder
  facts.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  facts.reparsePoint = ((info.dwFileAttributes | pathAttributes) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.owner = ownerOf(handle);
  return facts;
}

uint32_t createWith(const std::wstring& path, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return GetLastError();
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const uint32_t error = CreateDirectoryW(path.c_str(), &attributes) ? 0 : GetLastError();
  LocalFree(descriptor);
  return error;
}

// Creates the folder with the protected list and the administrators as owner, or this account where
// the token may not name them. 0, or the error; ERROR_ALREADY_EXISTS when something appeared there
// first.
uint32_t createProtected(const std::wstring& path) {
  const uint32_t error = createWith(path, kProtectedListOwned);
  return error == ERROR_INVALID_OWNER ? createWith(path, kProtectedList) : error;
}

// Gives a folder we trust the protected list again (an older version opened it to users), through a
// handle to the folder itself, checked once more. The list is marked protected ("D:P"), so nothing of
// the all-users folder is inherited.
uint32_t protectExisting(const std::wstring& path) {
  HANDLE folder = openFolder(path, READ_CONTROL | WRITE_DAC);
  if (folder == INVALID_HANDLE_VALUE) return GetLastError();
  uint32_t error = 0;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const FolderFacts facts = factsOf(folder, attributes != INVALID_FILE_ATTRIBUTES ? attributes : 0);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (classifyAppDataFolders(facts, facts) != AppDataFolderState::trusted) {
    error = ERROR_ACCESS_DENIED;
  } else if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedList, SDDL_REVISION_1,
                                                                   &descriptor, nullptr)) {
    error = GetLastError();
  } else if (!SetKernelObjectSecurity(folder, DACL_SECURITY_INFORMATION, descriptor)) {
    // Set on this folder alone: a propagation to what is inside would follow a link someone put
    // there while the folder was open to users, and rewrite the access of another folder.
    error = GetLastError();
  }
  if (descriptor != nullptr) LocalFree(descriptor);
  CloseHandle(folder);
  return error;
}

// Creates the folder when it is missing, else protects it again; 5 when what is there is not ours.
uint32_t prepareOne(const std::wstring& path, bool missing) {
  if (missing) {
    const uint32_t error = createProtected(path);
    // Someone made it between our look and now: it is judged like any other existing folder.
    if (error != ERROR_ALREADY_EXISTS) return error;
  }
  return protectExisting(path);
}

}  // namespace

std::wstring makerFolderW(const std::wstring& commonAppData) {
  return commonAppData.empty() ? std::wstring() : commonAppData + L"\\" + kMakerFolderName;
}

std::wstring appDataFolderW(const std::wstring& commonAppData, const wchar_t* programName) {
  if (commonAppData.empty() || programName == nullptr || *programName == 0) return {};
  return makerFolderW(commonAppData) + L"\\" + programName;
}

FolderFacts folderFacts(const std::wstring& path) {
  FolderFacts facts;
  if (path.empty()) return facts;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  HANDLE handle = openFolder(path, READ_CONTROL | FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) {
    // Missing; anything else (no access, ...) is there but unknown, so not trusted.
    facts.present = !isMissing(GetLastError());
    return facts;
  }
  facts = factsOf(handle, attributes != INVALID_FILE_ATTRIBUTES ? attributes : 0);
  CloseHandle(handle);
  return facts;
}

AppDataFolderState appDataFolderTrusted(const std::wstring& commonAppData, const wchar_t* programName) {
  const std::wstring program = appDataFolderW(commonAppData, programName);
  if (program.empty()) return AppDataFolderState::untrusted;
  return classifyAppDataFolders(folderFacts(makerFolderW(commonAppData)), folderFacts(program));
}

uint32_t prepareAppDataFolder(const std::wstring& commonAppData, const wchar_t* programName) {
  const std::wstring program = appDataFolderW(commonAppData, programName);
  if (program.empty()) return ERROR_PATH_NOT_FOUND;
  const std::wstring maker = makerFolderW(commonAppData);
  const AppDataFolderState state = appDataFolderTrusted(commonAppData, programName);
  if (state == AppDataFolderState::untrusted) return ERROR_ACCESS_DENIED;
  if (const uint32_t error = prepareOne(maker, state == AppDataFolderState::makerAbsent)) return error;
  if (const uint32_t error = prepareOne(program, state != AppDataFolderState::trusted)) return error;
  return appDataFolderTrusted(commonAppData, programName) == AppDataFolderState::trusted
             ? 0
             : ERROR_ACCESS_DENIED;
}

uint32_t createProtectedFolderW(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'\\');
  if (path.empty() || slash == std::wstring::npos) return ERROR_PATH_NOT_FOUND;
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return ERROR_ALREADY_EXISTS;
  const std::wstring parent = path.substr(0, slash);
  if (parent.size() > 2 && GetFileAttributesW(parent.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (const uint32_t error = createFolderPathW(parent.c_str())) return error;
  }
  return createProtected(path);
}
