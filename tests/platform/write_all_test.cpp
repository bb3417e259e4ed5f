// Writing a whole buffer to a descriptor: through a full non-blocking pipe, and failing.
#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace vexa::platform {
namespace {

TEST(WriteAll, WaitsWhileANonBlockingPipeIsFull) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  std::string sent(1 << 20, '\0');  // far more than the pipe holds
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    ::fcntl(fds[0], F_SETFL, 0);  // the reading end blocks
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
      received.append(buffer, static_cast<std::size_t>(n));
  });
  const bool ok = writeAll(fds[1], sent);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(ok);
  EXPECT_EQ(received, sent);
}

TEST(WriteAll, FalseWhenTheDescriptorTakesNothing) {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_FALSE(writeAll(fd, "bytes"));
  ::close(fd);
}

}  // namespace
}  // namespace vexa::platform
