/*
 * Copies a single file or the entries of a folder that match a mask, and reports through
 * callbacks. ExecCopy checks that both names are set and hands them to CopyFiles, which sends a
 * plain name straight to CopyOneFile and, for a mask, lists the folder and calls itself for
 * subfolders. The first failure ends a mask copy and travels up as false; files copied before it
 * stay in place.
 */
#include "udf_copier/file_copy_new.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace bovaris {

namespace fs = std::filesystem;

namespace {

constexpr size_t kBufferSize = 32768;
constexpr char CR = '\r';

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::uint16_t Percent(std::uint64_t done, std::uint64_t size) {
  if (size == 0) return 100;
  // Multiplying first keeps the integer division useful: 32768 of 40000 bytes gives 81, where
  // dividing first would give 0.
  return static_cast<std::uint16_t>(done * 100 / size);
}

// A file name mask with "*" (any run) and "?" (one character).
bool MatchesMask(const std::string& name, const std::string& mask) {
  // starM and starN remember the last "*" and where its run ends in the name. For "abcb" against
  // "*b", the first b matches but leaves "cb" over, so the search returns to the star, lengthens
  // its run and ends on the last b.
  size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Keeps the slash, so a name can be appended directly: "/a/b.so" gives "/a/", and a bare name
// gives an empty string.
std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void TFileCopyNew::Error(const std::string& aText) {
  if (OnError) OnError(*this, aText);
}

void TFileCopyNew::ExecCopy() {
  if (fSourceFile.empty()) {
    Error(std::string("I can't copy") + CR + "Source File name missing");
    return;
  }
  if (fTargetFile.empty()) {
    Error(std::string("I can't copy") + CR + "Target File name missing");
    return;
  }
  // CopyOneFile has usually reported the cause already, so this is a second message; after a
  // refused overwrite it is the only one.
  if (!CopyFiles(fSourceFile, fTargetFile))
    Error(std::string("Execution failed :") + CR + CR + fSourceFile + " -> " + fTargetFile);
}

void TFileCopyNew::ReportProgressLine(const std::string& aLine) {
  if (!fShowProgressOnMemo) return;
  // The flag starts as true, so a mask copy without a Memo sends this error for each file it
  // reports, and the copying goes on.
  if (Memo)
    Memo(aLine);
  else
    Error(std::string("Error : you must assign an exsisting TMemo to memo property,") + CR +
          "before setting ShowProgressOnMemo = True");
}

bool TFileCopyNew::CopyFiles(const std::string& aSource, const std::string& aTarget) {
  // Only "*" selects a mask copy. A name with just "?" is taken literally; "?" works as a wildcard
  // beside a "*".
  if (aSource.find('*') == std::string::npos) {
    const bool ok = CopyOneFile(aSource, aTarget);
    if (Memo) Memo((ok ? "Ok - " : "failed - ") + aSource);
    return ok;
  }
  const std::string mask = NamePart(aSource);
  const std::string sourceFolder = FolderPart(aSource);
  // Files keep their own names in a mask copy, so whatever follows the last slash of the target is
  // dropped.
  std::string targetFolder = FolderPart(aTarget);
  std::error_code ec;
  if (!targetFolder.empty() && !fs::exists(targetFolder, ec)) fs::create_directories(targetFolder, ec);
  if (!targetFolder.empty() && targetFolder.back() != '/') targetFolder += '/';

  // The matches are collected before anything is written, so entries created by this loop cannot
  // join it.
  std::vector<fs::directory_entry> entries;
  for (const auto& entry : fs::directory_iterator(sourceFolder.empty() ? "." : sourceFolder, ec))
    if (MatchesMask(entry.path().filename().string(), mask)) entries.push_back(entry);
  if (ec) return false;

  bool result = true;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    const std::string source = sourceFolder + name;
    const std::string target = targetFolder + name;
    // A link to a folder is not entered, which keeps link cycles out of the recursion; it goes on
    // to CopyOneFile, which accepts regular files only.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      // Subfolders have passed the mask too: "*.so" does not reach into a folder named "plugins".
      if (!fIncludeSubFolders) continue;
      // Copying "/src/" into "/src/bak/" would meet its own output again on the way down.
      if (targetFolder.find(sourceFolder) != std::string::npos) {
        Error(std::string("ERROR : folder recursion") + CR + CR + "Can't copy !");
        return false;
      }
      fs::create_directories(target, ec);
      // A failure inside a subfolder fails the whole copy.
      if (!CopyFiles(source + "/" + mask, target + "/")) {
        result = false;
        break;
      }
      continue;
    }
    if (CopyOneFile(source, target)) {
      ReportProgressLine("Ok - " + source);
    } else {
      result = false;
      ReportProgressLine("failed - " + source);
      break;
    }
  }
  return result;
}

bool TFileCopyNew::CopyOneFile(const std::string& aSource, const std::string& aTarget) {
  // Opening the target for writing empties it, so with equal names the source would be lost before
  // it is read.
  if (aSource == aTarget) {
    Error(std::string("Error !!!") + CR + "I can't copy " + aSource + " on itself");
    return false;
  }
  std::error_code ec;
  File in(fs::is_regular_file(aSource, ec) ? std::fopen(aSource.c_str(), "rb") : nullptr, std::fclose);
  const auto size = in ? fs::file_size(aSource, ec) : 0;
  // An empty source is no library: nothing to install, and the target is not touched.
  if (!in || ec || size == 0) {
    Error(aSource + " missing or corrupted or opened for exclusive use");
    return false;
  }
  // exists follows links and is false for a dangling one; the second test makes such a link need
  // permission as well.
  if (fs::exists(aTarget, ec) || fs::is_symlink(aTarget, ec)) {
    // Without a handler the answer stays no, and the refusal sends no error from here.
    bool canOverride = false;
    if (OnOverriding) OnOverriding(*this, canOverride);
    if (!canOverride) return false;
  }
  File out(std::fopen(aTarget.c_str(), "wb"), std::fclose);
  if (!out) {
    Error("Error on creating " + aTarget);
    return false;
  }
  // A failed copy does not leave half a library behind.
  const auto fail = [&](const std::string& text) {
    out.reset();
    fs::remove(aTarget, ec);
    Error(text);
    return false;
  };
  std::vector<char> buffer(kBufferSize);
  std::uint64_t read = 0, written = 0;
  for (;;) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), in.get());
    if (n == 0 && std::ferror(in.get()))
      return fail("Read error on " + std::string(1, CR) + aSource + CR + "Copy failed.");
    read += n;
    // Reported after the read and again after the write: for 40000 bytes the pairs run 81/0,
    // 81/81, 100/81, 100/100.
    if (OnCopyProgress) OnCopyProgress(*this, Percent(read, size), Percent(written, size));
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, n, out.get()) != n)
      return fail("Write error on " + std::string(1, CR) + aTarget + CR + "Copy failed.");
    written += n;
    if (OnCopyProgress) OnCopyProgress(*this, Percent(read, size), Percent(written, size));
  }
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here.
  // release() gives up ownership first, so the file is not closed a second time.
  if (std::fclose(out.release()) != 0)
    return fail("Write error on " + std::string(1, CR) + aTarget + CR + "Copy failed.");
  if (OnCopyProgress) OnCopyProgress(*this, 100, 100);
  return true;
}

}  // namespace bovaris
