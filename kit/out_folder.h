// SPDX-License-Identifier: GPL-2.0-or-later
// Where `tcdata build` puts what it made: a staging folder beside OUT that holds the new files
// until every one is built, then the files moved into OUT together. A build that fails, or that
// OUT cannot take whole, leaves OUT as it was; what OUT holds that the build does not make (a
// player's "best", the files of sources left out) stays.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace tcdata {

// A new empty folder beside out (".OUT.tcdata-XXXXXX"), locked while this build lives and removed
// with its contents when the object goes. Staging folders of earlier builds whose process is
// gone (killed midway: no lock held on them any more) are removed first.
class StagingFolder {
 public:
  explicit StagingFolder(const std::string& out);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
};

// Moves the named files from stage into out, each in one rename. "best" (par times) goes in only
// where out has no "best" of any case: a player's times are never replaced. Every file is checked
// first (no folder or other non-file in its place, out writable and on the staging folder's file
// system): when one cannot go in, nothing is moved and the reason is in log. log also says what
// became of "best". False when nothing was moved.
bool placeBuiltFiles(const std::string& stage, const std::string& out, const std::vector<std::string>& names,
                     std::ostream& log);

}  // namespace tcdata
