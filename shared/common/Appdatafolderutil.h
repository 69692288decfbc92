// The application data folders "<all users' application data>\NUVANT\<program>": created with an
// access list of their own, and checked before anything inside them is read, written or deleted.
//
// Any user may create folders in the all-users application data folder, so "NUVANT" may have been
// made by someone else before the suite, or "NUVANT\<program>" may be a junction to another folder.
// The elevated programs must then leave both alone.
#pragma once

#include <cstdint>
#include <string>

// --- the classification (pure) ---------------------------------------------------------------------

// Who owns a folder. processUser: the account this program runs as (it made the folder itself, maybe
// without elevation); a standard user cannot make a folder owned by another account.
enum class FolderOwner : uint8_t { administrators, system, processUser, other, unknown };

// What the system says about one of the two folders.
struct FolderFacts {
  bool present = false;       // something is at the path
  bool folder = false;        // and it is a folder
  bool reparsePoint = false;  // a junction, a symbolic link or another reparse point
  FolderOwner owner = FolderOwner::unknown;
};

enum class AppDataFolderState : uint8_t {
  trusted,      // both folders there, neither a reparse point, both owned by administrators, SYSTEM or
                // the process's own account
  makerAbsent,  // no "NUVANT": nothing to read, both may be created
  absent,       // "NUVANT" trusted, no "NUVANT\<program>": nothing to read, it may be created
  untrusted,    // anything else: leave both alone
};

AppDataFolderState classifyAppDataFolders(const FolderFacts& maker, const FolderFacts& program);

// The maker's folder name under the all-users application data folder.
constexpr const wchar_t kMakerFolderName[] = L"NUVANT";

// --- the folders (Windows) -------------------------------------------------------------------------

// "<commonAppData>\NUVANT" and "<commonAppData>\NUVANT\<programName>"; empty when either is empty.
std::wstring makerFolderW(const std::wstring& commonAppData);
std::wstring appDataFolderW(const std::wstring& commonAppData, const wchar_t* programName);

// The facts of a path, read without following a reparse point. A path that cannot be looked at is
// present with unknown facts (so never trusted).
FolderFacts folderFacts(const std::wstring& path);

// The state of the two folders now. Only `trusted` allows reading, writing or deleting inside.
AppDataFolderState appDataFolderTrusted(const std::wstring& commonAppData, const wchar_t* programName);

// Creates the missing ones of the two folders with the protected access list (administrators and
// SYSTEM full control, users read, inherited by everything inside, nothing from the parent) and the
// administrators as owner (the process's account where the system refuses that), and gives existing trusted
// ones that list again (an older version opened them to users). 0 when both are there and trusted afterwards;
// 5 (refused, nothing touched) when the check fails; or the system error code of a step.
uint32_t prepareAppDataFolder(const std::wstring& commonAppData, const wchar_t* programName);

// Creates a missing folder (its missing parents as they inherit) with the protected access list, the
// administrators as owner: for folders the programs are run from, whose parent may let users write
// (an earlier installation outside the program files folder). 0 when it was made; 183 when something
// is already at the path (left as it is); or the system error code.
uint32_t createProtectedFolderW(const std::wstring& path);
