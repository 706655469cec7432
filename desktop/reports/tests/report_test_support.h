// Helpers of the report tests: the Qt application, pdftotext and pdftoppm.
#pragma once

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/testing/qt_test_application.h"
#include "db/fresh_farm_db.h"

namespace bovaris::testing {

inline std::string RunOutput(const std::string& aCommand) {
  std::string out;
  if (FILE* p = ::popen(aCommand.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The text of a PDF file (pdftotext, layout kept).
inline std::string PdfText(const std::string& aFile) { return RunOutput("pdftotext -layout '" + aFile + "' - 2>/dev/null"); }

inline int PdfPageCount(const std::string& aFile) {
  const std::string info = RunOutput("pdfinfo '" + aFile + "' 2>/dev/null");
  const auto p = info.find("Pages:");
  return p == std::string::npos ? -1 : std::stoi(info.substr(p + 6));
}

// The first page of a PDF as a PNG under build/screenshots/.
inline bool SavePdfFirstPage(const std::string& aFile, const std::string& aName) {
  const std::string folder = std::string(BOVARIS_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  const std::string cmd = "pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + aFile + "' '" + folder + "/" + aName + "'";
  return std::system(cmd.c_str()) == 0;
}

inline std::string ScreenshotFolder() {
  const std::string folder = std::string(BOVARIS_BINARY_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace bovaris::testing
