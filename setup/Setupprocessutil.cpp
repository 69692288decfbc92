// The plain rules of the program start and the environment check.
#include "Setupprocessutil.h"

#include "Textformatutil.h"
#include "Winmsglistutil.h"

namespace {

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool isDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// A folder below a drive's root ("C:\x") or on a share ("\\server\share"). A relative path would be
// taken from wherever the setup program was started (a downloads folder anyone may write to), and a
// drive or its root is no program folder.
bool isFullFolderBelowRoot(std::u16string_view folder) {
  size_t first = 0;
  if (folder.size() > 3 && isDriveLetter(folder[0]) && folder[1] == u':' && folder[2] == u'\\') {
    first = 3;
  } else if (folder.size() > 2 && folder[0] == u'\\' && folder[1] == u'\\') {
    first = 2;
  } else {
    return false;
  }
  // Windows takes "..", "." and empty names, and drops a name's trailing dots and blanks, before it
  // opens a path: "C:\x\..", "C:\\", "C:\ " or "C:\x/.." is the drive's root again. "\\?\" and
  // "\\.\" name devices, not shares, and a share's root is no program folder either.
  size_t names = 0;
  for (size_t start = first; start <= folder.size(); ++names) {
    size_t end = folder.find(u'\\', start);
    if (end == std::u16string_view::npos) end = folder.size();
    const std::u16string_view name = folder.substr(start, end - start);
    if (name.empty() || name.back() == u'.' || name.back() == u' ') return false;
    // "/" is a separator to Windows too; the others are wildcards to the batch file's "del", or
    // name a device or a file's stream.
    if (name.find_first_of(u"/*?<>|\":") != std::u16string_view::npos) return false;
    for (const char16_t c : name) {
      if (c < u' ') return false;
    }
    start = end + 1;
  }
  return first == 3 || names >= 3;
}

}  // namespace

std::u16string commandLineArguments(std::u16string_view commandLine) {
  size_t i = 0;
  if (!commandLine.empty() && commandLine[0] == u'"') {
    const size_t close = commandLine.find(u'"', 1);
    i = close == std::u16string_view::npos ? commandLine.size() : close + 1;
  }
  while (i < commandLine.size() && commandLine[i] != u' ' && commandLine[i] != u'\t') ++i;
  // The one blank that separates the name from the arguments.
  if (i < commandLine.size()) ++i;
  return std::u16string(commandLine.substr(i));
}

bool isSilentOption(std::u16string_view arguments) {
  constexpr std::u16string_view kSilent = u"/silent";
  if (arguments.size() != kSilent.size()) return false;
  for (size_t i = 0; i < kSilent.size(); ++i) {
    if (asciiLower(arguments[i]) != kSilent[i]) return false;
  }
  return true;
}

bool isCloseOption(std::u16string_view arguments) { return arguments == u"/Close"; }

EnvironmentVerdict classifyEnvironment(const WindowsVersion& version) {
  EnvironmentVerdict verdict;
  verdict.familyPassed = version.generation >= 5 && version.generation <= kGenerationServer2016 &&
                         (version.processor == 0 || version.processor == 1);
  if (!verdict.familyPassed) {
    verdict.windowsName = windowsGenerationName(version.generation, version.processor, version.server);
    return verdict;
  }
  verdict.supported = version.major < 10 || (version.major == 10 && version.minor == 0);
  if (!verdict.supported) verdict.windowsName = "This Windows version";
  return verdict;
}

std::u16string environmentRefusalText(const EnvironmentVerdict& verdict) {
  const std::u16string name = utf16FromUtf8(verdict.windowsName != nullptr ? verdict.windowsName : "");
  const char16_t* text = formatProductText(lookupText(20012), u"Velmora", name.c_str());
  return text != nullptr ? std::u16string(text) : std::u16string();
}

std::u16string folderOfUninstallString(std::u16string_view uninstallString) {
  std::u16string_view program = uninstallString;
  // A quoted program path, as other tools write it, may be followed by arguments.
  if (!program.empty() && program[0] == u'"') {
    const size_t close = program.find(u'"', 1);
    if (close == std::u16string_view::npos) return {};
    program = program.substr(1, close - 1);
  }
  const size_t slash = program.rfind(u'\\');
  if (slash == std::u16string_view::npos) return {};
  const std::u16string_view folder = program.substr(0, slash);
  return isFullFolderBelowRoot(folder) ? std::u16string(folder) : std::u16string();
}
