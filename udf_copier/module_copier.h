// What the UDF copier does, without its window: the two Firebird UDF
// libraries beside the program are copied into the UDF folder of the
// configured Firebird root; nothing is overwritten and every failure is
// reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bovaris {

// The libraries, under their Linux names.
inline constexpr const char* kFreeAdhocUDF = "FreeAdhocUDF.so";
inline constexpr const char* kNorvaSoftUDF = "norvaSoftFirebird.so";

struct TModuleCopyResult {
  std::string source;
  std::string target;
  bool ok = false;
  std::vector<std::string> errors;  // the copy component's error texts
};

class TModuleCopier {
 public:
  // The folder of the running program, with a trailing "/".
  static std::string ProgramFolder();
  // The Firebird root the suite's programs use ($FIREBIRD, else the
  // project's default root) with a trailing "/"; "" when none can be found.
  static std::string ConfiguredFirebirdRoot();

  std::string InstallPath;   // with a trailing "/"
  std::string FirebirdPath;  // with a trailing "/", or "" when unknown

  // Progress lines ("Ok - <file>", "failed - <file>").
  std::function<void(const std::string&)> OnLine;

  // Copies one library; a refused or failed copy gives ok = false with the
  // reasons. Without a Firebird root nothing is copied.
  TModuleCopyResult CopyFileNew(const std::string& aSource, const std::string& aTarget);
  // Both libraries, in order.
  std::vector<TModuleCopyResult> CopyAll();
};

// Texts of the window.
std::string CopyStatusText(
    const TModuleCopyResult& aResult);  // "Eroare la copierea fisierului %S in locatia %S"
std::string CopyFailedText(
    const TModuleCopyResult& aResult);  // "File \"%S\" failes to copy in destination folder!!!"

}  // namespace bovaris
