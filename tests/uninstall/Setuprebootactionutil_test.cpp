/*
 * Tests removalBatchText, which writes four CRLF lines with quoted paths: run the uninstaller with
 * /Close, delete it, remove its folder, and delete the batch file itself.
 */
#include "Setuprebootactionutil.h"

#include <gtest/gtest.h>

TEST(Removalbatch, FourLinesEndingCrLfAndNothingElse) {
  const std::string text =
      removalBatchText("C:\\Program Files\\Velmora\\Uninstall.exe", "C:\\Program Files\\Velmora",
                       "C:\\ProgramData\\Velmora Delete Files.bat");
  EXPECT_EQ(text,
            "\"C:\\Program Files\\Velmora\\Uninstall.exe\" /Close\r\n"
            "del \"C:\\Program Files\\Velmora\\Uninstall.exe\"\r\n"
            "rd \"C:\\Program Files\\Velmora\"\r\n"
            "del \"C:\\ProgramData\\Velmora Delete Files.bat\"\r\n");
}

// A folder named with percent signs: single, the interpreter would read "%PATH%" as the variable.
TEST(Removalbatch, PercentSignsAreDoubled) {
  // Every percent sign in the uninstaller and folder paths is doubled, for example "100%" to
  // "100%%" and "%PATH%" to "%%PATH%%", while quotes and backslashes stay as they are.
  const std::string text = removalBatchText("C:\\100% Tools\\%PATH%\\Uninstall.exe", "C:\\100% Tools\\%PATH%",
                                            "C:\\ProgramData\\Velmora Delete Files.bat");
  EXPECT_EQ(text,
            "\"C:\\100%% Tools\\%%PATH%%\\Uninstall.exe\" /Close\r\n"
            "del \"C:\\100%% Tools\\%%PATH%%\\Uninstall.exe\"\r\n"
            "rd \"C:\\100%% Tools\\%%PATH%%\"\r\n"
            "del \"C:\\ProgramData\\Velmora Delete Files.bat\"\r\n");
}
