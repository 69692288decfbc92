// The removal batch file's text.
#include "Setuprebootactionutil.h"

namespace {

void appendLine(std::string* text, std::string_view line) {
  text->append(line);
  text->append("\r\n");
}

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

}  // namespace

std::string removalBatchText(std::string_view uninstallerPath, std::string_view installFolder,
                             std::string_view batchPath) {
  std::string text;
  // A batch file waits for each program it starts: the deletions run after the first uninstaller ended.
  appendLine(&text, quoted(uninstallerPath) + " /Close");
  appendLine(&text, "del " + quoted(uninstallerPath));
  appendLine(&text, "rd " + quoted(installFolder));
  appendLine(&text, "del " + quoted(batchPath));
  return text;
}
