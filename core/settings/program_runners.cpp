/*
 * Starts external programs without a shell and uses that to turn a PDF into text. ConvertPdfToText
 * checks both files, lets the converter write into a private folder, polls it until it ends or the
 * time is up, and reads the result back. SpawnProgram hands out a pid, and the raw status of the
 * later wait goes through ProgramExitCode; whoever starts a program must also wait for it, or it
 * stays behind as a zombie.
 */
#include "core/settings/program_runners.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/text/types.h"

extern char** environ;

namespace bovaris {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void RaisePdf(const std::string& message) { throw EPdfToTextError(message); }

// A folder of our own under the temporary folder, removed with everything in it.
class PrivateTempFolder {
 public:
  PrivateTempFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp replaces the six X in place, so this must be a writable string and fPath is taken
    // from it only after the call.
    std::string tmpl = (base / "bovaris_pdf_XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
      RaisePdf("Nu s-a putut crea folderul temporar: " + std::string(std::strerror(errno)));
    fPath = tmpl;
  }
  ~PrivateTempFolder() {
    std::error_code ec;
    // The error_code form does not throw for file errors; the destructor may run while an
    // EPdfToTextError is already on its way.
    fs::remove_all(fPath, ec);
  }
  const fs::path& Path() const { return fPath; }

 private:
  fs::path fPath;
};

std::string ReadLinesCrLf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first line.
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // CR LF counts as one break, a lone CR or LF as one too: "a\r\n\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Only a non-empty remainder is a line, so a final line break adds nothing: "a\n" returns "a".
  if (!line.empty()) lines.push_back(std::move(line));
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace

SpawnResult SpawnProgram(const std::vector<std::string>& args, const std::string& directory, bool quiet) {
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must stay unchanged until the spawn call
  // returns. The list needs at least the program name.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // Applied in the child only; the working folder of this process, shared by its threads, does not
  // move.
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (quiet) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is what lets ConvertPdfToText
    // signal -pid and reach the converter's own children too.
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  SpawnResult result;
  result.error = posix_spawnp(&result.pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

std::uint32_t ProgramExitCode(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  // Signal 9 gives 137, the convention of the shells.
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
  return 0;
}

bool WaitForProgram(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal handled by this process interrupts the wait without ending the child, so the wait
    // is repeated.
    if (errno != EINTR) return false;
  }
  return true;
}

std::vector<std::string> SplitCommandLine(const std::string& aText) {
  std::vector<std::string> args;
  std::string current;
  // hasToken tells an empty quoted argument from no argument: a "" b gives three arguments, while
  // several blanks in a row give none.
  bool inQuotes = false, hasToken = false;
  for (char c : aText) {
    if (c == '"') {
      // Quotes may open in the middle of a word: -o"my file" becomes the single argument -omy
      // file.
      inQuotes = !inQuotes;
      hasToken = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (hasToken) args.push_back(std::move(current));
      current.clear();
      hasToken = false;
    } else {
      current += c;
      hasToken = true;
    }
  }
  if (hasToken) args.push_back(std::move(current));
  return args;
}

std::string ConvertPdfToText(const std::string& aPdfFile, const std::string& aExeFile, bool aLayout,
                             int aTimeoutMs) {
  std::error_code ec;
  if (!fs::is_regular_file(aPdfFile, ec)) RaisePdf(FormatMsg("PDF-ul nu a fost gasit: %s", {aPdfFile}));
  if (!fs::is_regular_file(aExeFile, ec)) RaisePdf(FormatMsg("Executabilul nu a fost gasit: %s", {aExeFile}));

  // Destroyed on every way out below, after the text has been read into memory.
  PrivateTempFolder folder;
  const fs::path output = folder.Path() / (fs::path(aPdfFile).stem().string() + "_out.txt");

  std::vector<std::string> args = {aExeFile};
  if (aLayout) args.push_back("-layout");
  args.push_back(aPdfFile);
  args.push_back(output.string());
  // A bare program name would be searched in PATH; the checked file is meant.
  if (args[0].find('/') == std::string::npos) args[0] = "./" + args[0];

  const SpawnResult started = SpawnProgram(args, {}, true);
  if (started.error != 0)
    RaisePdf(FormatMsg("Nu s-a putut porni procesul. Eroare Windows: %d", {std::to_string(started.error)}));

  int status = 0;
  // The steady clock keeps the limit independent of changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aTimeoutMs);
  for (;;) {
    // WNOHANG returns 0 while the converter runs; the loop then checks the deadline and sleeps 10
    // ms before asking again.
    const pid_t done = ::waitpid(started.pid, &status, WNOHANG);
    if (done == started.pid) break;
    if (done < 0 && errno != EINTR) RaisePdf("Eroare la asteptarea procesului.");
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-started.pid, SIGKILL);
      // Collects the killed child before raising, so no zombie is left.
      WaitForProgram(started.pid, status);
      RaisePdf("pdftotext a depasit timpul limita (60s).");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::uint32_t code = ProgramExitCode(status);
  if (code != 0) RaisePdf(FormatMsg("pdftotext a returnat codul de eroare: %d", {std::to_string(code)}));
  if (!fs::is_regular_file(output, ec)) RaisePdf("Fisierul de output nu a fost creat.");
  return ReadLinesCrLf(output);
}

}  // namespace bovaris
