// Replacing a host file: the old bytes stay until the new ones are all
// there, nothing is left beside it, and what a user notices of the file
// (its mode, its owner, a link to it) stays.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos_test_dir.h"
#include "platform/dos/host_replace.h"
#include "tests/support/cases.h"
#include "tests/support/permissions_enforced.h"

namespace {

using HostReplace = DosDir;

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void put(int fd, const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
}

struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, stat(path.c_str(), &st)) << path;
    return st;
}

TEST_F(HostReplace, NewBytesTakeThePlaceOnlyWhenCommitted) {
    struct Case {
        const char* what;
        bool exists;
        bool commit;
        const char* expected;   // the file's bytes afterwards; nullptr: no file
    } cases[] = {
        {"an existing file replaced", true, true, "new"},
        {"an existing file kept", true, false, "old bytes"},
        {"a new file made", false, true, "new"},
        {"a new file not made", false, false, nullptr},
    };
    for_each_case(cases, [&](const Case& c) {
        std::filesystem::remove("OUT");
        if (c.exists) make_file("OUT", "old bytes");
        HostReplacement r;
        int fd = host_replace_begin("OUT", O_WRONLY | O_CLOEXEC, &r);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(r.temporary.empty());
        EXPECT_EQ('.', std::filesystem::path(r.temporary).filename().string()[0])
            << "hidden from directory searches";
        put(fd, "new");
        // Until then the old bytes are whole.
        EXPECT_EQ(c.exists ? "old bytes" : "", host_bytes("OUT"));
        close(fd);
        if (c.commit)
            EXPECT_EQ(0, host_replace_commit(&r));
        else
            host_replace_abandon(&r);
        if (c.expected) {
            EXPECT_EQ(c.expected, host_bytes("OUT"));
            EXPECT_EQ(std::vector<std::string>{"OUT"}, names_in("."));
        } else {
            EXPECT_TRUE(names_in(".").empty());
        }
    });
}

TEST_F(HostReplace, KeepsPermissionBitsAndOwner) {
    for (mode_t mode : {0600, 0640, 0755, 0444, 02755}) {
        make_file("SONG.INT", "old", mode);
        bool as_root = geteuid() == 0;
        if (as_root) {
            ASSERT_EQ(0, chown("SONG.INT", 1234, 5678));
        }
        chmod("SONG.INT", mode);   // after the owner, which clears the set-id bit
        HostReplacement r;
        int fd = host_replace_begin("SONG.INT", O_WRONLY, &r);
        ASSERT_GE(fd, 0);
        put(fd, "new");
        close(fd);
        ASSERT_EQ(0, host_replace_commit(&r));
        struct stat st = stat_of("SONG.INT");
        EXPECT_EQ(mode, st.st_mode & 07777) << std::oct << mode;
        if (as_root) {
            EXPECT_EQ(1234u, st.st_uid);
            EXPECT_EQ(5678u, st.st_gid);
        }
        EXPECT_EQ("new", host_bytes("SONG.INT"));
        std::filesystem::remove("SONG.INT");
    }
}

