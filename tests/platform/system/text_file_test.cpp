// Log files written where someone else may have been first: links and files
// planted at the names the writer uses, and the modes of what it creates.
#include "platform/system/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t Mode(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Every test runs under umask 022, the usual one, so that the modes asked
// for show; the previous umask comes back at the end.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousUmask_ = umask(022);
    std::string pattern = (fs::temp_directory_path() / "text_file_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    victim_ = root_ / "victim";
    std::ofstream(victim_) << "nie do ruszenia\n";
  }
  void TearDown() override {
    fs::remove_all(root_);
    umask(previousUmask_);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_;
  fs::path victim_;
  mode_t previousUmask_ = 022;
};

TEST_F(TextFileTest, ReplacementIsOwnerAndGroupOnlyAndLeavesNoTemporaryFile) {
  const fs::path log = root_ / "import.log";
  sys::ReplaceTextFile(log, {"pierwsza", "druga"});
  EXPECT_EQ(Content(log), "pierwsza\ndruga\n");
  EXPECT_EQ(Mode(log), 0640u);
  sys::ReplaceTextFile(log, {"trzecia"});
  EXPECT_EQ(Content(log), "trzecia\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"import.log", "victim"}));
}

TEST_F(TextFileTest, LinksPlantedAtTheNamesAreReplacedNeverFollowed) {
  const fs::path log = root_ / "import.log";
  const struct {
    const char* name;
    fs::path planted;  // a link to the victim
  } cases[] = {
      {"at the file", log},
      {"at the old temporary name", root_ / "import.log.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(log);
    fs::create_symlink(victim_, c.planted);
    sys::ReplaceTextFile(log, {"linia logu"});
    EXPECT_EQ(Content(victim_), "nie do ruszenia\n");
    EXPECT_FALSE(fs::is_symlink(log));
    EXPECT_EQ(Content(log), "linia logu\n");
    fs::remove(c.planted);
  }
}

TEST_F(TextFileTest, AppendGoesOnlyToAFileOfItsOwn) {
  const fs::path trace = root_ / "debug_import.log";
  EXPECT_TRUE(sys::AppendLine(trace, "jeden"));
  EXPECT_TRUE(sys::AppendLine(trace, "dwa"));
  EXPECT_EQ(Content(trace), "jeden\ndwa\n");
  EXPECT_EQ(Mode(trace), 0640u);
  fs::remove(trace);

  fs::create_symlink(victim_, trace);
  EXPECT_FALSE(sys::AppendLine(trace, "przez link"));
  fs::remove(trace);
  fs::create_hard_link(victim_, trace);
  EXPECT_FALSE(sys::AppendLine(trace, "przez drugą nazwę"));
  fs::remove(trace);
  ASSERT_EQ(mkfifo(trace.c_str(), 0600), 0);
  EXPECT_FALSE(sys::AppendLine(trace, "do potoku"));  // and does not wait for a reader
  EXPECT_EQ(Content(victim_), "nie do ruszenia\n");
}

TEST_F(TextFileTest, NewDirectoriesAreClosedToOthersEvenUnderAnOpenUmask) {
  umask(0);
  const fs::path nested = root_ / "logi" / "oddzial";
  sys::CreateDirectories(nested.string() + "/");
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_EQ(Mode(root_ / "logi"), 0750u);
  EXPECT_EQ(Mode(nested), 0750u);
  sys::CreateDirectories(nested);  // already there: nothing to do
  EXPECT_EQ(Mode(root_), 0700u);   // an existing one is left as it was

  EXPECT_THROW(sys::CreateDirectories((victim_ / "pod").string()), sys::FileError);
  EXPECT_THROW(sys::CreateDirectories(victim_.string()), sys::FileError);
}

}  // namespace
