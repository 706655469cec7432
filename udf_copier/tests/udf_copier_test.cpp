/*
 * Checks the copying in three layers: TFileCopyNew alone through TCopyProbe, TfrmMain with its
 * message box replaced by a recorder, and the built program started as a child process. The tests
 * work in TempFolder folders, which stand for the program's folder and the Firebird root. File
 * contents are compared as well as texts, since a refused copy has to leave the target as it was.
 * The child process gets its settings through environment variables. One QApplication, made in
 * main on Qt's offscreen platform, serves the window tests.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "udf_copier/file_copy_new.h"
#include "udf_copier/form_main.h"
#include "udf_copier/module_copier.h"
#include "update/platform.h"

extern char** environ;

namespace bovaris {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so tests that expect no file at all ask
// fs::exists instead.
std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the contents of an existing file. The stream is a temporary, so the bytes are written
// out and the file is closed before the function returns.
void Write(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Owns a fresh folder and removes it with its contents on destruction. The path ends in "/", which
// lets operator/ join by plain concatenation and lets path serve directly as InstallPath or
// FirebirdPath.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "bovaris_udf_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of a local
    // string.
    path = std::string(::mkdtemp(pattern.data())) + "/";
  }
  ~TempFolder() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + name; }
  std::string path;
};

// Runs the copier program and waits at most 30 s for it (a failure shows a
// message box that nobody closes): its exit code, or -1 when it was killed.
int RunProgram(const std::string& exe) {
  // posix_spawn wants non-const argument pointers but leaves the strings unchanged, hence the
  // cast. The null pointer ends the list.
  std::vector<char*> argv{const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  for (int i = 0; i < 600; ++i) {
    // With WNOHANG waitpid gives 0 while the child still runs, so status is meaningful only when
    // the result equals pid. 600 rounds with a pause of 50 ms make up the 30 s.
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(50000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// The copy component, with its errors and memo lines collected.
struct TCopyProbe {
  // The callbacks set in the constructor capture this, so a probe has to stay where it was built;
  // those of a copied probe would still fill the first one's vectors.
  TFileCopyNew copy;
  std::vector<std::string> errors;
  std::vector<std::string> lines;
  std::vector<std::pair<int, int>> progress;
  TCopyProbe() {
    copy.OnError = [this](TFileCopyNew&, const std::string& e) { errors.push_back(e); };
    copy.Memo = [this](const std::string& l) { lines.push_back(l); };
    copy.OnCopyProgress = [this](TFileCopyNew&, std::uint16_t r, std::uint16_t w) {
      progress.emplace_back(r, w);
    };
  }
  // Sets the target before the source, in the same order as TModuleCopier::CopyFileNew.
  void Exec(const std::string& source, const std::string& target) {
    copy.SetTargetFile(target);
    copy.SetSourceFile(source);
    copy.ExecCopy();
  }
};

TEST(FileCopyNewTest, CopiesOneFileWithProgressAndItsLine) {
  TempFolder dir;
  Write(dir / "a.so", std::string(100000, 'a'));
  TCopyProbe p;
  p.copy.SetShowProgressOnMemo(false);  // the single-file line is written all the same
  p.Exec(dir / "a.so", dir / "b.so");
  EXPECT_TRUE(p.errors.empty());
  EXPECT_EQ(Read(dir / "b.so"), std::string(100000, 'a'));
  EXPECT_EQ(p.lines, std::vector<std::string>{"Ok - " + (dir / "a.so")});
  // ASSERT ends the test here when nothing was reported, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(p.progress.empty());
  EXPECT_EQ(p.progress.back(), std::make_pair(100, 100));
}

// Compares the whole error list of a refused copy, in order. A missing name gives one text, a
// problem with a file gives its reason followed by the "Execution failed" line, and a refused
// replacement gives that line alone. CopyFileNew relies on this difference when it counts the
// errors.
TEST(FileCopyNewTest, FailuresAreReportedAndTouchNothing) {
  TempFolder dir;
  Write(dir / "a.so", "new");
  Write(dir / "existing.so", "old");
  Write(dir / "empty.so", "");
  struct Case {
    std::string source, target;
    std::vector<std::string> errors;
  };
  const std::string failed = std::string("Execution failed :\r\r");
  const Case cases[] = {
      {"", dir / "x", {"I can't copy\rSource File name missing"}},
      {dir / "a.so", "", {"I can't copy\rTarget File name missing"}},
      {dir / "a.so",
       dir / "a.so",
       {"Error !!!\rI can't copy " + (dir / "a.so") + " on itself",
        failed + (dir / "a.so") + " -> " + (dir / "a.so")}},
      {dir / "none.so",
       dir / "n.so",
       {(dir / "none.so") + " missing or corrupted or opened for exclusive use",
        failed + (dir / "none.so") + " -> " + (dir / "n.so")}},
      {dir / "a.so", dir / "existing.so", {failed + (dir / "a.so") + " -> " + (dir / "existing.so")}},
      // An empty library is refused, over an existing target or not.
      {dir / "empty.so",
       dir / "e.so",
       {(dir / "empty.so") + " missing or corrupted or opened for exclusive use",
        failed + (dir / "empty.so") + " -> " + (dir / "e.so")}},
      {dir / "empty.so",
       dir / "existing.so",
       {(dir / "empty.so") + " missing or corrupted or opened for exclusive use",
        failed + (dir / "empty.so") + " -> " + (dir / "existing.so")}},
      {dir / "a.so",
       dir / "no_folder/a.so",
       {"Error on creating " + (dir / "no_folder/a.so"),
        failed + (dir / "a.so") + " -> " + (dir / "no_folder/a.so")}},
  };
  for (const Case& c : cases) {
    // A new probe for each case keeps the errors of one case out of the next.
    TCopyProbe p;
    p.Exec(c.source, c.target);
    EXPECT_EQ(p.errors, c.errors) << c.source << " -> " << c.target;
  }
  // a.so was also the target of the copy onto itself, so its contents are checked like those of
  // existing.so.
  EXPECT_EQ(Read(dir / "a.so"), "new");
  EXPECT_EQ(Read(dir / "existing.so"), "old");
  EXPECT_FALSE(fs::exists(dir / "n.so"));
  EXPECT_FALSE(fs::exists(dir / "e.so"));
}

TEST(FileCopyNewTest, AnOverridingHandlerMayAllowTheReplacement) {
  TempFolder dir;
  Write(dir / "a.so", "new");
  Write(dir / "b.so", "old");
  TCopyProbe p;
  int asked = 0;
  // The handler answers through the reference: setting can to true turns the refusal of the
  // previous test into a replacement. The counter shows that one file leads to one question.
  p.copy.OnOverriding = [&](TFileCopyNew&, bool& can) {
    ++asked;
    can = true;
  };
  p.Exec(dir / "a.so", dir / "b.so");
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(p.errors.empty());
  EXPECT_EQ(Read(dir / "b.so"), "new");
}

TEST(FileCopyNewTest, WildcardCopies) {
  TempFolder dir;
  fs::create_directories(dir / "src/sub");
  Write(dir / "src/a.so", "a");
  Write(dir / "src/b.so", "b");
  Write(dir / "src/c.txt", "c");
  Write(dir / "src/sub/d.so", "d");
  {
    TCopyProbe p;
    p.copy.SetIncludeSubFolders(true);
    // With a pattern as the source only the folder part of the target counts: the files keep their
    // own names, "ignored.name" is dropped, and the folder "out", which did not exist, is created.
    p.Exec(dir / "src/*.so", dir / "out/ignored.name");
    EXPECT_TRUE(p.errors.empty());
    EXPECT_EQ(Read(dir / "out/a.so"), "a");
    EXPECT_EQ(Read(dir / "out/b.so"), "b");
    EXPECT_FALSE(fs::exists(dir / "out/c.txt"));
    // Two lines stand for a.so and b.so; c.txt does not match the pattern, and sub/d.so adds no
    // line although subfolders are included.
    EXPECT_EQ(p.lines.size(), 2u);
  }
  {
    // Progress lines wanted without a memo: one error per file, after the copy.
    TCopyProbe p;
    p.copy.Memo = nullptr;
    p.Exec(dir / "src/*.so", dir / "out2/");
    EXPECT_EQ(p.errors.size(), 2u);
    EXPECT_TRUE(p.errors[0].starts_with("Error : you must assign an exsisting TMemo to memo property,"));
    EXPECT_TRUE(fs::exists(dir / "out2/b.so"));
  }
  {
    TempFolder tree;
    fs::create_directories(tree / "x/sub");
    Write(tree / "x/sub/e.so", "e");
    TCopyProbe p;
    p.copy.SetIncludeSubFolders(true);
    // The target x/inner/ lies inside the source folder x/, so a copy with subfolders could run
    // into its own output.
    p.Exec(tree / "x/*", tree / "x/inner/");
    ASSERT_EQ(p.errors.size(), 2u);
    EXPECT_EQ(p.errors[0], "ERROR : folder recursion\r\rCan't copy !");
    EXPECT_TRUE(p.errors[1].starts_with("Execution failed :"));
  }
}

// ---- The copier and its window --------------------------------------------------

class ModuleCopierTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture. The two libraries get different contents so that a
  // mix-up would show, and the UDF folder starts empty; the failure tests then spoil one part of
  // this setup.
  void SetUp() override {
    Write(install / kFreeAdhocUDF, "free adhoc udf");
    Write(install / kNorvaSoftUDF, "norvasoft udf");
    fs::create_directories(root / "UDF");
  }
  // Builds the window with a recorder instead of the message box, which would wait for a click.
  // The recorder holds a reference to messages, so the vector has to outlive the window; the tests
  // declare it first for that reason.
  std::unique_ptr<TfrmMain> Window(std::vector<std::string>& messages) {
    auto w = std::make_unique<TfrmMain>([&](const std::string& m) { messages.push_back(m); });
    w->SetInstallPath(install.path);
    w->SetFirebirdPath(root.path);
    return w;
  }
  static void SaveScreenshot(QWidget& w, const std::string& name) {
    const std::string folder = std::string(BOVARIS_BINARY_DIR) + "/screenshots";
    fs::create_directories(folder);
    // grab renders the widget itself, so it also works for the windows that a test has not shown.
    w.grab().save(QString::fromStdString(folder + "/" + name + ".png"));
  }

  // These play the program's folder and the Firebird root. The fixture object is built anew for
  // each test, so no files carry over.
  TempFolder install;
  TempFolder root;
};

TEST_F(ModuleCopierTest, BothLibrariesGoIntoTheUdfFolder) {
  std::vector<std::string> messages;
  auto w = Window(messages);
  w->show();
  EXPECT_TRUE(w->btnCopyFilesClick());
  EXPECT_EQ(Read(root / "UDF/FreeAdhocUDF.so"), "free adhoc udf");
  EXPECT_EQ(Read(root / "UDF/norvaSoftFirebird.so"), "norvasoft udf");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(w->gpMain->value(), 2);
  EXPECT_EQ(w->memo->toPlainText().toStdString(),
            "Ok - " + (install / kFreeAdhocUDF) + "\nOk - " + (install / kNorvaSoftUDF));
  EXPECT_EQ(w->lFirebirdPath->text().toStdString(), root.path);
  SaveScreenshot(*w, "udf_copier_done");
}

// One refused library makes the whole click return false but does not stop the other one. The user
// gets a single message, for the library that failed, while the status bar and the memo name the
// same file.
TEST_F(ModuleCopierTest, AnExistingLibraryIsKeptAndTheFailureShown) {
  Write(root / "UDF/FreeAdhocUDF.so", "installed before");
  std::vector<std::string> messages;
  auto w = Window(messages);
  EXPECT_FALSE(w->btnCopyFilesClick());
  EXPECT_EQ(Read(root / "UDF/FreeAdhocUDF.so"), "installed before");
  // The second library is still copied.
  EXPECT_EQ(Read(root / "UDF/norvaSoftFirebird.so"), "norvasoft udf");
  EXPECT_EQ(messages, std::vector<std::string>{"File \"" + (install / kFreeAdhocUDF) +
                                               "\" failes to copy in destination folder!!!"});
  EXPECT_EQ(w->sbMain->currentMessage().toStdString(), "Eroare la copierea fisierului " +
                                                           (install / kFreeAdhocUDF) + " in locatia " +
                                                           (root / "UDF/FreeAdhocUDF.so"));
  EXPECT_NE(w->memo->toPlainText().toStdString().find("failed - " + (install / kFreeAdhocUDF)),
            std::string::npos);
  SaveScreenshot(*w, "udf_copier_existing_target");
}

// Spoils the second library, so the first has already been copied when the failure occurs and must
// stay in place. No empty file may appear under the target name.
TEST_F(ModuleCopierTest, AnEmptyLibraryIsNotReportedAsCopied) {
  Write(install / kNorvaSoftUDF, "");
  std::vector<std::string> messages;
  auto w = Window(messages);
  EXPECT_FALSE(w->btnCopyFilesClick());
  EXPECT_EQ(Read(root / "UDF/FreeAdhocUDF.so"), "free adhoc udf");
  EXPECT_FALSE(fs::exists(root / "UDF/norvaSoftFirebird.so"));
  EXPECT_EQ(messages, std::vector<std::string>{"File \"" + (install / kNorvaSoftUDF) +
                                               "\" failes to copy in destination folder!!!"});
  EXPECT_NE(w->memo->toPlainText().toStdString().find("failed - " + (install / kNorvaSoftUDF)),
            std::string::npos);
  EXPECT_EQ(w->sbMain->currentMessage().toStdString(), "Eroare la copierea fisierului " +
                                                           (install / kNorvaSoftUDF) + " in locatia " +
                                                           (root / "UDF/norvaSoftFirebird.so"));
  SaveScreenshot(*w, "udf_copier_empty_library");
}

TEST_F(ModuleCopierTest, AMissingUdfFolderOrRootFailsBothWithoutWriting) {
  // The copy does not create a missing UDF folder, so both libraries fail and each gives a
  // message.
  fs::remove_all(root / "UDF");
  std::vector<std::string> messages;
  auto w = Window(messages);
  EXPECT_FALSE(w->btnCopyFilesClick());
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_FALSE(fs::exists(root / "UDF"));

  messages.clear();
  w->SetFirebirdPath("");
  // With an empty root the target would be the relative path "UDF/FreeAdhocUDF.so", which resolves
  // against the current folder; the last check looks exactly there.
  const std::string cwd = fs::current_path();
  EXPECT_FALSE(w->btnCopyFilesClick());
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_FALSE(fs::exists(cwd + "/UDF/FreeAdhocUDF.so"));
}

TEST_F(ModuleCopierTest, TheProgramCopiesFromItsOwnFolderAndEnds) {
  const std::string exe = install / "ModuleCopier";
  // The program finds the libraries through the path of its own executable file, so it is copied
  // beside the test's libraries instead of being started from the build folder.
  fs::copy_file(BOVARIS_MODULE_COPIER_EXE, exe);
  fs::permissions(exe, fs::perms::owner_all);
  ::setenv("FIREBIRD", root.path.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Exit code 0 needs both copies to succeed, and it also shows that the program ended by itself
  // within the time limit.
  EXPECT_EQ(RunProgram(exe), 0);
  EXPECT_EQ(Read(root / "UDF/FreeAdhocUDF.so"), "free adhoc udf");
  EXPECT_EQ(Read(root / "UDF/norvaSoftFirebird.so"), "norvasoft udf");
}

TEST_F(ModuleCopierTest, TheFirebirdRootFollowsTheUpdateEnginesRule) {
  const char* saved = std::getenv("FIREBIRD");
  // The value is copied at once, because a later setenv or unsetenv may invalidate the pointer
  // that getenv returned.
  const std::string before = saved ? saved : "";
  const char* savedData = std::getenv("BOVARIS_DATA_ROOT");
  const std::string beforeData = savedData ? savedData : "";
  TempFolder data;
  ::setenv("BOVARIS_DATA_ROOT", data.path.c_str(), 1);
  struct Case {
    const char* firebird;  // nullptr: not set
    std::string expected;
  };
  // The second case shows that blanks are trimmed and no second slash is added. An unset variable
  // and an empty one are different states of the environment, yet both have to lead to the default
  // root under BOVARIS_DATA_ROOT.
  const Case cases[] = {
      {"/opt/fb3", "/opt/fb3/"},
      {" /opt/fb3/ ", "/opt/fb3/"},
      {nullptr, data.path + "NorvaSoft/Firebird/"},
      {"", data.path + "NorvaSoft/Firebird/"},
  };
  for (const Case& c : cases) {
    if (c.firebird)
      ::setenv("FIREBIRD", c.firebird, 1);
    else
      ::unsetenv("FIREBIRD");
    EXPECT_EQ(TModuleCopier::ConfiguredFirebirdRoot(), c.expected) << (c.firebird ? c.firebird : "(unset)");
    EXPECT_EQ(TModuleCopier::ConfiguredFirebirdRoot(), GetFirebirdRootFolder());
  }
  // The program started without FIREBIRD copies into the default root's UDF folder.
  fs::create_directories(data / "NorvaSoft/Firebird/UDF");
  const std::string exe = install / "ModuleCopier";
  fs::copy_file(BOVARIS_MODULE_COPIER_EXE, exe);
  fs::permissions(exe, fs::perms::owner_all);
  ::unsetenv("FIREBIRD");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EQ(RunProgram(exe), 0);
  EXPECT_EQ(Read(data / "NorvaSoft/Firebird/UDF/FreeAdhocUDF.so"), "free adhoc udf");
  EXPECT_EQ(Read(data / "NorvaSoft/Firebird/UDF/norvaSoftFirebird.so"), "norvasoft udf");

  // The old pointer only tells whether the variable was set; the value put back comes from the
  // copy.
  if (saved)
    ::setenv("FIREBIRD", before.c_str(), 1);
  else
    ::unsetenv("FIREBIRD");
  if (savedData)
    ::setenv("BOVARIS_DATA_ROOT", beforeData.c_str(), 1);
  else
    ::unsetenv("BOVARIS_DATA_ROOT");
}

}  // namespace
}  // namespace bovaris

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt chooses its platform plugin while this object is built, so the variable has to be set
  // before it. Widgets can only be created once it exists.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
