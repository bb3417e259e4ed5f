// Where the program finds its own files: beside the executable, in the installation's data
// folder, or where an environment variable says.
#include "platform/install_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/environment.h"

namespace vexa::platform {
namespace {

namespace fs = std::filesystem;
using testing::Environment;

TEST(InstallPaths, ExecutableDirectoryHoldsThisTest) {
  const std::string dir = executableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::exists(fs::path(dir) / "platform_tests"));
  EXPECT_NE(dir.back(), '/');
}

// A data file of a name no other test uses, removed again afterwards.
class DataFile : public ::testing::Test {
 protected:
  const std::string name_ = "install-paths-" + std::to_string(::getpid()) + ".hlp";
  const fs::path exeDir_ = executableDirectory();
  const fs::path dataDir_ = exeDir_ / VEXA_DATA_FROM_BIN;
  void put(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "help";
    made_.push_back(path);
  }
  void TearDown() override {
    // The data folder stays: the other tests of this fixture run at the same time in their
    // own processes and may be creating their file in it just now.
    for (const fs::path& p : made_) fs::remove(p);
  }
  std::vector<fs::path> made_;
  Environment env_;
};

TEST_F(DataFile, BesideTheExecutableFirstThenTheDataFolder) {
  env_.set("VEXA_TEST_DATA", nullptr);
  const std::string beside = (exeDir_ / name_).string();
  EXPECT_EQ(findProgramDataFile(name_, "VEXA_TEST_DATA"), std::nullopt);  // in neither place

  put(dataDir_ / name_);
  const std::optional<std::string> installed = findProgramDataFile(name_, "VEXA_TEST_DATA");
  ASSERT_TRUE(installed);
  EXPECT_TRUE(fs::equivalent(*installed, dataDir_ / name_));
  put(exeDir_ / name_);
  EXPECT_EQ(findProgramDataFile(name_, "VEXA_TEST_DATA"), beside);
}

TEST_F(DataFile, TheVariableOverridesUnlessEmpty) {
  put(exeDir_ / name_);
  env_.set("VEXA_TEST_DATA", "/somewhere/else.hlp");
  EXPECT_EQ(findProgramDataFile(name_, "VEXA_TEST_DATA"), "/somewhere/else.hlp");
  env_.set("VEXA_TEST_DATA", "");
  EXPECT_EQ(findProgramDataFile(name_, "VEXA_TEST_DATA"), (exeDir_ / name_).string());
}

TEST_F(DataFile, HelpFileIsTheLastPartOfTheProgramsPath) {
  env_.set("VEXA_HELP", nullptr);
  put(exeDir_ / name_);
  const std::string beside = (exeDir_ / name_).string();
  EXPECT_EQ(helpFileLocation("\\vexa\\" + name_), beside);
  EXPECT_EQ(helpFileLocation("help/" + name_), beside);
  EXPECT_EQ(helpFileLocation(name_), beside);
  env_.set("VEXA_HELP", "/opt/help.hlp");
  EXPECT_EQ(helpFileLocation("\\vexa\\vexa_s.hlp"), "/opt/help.hlp");
}

}  // namespace
}  // namespace vexa::platform
