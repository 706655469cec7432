// TFileCopyNew: copies one file, or the files of a folder that match a mask
// (optionally with subfolders), reporting progress, the files done and every
// error through callbacks. An existing target is replaced only when the
// OnOverriding handler allows it. Errors are reported, never raised.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace bovaris {

class TFileCopyNew {
 public:
  using TCopyProgressEvent =
      std::function<void(TFileCopyNew& aSender, std::uint16_t aRead, std::uint16_t aWritten)>;
  using TOnOverriding = std::function<void(TFileCopyNew& aSender, bool& aCanOverride)>;
  using TOnError = std::function<void(TFileCopyNew& aSender, const std::string& aErrorMsg)>;
  // Where progress lines go ("Ok - <file>", "failed - <file>").
  using TMemo = std::function<void(const std::string& aLine)>;

  const std::string& SourceFile() const { return fSourceFile; }
  void SetSourceFile(const std::string& aValue) { fSourceFile = aValue; }
  const std::string& TargetFile() const { return fTargetFile; }
  void SetTargetFile(const std::string& aValue) { fTargetFile = aValue; }
  bool IncludeSubFolders() const { return fIncludeSubFolders; }
  void SetIncludeSubFolders(bool aValue) { fIncludeSubFolders = aValue; }
  bool ShowProgressOnMemo() const { return fShowProgressOnMemo; }
  void SetShowProgressOnMemo(bool aValue) { fShowProgressOnMemo = aValue; }

  TMemo Memo;
  TCopyProgressEvent OnCopyProgress;
  TOnOverriding OnOverriding;
  TOnError OnError;

  // Copies SourceFile to TargetFile; errors go to OnError ("I can't copy" +
  // CR + "Source File name missing", "... Target File name missing",
  // "Execution failed :" + CR + CR + source + " -> " + target).
  void ExecCopy();
  // True when every file was copied. A source with "*" copies the matching
  // entries of its folder into the target's folder.
  bool CopyFiles(const std::string& aSource, const std::string& aTarget);
  // One file. False on any failure, for an empty source (no library) and when
  // the target exists and may not be replaced; a target left incomplete by a
  // read or write error is removed.
  bool CopyOneFile(const std::string& aSource, const std::string& aTarget);
  // Adds the line to the memo when ShowProgressOnMemo is set.
  void ReportProgressLine(const std::string& aLine);

 private:
  void Error(const std::string& aText);

  std::string fSourceFile;
  std::string fTargetFile;
  bool fIncludeSubFolders = false;
  bool fShowProgressOnMemo = true;
};

}  // namespace bovaris
