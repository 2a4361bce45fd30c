// An ordinary user for tests of what only such a user is refused (root may write any
// file): "nobody" when the tests run as root, else the user running them.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace vx::testing {

struct NormalUser {
    uid_t uid;
    gid_t gid;
};

inline NormalUser normal_user() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? NormalUser{nobody->pw_uid, nobody->pw_gid} : NormalUser{65534, 65534};
}

// In a child process about to run as the normal user: drops root's rights for good.
inline bool become_normal_user() {
    if (::geteuid() != 0) return true;
    const NormalUser user = normal_user();
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0;
}

// A folder the normal user may write in and whose files it owns (a test's own folder).
inline void hand_to_normal_user(const std::filesystem::path& folder) {
    const NormalUser user = normal_user();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        (void)::lchown(entry.path().c_str(), user.uid, user.gid);
    (void)::chown(folder.c_str(), user.uid, user.gid);
}

// Runs `body` in a child process as the normal user; true when it returned true.
inline bool as_normal_user(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(become_normal_user() && body() ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vx::testing
