// SPDX-License-Identifier: GPL-2.0-or-later
// The data kit leaves what it does not build: a player's "best" in OUT, the files of sources left
// out, and the whole of OUT when the build cannot finish; its PNG writers never remove or wait on
// what stands where the picture was to go.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "kit/common.h"
#include "tests/support/kit_fixture.h"
#include "tests/support/program_run.h"

namespace {

using kitfixture::TempDir;
using tcdata::Bytes;

// What a folder holds: each entry's bytes, or what kind of thing it is when it is no file.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (e.is_symlink()) entries[name] = "<link>";
    else if (e.is_directory()) entries[name] = "<folder>";
    else if (e.is_fifo()) entries[name] = "<fifo>";
    else if (e.is_character_file()) entries[name] = "<device>";
    else {
      const Bytes b = tcdata::readFile(e.path());
      entries[name] = std::string(b.begin(), b.end());
    }
  }
  return entries;
}

ProgramResult tcdata(const std::vector<std::string>& args, const std::string& dir) {
  return runProgram(TCDATA_BINARY, args, {}, dir, 60);
}

const char* const kParTimes = "300 310 320 330 340 350 360 370 380 390\n";

// A built set in parent/set from sources in src (with par times), for the cases to change.
std::string builtSet(const TempDir& src, const TempDir& parent) {
  kitfixture::writeSources(src.path());
  src.write("best.txt", kParTimes);
  const std::string out = parent.file("set");
  const ProgramResult r = tcdata({"build", src.path(), out}, parent.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return out;
}

// "best" in OUT is a player's: a build with par times writes them only where OUT has none, and
// says which it did.
TEST(KitBuild, WritesParTimesOnlyWhereOutHasNoBest) {
  TempDir src, parent;
  const std::string out = builtSet(src, parent);
  const Bytes par = tcdata::readFile(out + "/best");
  ASSERT_EQ(par.size(), 20u);
  EXPECT_EQ(par[0] | par[1] << 8, 300);
  for (const char* name : {"best", "BEST"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(out + "/best");
    tcdata::writeFile(out + "/" + name, {1, 2, 3});
    const auto before = snapshot(out);
    const ProgramResult r = tcdata({"build", src.path(), out}, parent.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(std::string("/") + name + " is kept"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(out), before);
    std::filesystem::remove(out + "/" + name);
  }
  const ProgramResult r = tcdata({"build", src.path(), out}, parent.path());
  EXPECT_NE(r.err.find("best: the par times"), std::string::npos) << r.err;
  EXPECT_EQ(tcdata::readFile(out + "/best"), par);
}

// --allow-missing leaves the file of each skipped source as it was in OUT (fonts, pictures, a
// player's own demo), and says so.
TEST(KitBuild, AllowMissingLeavesTheFilesOfSkippedSources) {
  TempDir src, parent;
  const std::string out = builtSet(src, parent);
  tcdata::writeFile(out + "/demo", {9, 9, 9});
  for (const char* source : {"font/vantr.png", "pictures/back.png", "demo.txt"})
    std::filesystem::remove(src.file(source));
  const auto before = snapshot(out);
  const ProgramResult r = tcdata({"build", "--allow-missing", src.path(), out}, parent.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* skipped : {"vantr.fnt: skipped", "back.vzk: skipped", "demo: skipped"})
    EXPECT_NE(r.err.find(skipped), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("stays as it is"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(out), before);
}

// A folder where one output goes: the build fails before it moves any file, so OUT keeps the
// old versions of all (here an older cfg), and no build folder is left beside it.
TEST(KitBuild, AnOutputThatCannotBeReplacedChangesNothing) {
  TempDir src, parent;
  const std::string out = builtSet(src, parent);
  std::filesystem::remove(out + "/mapl5");
  std::filesystem::create_directories(out + "/mapl5/inside");
  src.write("cfg.txt", "2 9 4\n");
  const auto before = snapshot(out);
  const ProgramResult r = tcdata({"build", src.path(), out}, parent.path());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("mapl5 is a folder"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("left as it is"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(out), before);
  EXPECT_EQ(snapshot(parent.path()).size(), 1u) << "no build folder left";
}

// The build folders of builds killed midway are removed by the next build; one that a live build
// holds is left alone, and so is anything not named as a build folder of OUT.
TEST(KitBuild, RemovesTheBuildFoldersOfDeadBuildsOnly) {
  TempDir src, parent;
  const std::string out = builtSet(src, parent);
  for (const char* folder : {".set.tcdata-Ab12Cd", ".set.tcdata-live00", ".set.tcdata-longer1", ".other.tcdata-Ab12Cd"}) {
    std::filesystem::create_directories(parent.file(folder));
    tcdata::writeFile(parent.file(folder) + "/mapl1", {1});
  }
  const int live = open(parent.file(".set.tcdata-live00").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  const ProgramResult r = tcdata({"build", src.path(), out}, parent.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  close(live);
  const auto after = snapshot(parent.path());
  EXPECT_EQ(after.count(".set.tcdata-Ab12Cd"), 0u) << "left by a dead build";
  EXPECT_EQ(after.count(".set.tcdata-live00"), 1u) << "held by a live build";
  EXPECT_EQ(after.count(".set.tcdata-longer1"), 1u);
  EXPECT_EQ(after.count(".other.tcdata-Ab12Cd"), 1u);
}

// Fills a mounted file system to its last byte.
void fill(const std::string& dir) {
  const int fd = open((dir + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  std::vector<uint8_t> block(4096, 0);
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

// tcdata icon and tcdata show -o: a FIFO, a device or a folder where the picture is to go is
// refused before anything is written (and without waiting for a FIFO's reader); a picture that
// cannot be replaced on a full disk stays as it was, with no partial file beside it.
TEST(KitPng, WritersRefuseWhatIsNoFileAndKeepWhatTheyCannotReplace) {
  TempDir dir;
  kitfixture::writeFileSet(kitfixture::soundDataSet(), dir.path());
  const std::string targets = dir.file("targets");
  std::filesystem::create_directories(targets + "/folder.png/inside");
  ASSERT_EQ(mkfifo((targets + "/fifo.png").c_str(), 0644), 0);
  std::vector<std::string> names = {"fifo.png", "folder.png"};
  if (mknod((targets + "/device.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("device.png");
  else std::cout << "skipped the device: cannot make one here: " << std::strerror(errno) << std::endl;
  const std::string full = dir.file("full");
  std::filesystem::create_directories(full);
  const bool mounted = mount("tcdata-test", full.c_str(), "tmpfs", 0, "size=64k") == 0;
  if (mounted) {
    tcdata::writeFile(full + "/picture.png", Bytes(300, 'p'));
    fill(full);
  } else {
    std::cout << "skipped the full disk: cannot mount a tmpfs here: " << std::strerror(errno) << std::endl;
  }
  const std::vector<std::function<std::vector<std::string>(const std::string&)>> writers = {
      [&](const std::string& to) { return std::vector<std::string>{"icon", dir.file("ships.spr"), "48", to}; },
      [&](const std::string& to) { return std::vector<std::string>{"show", dir.file("ships.spr"), "-o", to}; },
  };
  for (const auto& writer : writers) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(targets + "/" + n);
    if (mounted) paths.push_back(full + "/picture.png");
    for (const std::string& path : paths) {
      const std::vector<std::string> args = writer(path);
      SCOPED_TRACE(args[0] + " onto " + path);
      const std::string folder = path.substr(0, path.rfind('/'));
      const auto before = snapshot(folder);
      const ProgramResult r = tcdata(args, dir.path());
      ASSERT_FALSE(r.timedOut) << "the writer hung";
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
      EXPECT_EQ(snapshot(folder), before) << "nothing removed, nothing left beside it";
    }
  }
  if (mounted) umount2(full.c_str(), MNT_DETACH);
}

// A picture written whole replaces the old one (through a link, the file it leads to).
TEST(KitPng, AWrittenPictureReplacesTheOldOneThroughALink) {
  TempDir dir;
  kitfixture::writeFileSet(kitfixture::soundDataSet(), dir.path());
  tcdata::writeFile(dir.file("old.png"), Bytes(10, 'o'));
  chmod(dir.file("old.png").c_str(), 0640);
  std::filesystem::create_symlink("old.png", dir.file("link.png"));
  const ProgramResult r = tcdata({"icon", dir.file("ships.spr"), "32", dir.file("link.png")}, dir.path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
  EXPECT_EQ(tcdata::readIndexedPng(dir.file("old.png")).width, 32);
  struct stat st;
  ASSERT_EQ(stat(dir.file("old.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
