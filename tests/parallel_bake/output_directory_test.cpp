/*
 * Tests how OutputDirectory::open_bake and open_check decide whether an --out directory may be
 * taken, judging by the names already in it, and what they leave behind. Each case fills a fresh
 * testing::TempDir and opens it. It then compares the sorted listing from names_in with what is
 * expected, so a refusal must leave the directory exactly as it was. An accepted bake holds a lock
 * file named kLockFileName while the returned object lives, and a second opener is refused until
 * that object is destroyed. Checks lock with kCheckLockFileName instead and refuse a directory a
 * bake wrote.
 */
#include "parallel_bake/output_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bake_manifest/manifest.h"
#include "landblock_files/landblock_file.h"
#include "platform/paths.h"
#include "test_support.h"

namespace ostrevane::parallel_bake {
namespace {

namespace fs = std::filesystem;

// Lists only the direct entries' file names and sorts them, so comparisons with the expected
// vectors do not depend on the order the file system returns them in.
std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Creates or truncates the file in binary mode; the temporary stream is flushed and closed at the
// end of the statement.
void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The manifest a bake of no landblocks writes, made by the project's own writer.
std::string manifest_text() {
  // Built from no landblock ids, so it describes an empty bake; placed as manifest.tsv, it lets
  // open_bake recognise the directory as a bake's and keep a foreign entry beside it.
  return bake_manifest::format_manifest(bake_manifest::make_manifest({}, "system"));
}

// Most expected names are built through this rather than spelled out, so the cases follow whatever
// name the project gives a landblock id.
std::string file_of(std::uint16_t id) { return landblock_files::landblock_file_name(id); }

// Copied into a std::string so it can sit in the vectors of expected names.
const std::string kLock(kLockFileName);

// Per the cases, landblock files not among the ids, the manifest and leftover hidden temporaries
// are removed, and the lock file is added. An entry no bake writes is refused unless a valid
// manifest or the lock file already marks the directory as a bake's; then it is kept.
TEST(OutputDirectory, KeepsOnlyWhatTheBakeWillWriteAndRefusesForeignDirectories) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // in the directory before; manifest.tsv gets a manifest
    std::vector<std::uint16_t> ids;
    std::string refusal;             // empty: accepted
    std::vector<std::string> after;  // accepted: what is left, sorted
  };
  // A hidden temporary in the shape temporary_name_for gives; the interrupted case expects it
  // cleared along with the manifest's temporary.
  const std::string tmp = ".0x0003.scenery.jsonl.tmp-99-1";
  // The many foreign case shows how a refusal names entries: sorted, at most three, then the count
  // of the rest (five foreign here, so 2 more), then advice on what --out may be; the landblock
  // file beside them is not named.
  const Case cases[] = {
      {"empty", {}, {1}, "", {kLock}},
      {"nine then two",
       {file_of(0), file_of(1), file_of(2), file_of(3), file_of(4), file_of(5), file_of(6),
        file_of(7), file_of(8), "manifest.tsv"},
       {0, 1},
       "",
       {kLock, file_of(0), file_of(1)}},
      {"interrupted, temporaries left",
       {file_of(2), file_of(3), tmp, ".manifest.tsv.tmp-99-2"},
       {2, 3},
       "",
       {kLock, file_of(2), file_of(3)}},
      {"foreign", {"notes.txt", file_of(1)}, {1}, "(notes.txt)", {}},
      {"foreign beside a bake's manifest",
       {"notes.txt", file_of(1), file_of(2), "manifest.tsv"},
       {1},
       "",
       {kLock, file_of(1), "notes.txt"}},
      {"foreign beside a bake's lock",
       {"notes.txt", file_of(1), kLock},
       {},
       "",
       {kLock, "notes.txt"}},
      {"a temporary not of a bake's file", {".notes.txt.tmp-1-2"}, {}, "(.notes.txt.tmp-1-2)", {}},
      {"lower-case landblock name", {"0x00ab.scenery.jsonl"}, {}, "(0x00ab.scenery.jsonl)", {}},
      {"many foreign",
       {"e", "d", "c", "b", "a", file_of(7)},
       {},
       "(a, b, c and 2 more); give --out an empty or new directory, or one a bake wrote",
       {}},
  };
  // Each case gets its own temporary directory, so a lock or manifest left by one case cannot mark
  // the next as a bake's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    for (const std::string& name : c.files) {
      // Only manifest.tsv gets real manifest text; every other file holds the same two bytes, so
      // only its name decides how it is judged.
      put(dir.path() / name, name == "manifest.tsv" ? manifest_text() : "{}\n");
    }
    // Taken before opening, so a refusal can be shown to have changed nothing.
    const std::vector<std::string> before = names_in(dir.path());
    auto opened = OutputDirectory::open_bake(dir.path().string(), c.ids);
    if (c.refusal.empty()) {
      ASSERT_TRUE(opened) << opened.error().report();
      EXPECT_EQ(names_in(dir.path()), c.after);
    } else {
      ASSERT_FALSE(opened);
      // starts_with lets the report go on past the names in parentheses; only the many foreign
      // case spells out the advice that follows.
      EXPECT_TRUE(opened.error().report().starts_with(
          dir.path().string() + " holds entries that no bake wrote " + c.refusal))
          << opened.error().report();
      // Nothing touched, not even a lock made.
      EXPECT_EQ(names_in(dir.path()), before);
    }
  }
}

