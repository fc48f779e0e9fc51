// The plugin: starts the helper process that calls the OWFS library and speaks to it through a
// pipe, so that the program itself neither links OWFS nor dies with it.
#include "owfs/Api.h"
#include "owfs/Pipe.h"

#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The helper lies beside the plugin.
std::string helperPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&torvane_owfs_api), &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/torvane-owfs-helper";
}

class HelperApi : public owfs::Api {
public:
    bool init(const QByteArray& arguments) override {
        stop();
        m_stopped = false;
        return start() && call('I', arguments, {}, nullptr);
    }
    bool get(const QByteArray& path, QByteArray* data) override { return call('G', path, {}, data); }
    bool put(const QByteArray& path, const QByteArray& data) override { return call('P', path, data, nullptr); }
    void finish() override {
        if (m_fd >= 0)
            call('F', {}, {}, nullptr);
        stop();
    }
    bool stopped() const override { return m_stopped; }

private:
    bool start() {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 clears close-on-exec on the copy: the helper keeps only its own end.
        posix_spawn_file_actions_adddup2(&actions, pair[1], owfs::pipe::HelperFd);
        const std::string path = helperPath();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pair[1]);
        if (spawned != 0) {
            ::close(pair[0]);
            m_pid = -1;
            return false;
        }
        m_fd = pair[0];
        return true;
    }

    // One request and its answer; a helper that has gone (crashed inside libow) fails it.
    bool call(char op, const QByteArray& a, const QByteArray& b, QByteArray* answer) {
        using namespace owfs::pipe;
        if (m_fd < 0)
            return false;
        char status = 0;
        std::string reply;
        if (!writeAll(m_fd, &op, 1) || !writeBlock(m_fd, a.toStdString()) || !writeBlock(m_fd, b.toStdString()) ||
            !readAll(m_fd, &status, 1) || !readBlock(m_fd, reply)) {
            m_stopped = true;
            stop();
            return false;
        }
        if (answer && status)
            *answer = QByteArray(reply.data(), qsizetype(reply.size()));
        return status != 0;
    }

    void stop() {
        if (m_fd >= 0)
            ::close(m_fd); // the helper ends when it reads the end of the pipe
        m_fd = -1;
        if (m_pid > 0) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_pid = -1;
    }

    int m_fd = -1;
    pid_t m_pid = -1;
    bool m_stopped = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) owfs::Api* torvane_owfs_api() {
    static HelperApi api;
    return &api;
}
