// A pseudo-terminal for tests of the terminal device: the device gets the slave side, the
// test types into and reads the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/device.h"

namespace vexa::platform {

class Pty {
 public:
  explicit Pty(int columns = kScreenColumns, int rows = kScreenRows) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    resize(columns, rows);
  }
  ~Pty() {
    ::close(slave_);
    ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int slave() const { return slave_; }
  int master() const { return master_; }
  bool ok() const { return master_ >= 0 && slave_ >= 0; }

  // Closing the master side hangs the terminal up.
  void closeMaster() {
    ::close(master_);
    master_ = -1;
  }

  void resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the device wrote since the last call, read until nothing more comes for quietMs.
  std::string output(int quietMs = 50) {
    std::string out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, quietMs) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

  // What the device wrote until `part` appears in it (or a few seconds have passed).
  std::string outputUntil(const std::string& part) {
    std::string out;
    for (int i = 0; i < 200 && out.find(part) == std::string::npos; ++i) out += output(20);
    return out;
  }

  termios settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace vexa::platform