// Text that is not a manifest the writer makes does not mark the directory, so notes.txt stays
// foreign and nothing is removed, not even the junk manifest.
TEST(OutputDirectory, AManifestThatIsNotABakesDoesNotMakeADirectoryOurs) {
  testing::TempDir dir;
  put(dir.path() / "manifest.tsv", "junk\n");
  put(dir.path() / "notes.txt", "mine");
  auto opened = OutputDirectory::open_bake(dir.path().string(), {});
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().report().find("holds entries that no bake wrote (notes.txt)"),
            std::string::npos)
      << opened.error().report();
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"manifest.tsv", "notes.txt"}));
}

// While the returned object lives, the lock is held, so a second open_bake from the same process
// is refused. Its message names the lock path, and the first bake's files stay untouched.
// Destroying the object releases the lock, but the lock file stays and itself marks the directory
// as a bake's.
TEST(OutputDirectory, ASecondWriterIsRefusedWhileTheFirstHoldsIt) {
  testing::TempDir dir;
  const std::string path = dir.path().string();
  put(dir.path() / file_of(5), "{}\n");
  put(dir.path() / "manifest.tsv", manifest_text());
  {
    auto first = OutputDirectory::open_bake(path, std::vector<std::uint16_t>{5});
    ASSERT_TRUE(first) << first.error().report();
    const std::vector<std::uint16_t> none;
    auto second = OutputDirectory::open_bake(path, none);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().report(), path + " is being written by another bake (lock " +
                                           platform::join_path(path, kLockFileName) + ")");
    // The second touched nothing: the first's landblock is still there.
    EXPECT_TRUE(fs::exists(dir.path() / file_of(5)));
  }
  // Released with the first: the lock file stays and the next bake may go on.
  EXPECT_TRUE(fs::exists(dir.path() / kLockFileName));
  // With no ids, this bake removes the landblock file and manifest left behind; the returned
  // object is a temporary, so its lock is released at the end of the statement.
  EXPECT_TRUE(OutputDirectory::open_bake(path, {}));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{kLock});

  // A whole bake removes its lock file: its manifest marks the directory, which a later bake
  // takes again while holding entries of its own.
  put(dir.path() / "manifest.tsv", manifest_text());
  // Accepted below because the lock file and a valid manifest both mark the directory as a bake's.
  put(dir.path() / "notes.txt", "kept\n");
  {
    auto whole = OutputDirectory::open_bake(path, std::vector<std::uint16_t>{5});
    ASSERT_TRUE(whole) << whole.error().report();
    // open_bake removed the manifest put before it, since a manifest is never among the kept
    // names, so one is written again before finish().
    put(dir.path() / "manifest.tsv", manifest_text());
    // finish() removes the lock file and releases the lock; the landblock file is absent because
    // the earlier open with no ids removed it.
    whole->finish();
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"manifest.tsv", "notes.txt"}));
    // Released: another bake may take the directory at once.
    EXPECT_TRUE(OutputDirectory::open_bake(path, std::vector<std::uint16_t>{5}));
  }
}

