/*
 * Copies the two library files one after the other and returns a result for each, turning standard
 * exceptions into error texts. CopyAll joins the paths by plain concatenation and hands them to
 * CopyFileNew, which connects OnLine and an error collector to a TFileCopyNew made for that single
 * copy. InstallPath and FirebirdPath therefore need their trailing slash before CopyAll runs.
 */
#include "udf_copier/module_copier.h"

#include <filesystem>

#include "udf_copier/file_copy_new.h"
#include "update/platform.h"

namespace bovaris {

namespace fs = std::filesystem;

namespace {

// An empty folder stays empty, because a lone "/" would name the root of the file system.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string TModuleCopier::ProgramFolder() {
  std::error_code ec;
  // A link that cannot be read gives an empty path, and so "".
  return WithSlash(fs::read_symlink("/proc/self/exe", ec).parent_path().string());
}

std::string TModuleCopier::ConfiguredFirebirdRoot() {
  try {
    return GetFirebirdRootFolder();
  } catch (const std::exception&) {
    return {};
  }
}

TModuleCopyResult TModuleCopier::CopyFileNew(const std::string& aSource, const std::string& aTarget) {
  TModuleCopyResult result;
  result.source = aSource;
  result.target = aTarget;
  if (FirebirdPath.empty()) {
    // Without the root the target would be a path relative to wherever the
    // program was started.
    result.errors.push_back("Calea serverului Firebird nu este configurata (FIREBIRD).");
    if (OnLine) OnLine("failed - " + aSource);
    return result;
  }
  try {
    TFileCopyNew copy;
    copy.Memo = OnLine;
    copy.OnError = [&](TFileCopyNew&, const std::string& text) { result.errors.push_back(text); };
    copy.SetTargetFile(aTarget);
    copy.SetSourceFile(aSource);
    copy.ExecCopy();
    // OnError appends while ExecCopy runs, so an empty list means success.
    result.ok = result.errors.empty();
    // A target already in place is left alone; say so rather than succeed silently.
    std::error_code ec;
    // A refused replacement reports exactly one error. An empty source over an existing target
    // reports two and does not get the extra text.
    if (!result.ok && fs::exists(aSource, ec) && fs::exists(aTarget, ec) && result.errors.size() == 1)
      result.errors.insert(result.errors.begin(),
                           "Fisierul " + aTarget + " exista deja si nu a fost inlocuit.");
  } catch (const std::exception& e) {
    result.ok = false;
    result.errors.push_back(e.what());
  }
  return result;
}

std::vector<TModuleCopyResult> TModuleCopier::CopyAll() {
  std::vector<TModuleCopyResult> results;
  for (const char* library : {kFreeAdhocUDF, kNorvaSoftUDF})
    results.push_back(CopyFileNew(InstallPath + library, FirebirdPath + "UDF/" + library));
  return results;
}

std::string CopyStatusText(const TModuleCopyResult& aResult) {
  return "Eroare la copierea fisierului " + aResult.source + " in locatia " + aResult.target;
}

std::string CopyFailedText(const TModuleCopyResult& aResult) {
  return "File \"" + aResult.source + "\" failes to copy in destination folder!!!";
}

}  // namespace bovaris