TEST_F(HostReplace, SymbolicLinkStaysAndItsTargetGetsTheBytes) {
    make_dir("real");
    make_file("real/SONG.INT", "old");
    ASSERT_EQ(0, symlink("real/SONG.INT", "LINK.INT"));
    for (bool commit : {false, true}) {
        HostReplacement r;
        int fd = host_replace_begin("LINK.INT", O_WRONLY, &r);
        ASSERT_GE(fd, 0);
        // Beside the target: a rename within its own directory.
        EXPECT_EQ(root + "/real", std::filesystem::path(r.temporary).parent_path().string());
        put(fd, "new");
        close(fd);
        if (commit)
            ASSERT_EQ(0, host_replace_commit(&r));
        else
            host_replace_abandon(&r);
        struct stat st;
        ASSERT_EQ(0, lstat("LINK.INT", &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(commit ? "new" : "old", host_bytes("real/SONG.INT"));
        EXPECT_EQ(std::vector<std::string>{"SONG.INT"}, names_in("real"));
    }
    // A link to nothing makes its target, through it.
    ASSERT_EQ(0, symlink("real/NEW.INT", "DANGLING.INT"));
    HostReplacement r;
    int fd = host_replace_begin("DANGLING.INT", O_WRONLY, &r);
    ASSERT_GE(fd, 0);
    put(fd, "made");
    close(fd);
    EXPECT_EQ(0, host_replace_commit(&r));
    EXPECT_EQ("made", host_bytes("real/NEW.INT"));
}

TEST_F(HostReplace, WritesInPlaceWhereNoNewFileCanTakeThePlace) {
    // Another hard link would keep the old bytes: the one file is emptied
    // and written, and both names see the new bytes.
    make_file("SONG.INT", "old bytes");
    ASSERT_EQ(0, link("SONG.INT", "OTHER.INT"));
    HostReplacement r;
    int fd = host_replace_begin("SONG.INT", O_WRONLY, &r);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(r.temporary.empty());
    EXPECT_EQ("", host_bytes("OTHER.INT"));
    put(fd, "new");
    close(fd);
    host_replace_abandon(&r);   // what was written in place stays
    EXPECT_EQ("new", host_bytes("SONG.INT"));
    EXPECT_EQ("new", host_bytes("OTHER.INT"));
    EXPECT_EQ(2u, stat_of("SONG.INT").st_nlink);
    EXPECT_EQ((std::vector<std::string>{"OTHER.INT", "SONG.INT"}), names_in("."));
}

TEST_F(HostReplace, WritesInPlaceInADirectoryWhereNoFileCanBeMade) {
    make_dir("locked");
    make_file("locked/SONG.INT", "old bytes");
    chmod("locked", 0555);
    {
        PermissionsEnforced enforced;
        if (!enforced.active()) GTEST_SKIP() << "root's permission override cannot be lowered here";
        HostReplacement r;
        int fd = host_replace_begin("locked/SONG.INT", O_WRONLY, &r);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(r.temporary.empty());
        put(fd, "new");
        close(fd);
        EXPECT_EQ(0, host_replace_commit(&r));
        // A new file there cannot be made at all.
        EXPECT_LT(host_replace_begin("locked/NEW.INT", O_WRONLY, &r), 0);
        EXPECT_EQ(EACCES, errno);
    }
    chmod("locked", 0755);
    EXPECT_EQ("new", host_bytes("locked/SONG.INT"));
    EXPECT_EQ(std::vector<std::string>{"SONG.INT"}, names_in("locked"));
}

// A file mounted over a name (a bind mount, as a container is given one
// file): nothing can be renamed over it, so it is written where it is. The
// mount is made in a mount namespace of the test's own, so that nothing
// stays mounted should the test die.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target) : target_(target) {
        mounted_ = unshare(CLONE_NEWNS) == 0 &&
                   mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BindMount() {
        if (mounted_) umount2(target_.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string target_;
    bool mounted_ = false;
};

TEST_F(HostReplace, WritesInPlaceOverAFileMountedOnItsName) {
    make_file("SOURCE.INT", "old bytes");
    make_file("SONG.INT", "");
    BindMount mount("SOURCE.INT", "SONG.INT");
    if (!mount.mounted()) GTEST_SKIP() << "no bind mount may be made here";
    HostReplacement r;
    int fd = host_replace_begin("SONG.INT", O_WRONLY, &r);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(r.temporary.empty());
    put(fd, "new");
    close(fd);
    EXPECT_EQ(0, host_replace_commit(&r));
    EXPECT_EQ("new", host_bytes("SONG.INT"));
    EXPECT_EQ("new", host_bytes("SOURCE.INT"));
    EXPECT_EQ((std::vector<std::string>{"SONG.INT", "SOURCE.INT"}), names_in("."));
}

TEST_F(HostReplace, CommitThatCannotRenameKeepsTheOldFile) {
    make_dir("dir");
    make_file("dir/SONG.INT", "old");
    HostReplacement r;
    int fd = host_replace_begin("dir/SONG.INT", O_WRONLY, &r);
    ASSERT_GE(fd, 0);
    put(fd, "new");
    close(fd);
    // The target became a directory that is not empty: rename() refuses.
    std::filesystem::remove("dir/SONG.INT");
    make_dir("dir/SONG.INT/inside");
    EXPECT_EQ(-1, host_replace_commit(&r));
    EXPECT_EQ(std::vector<std::string>{"SONG.INT"}, names_in("dir"));
}

// A file that was not there when the replacement began, and is made by
// another hand before the commit (another program, or the same name in
// another case on a folder that ignores case), keeps its bytes: only a file
// that existed at the start may be replaced.
TEST_F(HostReplace, FileMadeMeanwhileIsNeverReplaced) {
    HostReplacement r;
    int fd = host_replace_begin("NEW.ASC", O_WRONLY, &r);
    ASSERT_GE(fd, 0);
    put(fd, "converted");
    close(fd);
    make_file("NEW.ASC", "someone else's");
    EXPECT_EQ(-1, host_replace_commit(&r));
    EXPECT_EQ(EEXIST, errno);
    EXPECT_EQ("someone else's", host_bytes("NEW.ASC"));
    EXPECT_EQ(std::vector<std::string>{"NEW.ASC"}, names_in("."));
}

// Begun under one current directory and settled under another (the pick
// list can change it): the names hold from the root.
TEST_F(HostReplace, CurrentDirectoryMayChangeBeforeTheCommit) {
    make_dir("elsewhere");
    make_file("SONG.INT", "old");
    HostReplacement r;
    int fd = host_replace_begin("SONG.INT", O_WRONLY, &r);
    ASSERT_GE(fd, 0);
    put(fd, "new");
    close(fd);
    ASSERT_EQ(0, chdir("elsewhere"));
    EXPECT_EQ(0, host_replace_commit(&r));
    ASSERT_EQ(0, chdir(".."));
    EXPECT_EQ("new", host_bytes("SONG.INT"));
    EXPECT_TRUE(names_in("elsewhere").empty());
}

// What a handler of SIGTERM calls: the new files still open go, those put
// in place or abandoned are not touched again.
TEST_F(HostReplace, AbandonAllRemovesOnlyTheUnsettled) {
    make_file("A.INT", "old a");
    make_file("B.INT", "old b");
    HostReplacement a, b, c;
    int fa = host_replace_begin("A.INT", O_WRONLY, &a);
    int fb = host_replace_begin("B.INT", O_WRONLY, &b);
    int fc = host_replace_begin("C.INT", O_WRONLY, &c);
    ASSERT_GE(fa, 0);
    ASSERT_GE(fb, 0);
    ASSERT_GE(fc, 0);
    put(fa, "new a");
    close(fa);
    close(fb);
    close(fc);
    ASSERT_EQ(0, host_replace_commit(&a));
    host_replace_abandon_all();
    EXPECT_EQ("new a", host_bytes("A.INT"));
    EXPECT_EQ("old b", host_bytes("B.INT"));
    EXPECT_EQ((std::vector<std::string>{"A.INT", "B.INT"}), names_in("."));
}

}   // namespace
