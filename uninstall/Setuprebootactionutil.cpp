// The removal batch file's text.
#include "Setuprebootactionutil.h"

namespace {

// One line: before, the path in double quotation marks, after, CR LF.
void appendLine(std::string* text, std::string_view before, std::string_view path, std::string_view after) {
  text->append(before);
  text->push_back('"');
  // The interpreter expands percent signs even inside quotation marks; a doubled one stands for itself.
  for (const char c : path) {
    if (c == '%') text->push_back('%');
    text->push_back(c);
  }
  text->push_back('"');
  text->append(after);
  text->append("\r\n");
}

}  // namespace

std::string removalBatchText(std::string_view uninstallerPath, std::string_view installFolder,
                             std::string_view batchPath) {
  std::string text;
  // A batch file waits for each program it starts: the deletions run after the first uninstaller ended.
  appendLine(&text, "", uninstallerPath, " /Close");
  appendLine(&text, "del ", uninstallerPath, "");
  appendLine(&text, "rd ", installFolder, "");
  appendLine(&text, "del ", batchPath, "");
  return text;
}
