/*
 * Talks to the Linux terminal driver through ioctl calls on an open descriptor; a refused query
 * gives 0 or false. On other systems the same functions do nothing and give 0 or false.
 */
#include "Tty.h"

#ifdef __linux__
// termios2 comes from the kernel's headers, which clash with <termios.h>: keep them alone here.
#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace onewire::tty {

namespace {
int settingsWrites = 0;
}

int settingsCalls() {
    return settingsWrites;
}

int bitRate(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return int(t.c_ospeed);
}

bool setBitRate(int fd, int rate) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // Both speed codes become BOTHER, so that the kernel takes the numbers in c_ospeed and
    // c_ispeed; the other settings stay as read.
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = speed_t(rate);
    t.c_ispeed = speed_t(rate);
    // A refused TCSETS2 counts too, a failed TCGETS2 does not.
    ++settingsWrites;
    return ioctl(fd, TCSETS2, &t) == 0;
}

void askLowLatency(int fd) {
    struct serial_struct s {};
    if (ioctl(fd, TIOCGSERIAL, &s) != 0)
        return;
    s.flags |= ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &s);
}

int outputQueue(int fd) {
    int n = 0;
    return ioctl(fd, TIOCOUTQ, &n) == 0 ? n : 0;
}

void drain(int fd) {
    // A nonzero argument waits for the output without sending a break.
    ioctl(fd, TCSBRK, 1); // what tcdrain does
}

} // namespace onewire::tty

#else

namespace onewire::tty {
int settingsCalls() {
    return 0;
}
int bitRate(int) {
    return 0;
}
bool setBitRate(int, int) {
    return false;
}
void askLowLatency(int) {}
int outputQueue(int) {
    return 0;
}
void drain(int) {}
} // namespace onewire::tty

#endif
