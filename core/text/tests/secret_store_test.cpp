#include "core/text/secret_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/testing/test_support.h"

namespace bovaris {
namespace {

namespace fs = std::filesystem;
using testing::MakeTempDir;
using testing::ScopedEnv;

class SecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("secret_test_");
    ::setenv("BOVARIS_DATA_ROOT", dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }

  ScopedEnv env{"BOVARIS_DATA_ROOT"};
  fs::path dir;
};

TEST_F(SecretStoreTest, ProtectsAndReadsBackWithAKeyFileCreatedOnFirstUse) {
  const std::string keyFile = SecretKeyFileName();
  EXPECT_EQ(keyFile, (dir / "NorvaSoft/secret.key").string());
  EXPECT_FALSE(fs::exists(keyFile));

  for (const std::string& plain : std::vector<std::string>{"masterkey", "p@ss wörd ăîş",
                                                           std::string(1000, 'x'), std::string("a\0b", 3)}) {
    const std::string stored = ProtectSecret(plain);
    EXPECT_TRUE(IsProtectedSecret(stored));
    EXPECT_EQ(stored.find(plain), std::string::npos);
    EXPECT_EQ(UnprotectSecret(stored), plain);
  }
  struct stat st {};
  ASSERT_EQ(::stat(keyFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // A fresh nonce every time: the same text gives different stored forms.
  EXPECT_NE(ProtectSecret("same"), ProtectSecret("same"));
}

TEST_F(SecretStoreTest, PlainValuesPassUnchanged) {
  EXPECT_FALSE(IsProtectedSecret("masterkey"));
  EXPECT_EQ(UnprotectSecret("masterkey"), "masterkey");
  EXPECT_EQ(UnprotectSecret(""), "");
  EXPECT_EQ(ProtectSecret(""), "");
  EXPECT_FALSE(fs::exists(SecretKeyFileName()));  // nothing needed a key
}

TEST_F(SecretStoreTest, DamagedOrForeignValuesRaise) {
  const std::string stored = ProtectSecret("secret");
  // Any changed character of nonce, ciphertext or tag is detected (the last
  // group holds padding bits, which carry nothing).
  for (size_t i = kProtectedSecretPrefix.size(); i + 4 < stored.size(); ++i) {
    std::string flipped = stored;
    flipped[i] = flipped[i] == 'A' ? 'B' : 'A';
    EXPECT_THROW(UnprotectSecret(flipped), ENorvaError) << i;
  }
  EXPECT_THROW(UnprotectSecret("enc:v1:not base64!"), ENorvaError);
  EXPECT_THROW(UnprotectSecret("enc:v1:AAAA"), ENorvaError);  // too short

  // Another machine's key cannot read it.
  fs::remove(SecretKeyFileName());
  ProtectSecret("new key");
  EXPECT_THROW(UnprotectSecret(stored), ENorvaError);
}

TEST_F(SecretStoreTest, InstallationKeyIsAFileOfItsOwnThatOtherWorkstationsCopy) {
  const std::string stored = ProtectInstallationSecret("parola FTP");
  EXPECT_TRUE(IsInstallationSecret(stored));
  EXPECT_FALSE(IsProtectedSecret(stored));
  EXPECT_EQ(InstallationKeyFileName(), (dir / "NorvaSoft/installation.key").string());
  EXPECT_FALSE(fs::exists(SecretKeyFileName()));  // the machine key is not used
  struct stat st {};
  ASSERT_EQ(::stat(InstallationKeyFileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(UnprotectInstallationSecret(stored), "parola FTP");
  // Older values: this machine's form and readable text.
  EXPECT_EQ(UnprotectInstallationSecret(ProtectSecret("veche")), "veche");
  EXPECT_EQ(UnprotectInstallationSecret("citibila"), "citibila");
  EXPECT_EQ(ProtectInstallationSecret(""), "");
  // The machine key does not read the installation form, nor the reverse.
  EXPECT_THROW(
      UnprotectSecret(std::string(kProtectedSecretPrefix) + stored.substr(kInstallationSecretPrefix.size())),
      ENorvaError);

  // Another workstation: its own machine key, a copy of the installation key.
  const fs::path other = MakeTempDir("secret_test_other_");
  ::setenv("BOVARIS_DATA_ROOT", other.c_str(), 1);
  EXPECT_THROW(UnprotectInstallationSecret(stored), ENorvaError);  // no installation key here
  fs::create_directories(other / "NorvaSoft");
  fs::copy_file(dir / "NorvaSoft/installation.key", other / "NorvaSoft/installation.key");
  EXPECT_EQ(UnprotectInstallationSecret(stored), "parola FTP");
  ::setenv("BOVARIS_DATA_ROOT", dir.c_str(), 1);
  fs::remove_all(other);
}

TEST_F(SecretStoreTest, AKeyFileOfTheWrongSizeIsRefused) {
  fs::create_directories(dir / "NorvaSoft");
  std::ofstream(SecretKeyFileName()) << "short";
  EXPECT_THROW(ProtectSecret("x"), ENorvaError);
}

}  // namespace
}  // namespace bovaris