// The first list names the runs this check makes, the second every run a check may have. Runs only
// in the second, like order, are removed; runs it makes are left as they are, foreign contents
// included, as jobs/notes.txt shows.
TEST(OutputDirectory, ACheckClearsTheRunsItDoesNotMakeAndRefusesForeignEntries) {
  const std::string_view all_runs[] = {"run1", "order", "jobs"};
  const std::string_view runs[] = {"run1", "jobs"};
  testing::TempDir dir;
  for (const char* run : {"run1", "order"}) {
    fs::create_directory(dir.path() / run);
    put(dir.path() / run / file_of(1), "{}\n");
    put(dir.path() / run / "manifest.tsv", manifest_text());
  }
  fs::create_directory(dir.path() / "jobs");
  put(dir.path() / "jobs" / "notes.txt", "mine");
  {
    // Every run is made, so nothing is removed; leaving the scope destroys the returned object and
    // releases the check lock before the next open.
    auto every = OutputDirectory::open_check(dir.path().string(), all_runs, all_runs);
    ASSERT_TRUE(every) << every.error().report();
    // All of them made again: nothing cleared here (each run clears its own directory).
    EXPECT_EQ(names_in(dir.path() / "order"),
              (std::vector<std::string>{file_of(1), "manifest.tsv"}));
  }
  auto opened = OutputDirectory::open_check(dir.path().string(), runs, all_runs);
  ASSERT_TRUE(opened) << opened.error().report();
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{std::string(kCheckLockFileName), "jobs", "run1"}));
  // The first check's object is still alive, so the lock is held; the refused second open leaves
  // run1 and jobs as they were.
  auto second = OutputDirectory::open_check(dir.path().string(), runs, all_runs);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().report(),
            dir.path().string() + " is being written by another check (lock " +
                platform::join_path(dir.path().string(), kCheckLockFileName) + ")");
  EXPECT_EQ(names_in(dir.path() / "run1"), (std::vector<std::string>{file_of(1), "manifest.tsv"}));
  EXPECT_EQ(names_in(dir.path() / "jobs"), std::vector<std::string>{"notes.txt"});

  // Neither a stranger's directory nor a bake's is a check's.
  testing::TempDir foreign;
  fs::create_directory(foreign.path() / "run1");
  put(foreign.path() / "notes.txt", "mine");
  // A stray file at the top level is refused even though run1 matches a run name; the message has
  // the same shape as a bake's refusal, with check in place of bake.
  auto refused = OutputDirectory::open_check(foreign.path().string(), runs, all_runs);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().report(),
            foreign.path().string() +
                " holds entries that no check wrote (notes.txt); give --out an empty or new "
                "directory, or one a check wrote");
  testing::TempDir bake;
  // Its lock is released at once, but the lock file stays and is the first name the check's
  // refusal lists.
  ASSERT_TRUE(OutputDirectory::open_bake(bake.path().string(), {}));
  put(bake.path() / file_of(1), "{}\n");
  put(bake.path() / "manifest.tsv", manifest_text());
  refused = OutputDirectory::open_check(bake.path().string(), runs, all_runs);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().report().starts_with(bake.path().string() +
                                                   " holds entries that no check wrote (" + kLock))
      << refused.error().report();
}

}  // namespace
}  // namespace ostrevane::parallel_bake
