#pragma once

#include <cstdint>
#include <string>

/// The simulator's end of the serial line: a pseudo-terminal pair in raw mode.
/// The program opens the slave device; the simulator reads and writes the master.
/// A slave descriptor is held open here the whole time, so the program may close
/// and reopen the port between exchanges without the master seeing a hang-up.
class Pty {
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    /// Creates the pair (and the symlink when linkPath is not empty).
    bool open(const std::string& linkPath, std::string& error);
    /// Closes both ends and removes the symlink; the program sees the device go away.
    void close();

    int masterFd() const { return master_; }
    const std::string& devicePath() const { return devicePath_; }

    /// The baud rate the program last set on the line, in bits per second.
    long baud() const;

    /// Reads what is waiting without blocking; 0 when nothing is.
    size_t read(std::uint8_t* buffer, size_t size);
    /// Writes without blocking; returns how many bytes the terminal took.
    size_t write(const std::uint8_t* data, size_t count);
    /// Bytes written to the master that the program has not read yet.
    size_t unread() const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::string linkPath_;
};
