/*
 * Builds a shell link through the COM ShellLink object: target, working folder, arguments, show
 * state and icon are set in turn, then the link is saved through its IPersistFile interface.
 * createShortcutW checks its arguments and wraps the work in COM initialisation of the calling
 * thread. createShortcut converts single-byte text to UTF-16 and forwards to it, so the same
 * checks and result codes apply.
 */
#include <windows.h>

#include "Shortcututil.h"
// windows.h first: the shell headers need its types.
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "Widetextutil.h"

namespace {

const wchar_t* orEmpty(const wchar_t* text) { return text != nullptr ? text : L""; }

HRESULT saveLink(const wchar_t* linkPath, const wchar_t* target, const wchar_t* folder,
                 const wchar_t* arguments, const wchar_t* icon) {
  IShellLinkW* link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link));
  // Nothing was created, so there is nothing to release.
  if (FAILED(hr)) return hr;
  // Each later step runs only while every earlier one succeeded; the first failure's code is
  // returned, and the file is not saved.
  hr = link->SetPath(target);
  if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(folder);
  if (SUCCEEDED(hr)) hr = link->SetArguments(arguments);
  if (SUCCEEDED(hr)) hr = link->SetShowCmd(SW_SHOWNORMAL);
  if (SUCCEEDED(hr)) hr = link->SetIconLocation(icon, 0);
  IPersistFile* file = nullptr;
  if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) {
    // TRUE makes linkPath the object's current file after saving.
    hr = file->Save(linkPath, TRUE);
    file->Release();
  }
  link->Release();
  return hr;
}

}  // namespace

uint32_t createShortcutW(const wchar_t* linkPath, const wchar_t* target, const wchar_t* workingFolder,
                         const wchar_t* arguments, const wchar_t* iconPath) {
  if (linkPath == nullptr || *linkPath == 0 || target == nullptr || *target == 0) {
    return static_cast<uint32_t>(E_INVALIDARG);
  }
  // The icon index is always 0, so an empty iconPath gives the target's first icon.
  const wchar_t* icon = iconPath != nullptr && *iconPath != 0 ? iconPath : target;
  const HRESULT init = CoInitialize(nullptr);
  // A thread already in another apartment still gets its link; only our own initialisation is undone.
  if (FAILED(init) && init != RPC_E_CHANGED_MODE) return static_cast<uint32_t>(init);
  const HRESULT hr = saveLink(linkPath, target, orEmpty(workingFolder), orEmpty(arguments), icon);
  // Only a successful CoInitialize (S_OK or S_FALSE) is balanced; after RPC_E_CHANGED_MODE the
  // thread's existing apartment is left untouched.
  if (SUCCEEDED(init)) CoUninitialize();
  return SUCCEEDED(hr) ? 0 : static_cast<uint32_t>(hr);
}

uint32_t createShortcut(const wchar_t* linkPath, const char* target, const char* workingFolder,
                        const char* arguments) {
  // A null or empty linkPath is rejected by createShortcutW; only the target needs checking before
  // conversion.
  if (target == nullptr) return static_cast<uint32_t>(E_INVALIDARG);
  std::wstring wideTarget, wideFolder, wideArguments;
  if (!toWide(target, &wideTarget) || !toWide(workingFolder ? workingFolder : "", &wideFolder) ||
      !toWide(arguments ? arguments : "", &wideArguments)) {
    return static_cast<uint32_t>(E_INVALIDARG);
  }
  return createShortcutW(linkPath, wideTarget.c_str(), wideFolder.c_str(), wideArguments.c_str(), nullptr);
}
