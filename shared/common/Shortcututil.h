// Shell links (.lnk files): creating a shortcut to a program.
#pragma once

#include <cstdint>

// Saves a shortcut at linkPath to target, starting in workingFolder with the arguments (either may be
// null or empty), a normal window and the first icon of iconPath (the target's when null or empty).
// All text is UTF-16. 0, or the failing COM result code (E_INVALIDARG for no link path or target).
uint32_t createShortcutW(const wchar_t* linkPath, const wchar_t* target, const wchar_t* workingFolder,
                         const wchar_t* arguments, const wchar_t* iconPath);

// The same with a single-byte target, folder and arguments (system code page).
uint32_t createShortcut(const wchar_t* linkPath, const char* target, const char* workingFolder,
                        const char* arguments);
