// Windows paths mapped to native ones, folder creation and raw file reading.
#include "platform/os/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/os/file_io.h"
#include "platform/text/exceptions.h"
#include "registry/temp_files.h"

namespace {

// Members are built in the order written and torn down in reverse: the folder exists before its
// name goes into VELTO_DRIVES, and the variable gets its old value back before the folder is
// removed. Keep temp, drives and env in this order.
class PathsTest : public ::testing::Test {
 protected:
  TempFolder temp;
  std::string drives = temp / "drives";
  ScopedEnv env{"VELTO_DRIVES", drives};
};

// The files are written first because the spelling of a result depends on what exists.
// "C:\Q-TOR\New\File.TXT" finds the folder Q-Tor and takes its spelling, finds no New in it, and
// keeps the rest as typed.
TEST_F(PathsTest, Mapping) {
  WriteText(drives + "/c/Q-Tor/veltophonebook.ini", "");
  WriteText(drives + "/c/Q-Tor/Before1.WAV", "");
  // A hex escape runs on as long as hex digits follow. It ends here because "l" is none; a name
  // with a letter from a to f next would need a split string.
  WriteText(drives + "/c/Q-Tor/M\xE4ller.wav", "");     // a Windows-1252 name, no UTF-8
  WriteText(drives + "/c/Q-Tor/\xC3\x84rger.wav", "");  // UTF-8 "Ärger"
  const std::string qtor = drives + "/c/Q-Tor";
  struct Case {
    const char* name;
    std::string windows;
    std::string native;
  } cases[] = {
      {"drive folder", "C:\\Q-Tor", qtor},
      {"drive root", "C:\\", drives + "/c"},
      {"other drive, nothing there", "D:\\Data\\x.bin", drives + "/d/Data/x.bin"},
      {"existing components without regard to case", "c:\\q-tor\\VeltoPhoneBook.INI",
       qtor + "/veltophonebook.ini"},
      {"missing components keep their spelling", "C:\\Q-TOR\\New\\File.TXT",
       qtor + "/New/File.TXT"},
      {"slashes separate too", "C:/Q-Tor/before1.wav", qtor + "/Before1.WAV"},
      {"doubled and trailing separators", "C:\\\\Q-Tor\\\\", qtor},
      {"leading backslash is on drive C", "\\Q-Tor", qtor},
      {"dots resolved on a drive", "C:\\Q-Tor\\.\\New\\..\\Before1.wav", qtor + "/Before1.WAV"},
      {"no way above a drive's root", "C:\\..\\..\\Q-Tor", qtor},
      {"nor from a leading backslash", "\\..\\..\\etc", drives + "/c/etc"},
      {"a name that is no UTF-8 finds only its own bytes", "C:\\Q-Tor\\M\xFCller.wav",
       qtor + "/M\xFCller.wav"},
      {"nor another spelling of its case", "C:\\Q-Tor\\m\xE4ller.wav", qtor + "/m\xE4ller.wav"},
      {"its own bytes", "C:\\Q-Tor\\M\xE4ller.wav", qtor + "/M\xE4ller.wav"},
      {"UTF-8 names without regard to case for every letter", "C:\\Q-Tor\\\xC3\xA4RGER.WAV",
       qtor + "/\xC3\x84rger.wav"},
      {"native path as it is", temp / "Native/File", temp / "Native/File"},
      {"native folder joined with a Windows name", qtor + "\\BEFORE1.wav", qtor + "/Before1.WAV"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NativePath(c.windows), c.native) << c.name;
}

// The current folder belongs to the whole process, so both results are taken first and the old
// folder is restored before they are checked. The mapped path stays relative and gets no drives
// folder in front.
TEST_F(PathsTest, RelativePathsStartAtTheCurrentFolder) {
  WriteText(drives + "/c/Q-Tor/Before1.WAV", "");
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir((drives + "/c").c_str()), 0);
  const std::string mapped = NativePath("q-tor\\before1.wav");
  const bool exists = FileExists("Q-TOR\\BEFORE1.WAV");
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_EQ(mapped, "Q-Tor/Before1.WAV");
  EXPECT_TRUE(exists);
}

TEST_F(PathsTest, DrivesFolderLocation) {
  EXPECT_EQ(DrivesFolder(), drives);
  // With this variable gone the next sources show: XDG_DATA_HOME, then HOME.
  ScopedEnv unset("VELTO_DRIVES", std::nullopt);
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data");
    EXPECT_EQ(DrivesFolder(), "/data/velto2000/drives");
  }
  // A value set on the machine would win over HOME, so it has to be unset here.
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", "/home/op");
  EXPECT_EQ(DrivesFolder(), "/home/op/.local/share/velto2000/drives");
}

TEST_F(PathsTest, FoldersAndFiles) {
  EXPECT_FALSE(DirectoryExists("C:\\Q-Tor"));
  EXPECT_TRUE(CreateDir("C:\\Q-Tor")) << "the drive folder is created as needed";
  EXPECT_TRUE(DirectoryExists("c:\\q-tor"));
  EXPECT_FALSE(CreateDir("C:\\q-tor")) << "exists already";
  // Only the last component may be new. The drive folder itself is the exception, as the first
  // CreateDir shows.
  EXPECT_FALSE(CreateDir("C:\\Missing\\Below")) << "one level only";
  EXPECT_FALSE(DirectoryExists("C:\\Missing"));

  EXPECT_TRUE(ForceDirectories("C:\\A\\B\\C"));
  EXPECT_TRUE(DirectoryExists(drives + "/c/A/B/C"));
  EXPECT_THROW(ForceDirectories(""), EInOutError);

  WriteText(drives + "/c/Q-Tor/vltmgr.cim", "x");
  EXPECT_TRUE(FileExists("C:\\Q-Tor\\VLTMGR.CIM"));
  EXPECT_FALSE(FileExists("C:\\Q-Tor")) << "a folder is no file";
  EXPECT_FALSE(DirectoryExists("C:\\Q-Tor\\VLTMGR.CIM"));
  EXPECT_FALSE(FileExists("C:\\Q-Tor\\OXU.BIN"));
}

TEST_F(PathsTest, RawFileReadingInBlocks) {
  std::string image(600, '\0');
  // Since 7 is odd, i * 7 runs through all 256 byte values, zero included, so a read that stopped
  // at a zero byte or converted line ends would show.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
  WriteText(drives + "/c/Q-Tor/vltmgr.cim", image);

  const int handle = FileOpen("C:\\Q-Tor\\VLTMGR.CIM", fmOpenRead);
  ASSERT_GE(handle, 0);
  std::string read;
  char block[256];
  std::vector<int> counts;
  // The loop ends on 0 at the end of the file and on -1 for an error. The counts tell whether
  // everything came: 600 = 256 + 256 + 88.
  for (int n; (n = FileRead(handle, block, sizeof block)) > 0;) {
    counts.push_back(n);
    read.append(block, static_cast<size_t>(n));
  }
  FileClose(handle);
  EXPECT_EQ(counts, (std::vector<int>{256, 256, 88}));
  EXPECT_EQ(read, image);

  EXPECT_EQ(FileOpen("C:\\Q-Tor\\OXU.BIN", fmOpenRead), -1) << "missing";
  EXPECT_EQ(FileOpen("C:\\Q-Tor", fmOpenRead), -1) << "a folder";
  // The handle of a failed FileOpen may be passed on: reading reports -1 and closing returns
  // quietly.
  EXPECT_EQ(FileRead(-1, block, 1), -1);
  FileClose(-1);
}

}  // namespace
