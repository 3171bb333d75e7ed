/*
 * Creates a pseudo-terminal pair and moves bytes through its master without blocking. The object
 * keeps both descriptors from open to close, and the optional symlink gives the slave a fixed
 * name. The master serves for the data and for asking the speed, the slave for the settings made
 * at the start and for counting unread input. A failed open leaves its descriptors to close, which
 * the destructor also calls.
 */
#include "sim/Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct SpeedName {
    speed_t code;
    long baud;
};

// The B constants are codes whose values need not equal the rate, so baud() looks them up here.
constexpr SpeedName kSpeeds[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

// Reads errno, so call it before anything else can change it.
std::string lastError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

Pty::~Pty() {
    close();
}

bool Pty::open(const std::string& linkPath, std::string& error) {
    // O_NOCTTY keeps the terminal from becoming the controlling one of this process; O_NONBLOCK
    // lets read and write return at once.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        error = lastError("posix_openpt");
        return false;
    }
    // The slave cannot be opened until it has been unlocked.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = lastError("grantpt/unlockpt");
        return false;
    }
    const char* name = ptsname(master_);
    if (!name) {
        error = lastError("ptsname");
        return false;
    }
    devicePath_ = name;

    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0) {
        error = lastError("open slave");
        return false;
    }
    // Raw mode, so carriage returns and every other byte pass untouched in both
    // directions; the program sets its own speed later.
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0) {
        error = lastError("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    if (tcsetattr(slave_, TCSANOW, &tio) != 0) {
        error = lastError("tcsetattr");
        return false;
    }

    if (!linkPath.empty()) {
        // A symlink left by a simulator that was killed is replaced; anything else is kept.
        struct stat st {};
        // lstat looks at the link itself, so a dangling one is found too. Any other kind of file
        // stays, and symlink then fails with an error.
        if (lstat(linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(linkPath.c_str());
        if (::symlink(name, linkPath.c_str()) != 0) {
            error = lastError(("symlink " + linkPath).c_str());
            return false;
        }
        // Set only once the link exists, so close never removes a path that this object did not
        // create.
        linkPath_ = linkPath;
    }
    return true;
}

void Pty::close() {
    if (!linkPath_.empty()) {
        char target[4096];
        const ssize_t n = readlink(linkPath_.c_str(), target, sizeof target - 1);
        // Another simulator may have put its own link at this path since; it is removed only if it
        // still points to this device. readlink adds no terminator, hence the explicit length.
        if (n > 0 && std::string(target, size_t(n)) == devicePath_)
            ::unlink(linkPath_.c_str());
        linkPath_.clear();
    }
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    // With -1 here and the path cleared above, a second close does nothing.
    master_ = slave_ = -1;
}

long Pty::baud() const {
    termios tio{};
    if (master_ < 0 || tcgetattr(master_, &tio) != 0)
        return 9600;
    const speed_t code = cfgetospeed(&tio);
    for (const SpeedName& s : kSpeeds)
        if (s.code == code)
            return s.baud;
    // B0 (hang up) or a speed not in the table: keep to the bootloader's speed.
    return 9600;
}

// An interrupted call is repeated. Nothing waiting, end of file and errors all come back as 0, so
// the caller cannot tell them apart.
size_t Pty::read(std::uint8_t* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(master_, buffer, size);
        if (n > 0)
            return size_t(n);
        if (n < 0 && errno == EINTR)
            continue;
        return 0;
    }
}

// May take less than asked: if 60 of 100 bytes fit and the next call would block, it returns 60
// and the caller still holds the other 40.
size_t Pty::write(const std::uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(master_, data + done, count - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return done;
}

size_t Pty::unread() const {
    int count = 0;
    // What is written to the master becomes input of the slave, so the count is asked there.
    if (slave_ < 0 || ioctl(slave_, TIOCINQ, &count) != 0)
        return 0;
    return size_t(count);
}
