#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace store {
class InstanceLock;
}

namespace ui {
class MessageService;
}

namespace app {

struct Options;

// The application folder a start works on, locked while the program runs.
struct LockedFolder {
    LockedFolder();
    LockedFolder(LockedFolder&&) noexcept;
    ~LockedFolder();

    QString appDir;
    bool baseIsNew = false; // this start made "bestanden" (before its lock): it holds no site yet
    std::unique_ptr<store::InstanceLock> lock;
};

// The application folder that the options and the places choose (--demo makes its own and turns
// --simulate on), made when it is missing, and its lock taken: a lock left by a writer on another
// computer only when the user says so. Without the right to write there the program runs
// read-only. A start that cannot go on has said why: nothing.
std::optional<LockedFolder> lockAppFolder(Options& options, ui::MessageService& messages);

} // namespace app
