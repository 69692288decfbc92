// Shell folders (desktop, start menu, program files) and telling the shell that a folder changed.
#pragma once

#include <string>

// The path of a shell folder number (CSIDL); empty on failure.
std::string shellFolderPath(int folder);

std::string desktopFolder();        // the current user's desktop
std::string commonDesktopFolder();  // all users' desktop on the NT family, else the user's
std::string programsFolder();       // all users' start-menu programs on the NT family, else the user's
std::string commonStartupFolder();  // all users' startup folder on the NT family, else the user's
std::string programFilesFolder();

// The same in UTF-16. Empty means failure: also when the system answers success with an empty or a
// relative path, which would otherwise name a folder of the current drive. Callers treat an empty
// result as an error, never as a path.
std::wstring shellFolderPathW(int folder);
std::wstring desktopFolderW();
std::wstring commonDesktopFolderW();
std::wstring programsFolderW();
std::wstring commonStartupFolderW();
std::wstring programFilesFolderW();
std::wstring commonAppDataFolderW();  // all users' application data, e.g. C:\ProgramData

// Whether a folder path the system gave is usable: a drive root ("C:\...") or a network share
// ("\\server\share..."). Pure.
bool isAbsoluteFolderPath(const std::wstring& path);

// An update-directory notification for the folder, not waiting for it to be handled.
void notifyFolderChanged(const wchar_t* path);
