#include "internal/util/uuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

namespace {

// Version 4 ids, all different; more of them than one fetch of random bytes holds.
TEST(UuidTest, NewIdsAreVersionFourAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = util::Uuid::NewV4().ToString();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
    EXPECT_EQ(util::Uuid::Parse(id)->ToString(), id);
  }
}

// A forked child must not hand out the ids its parent would.
TEST(UuidTest, AForkedChildMakesOtherIdsThanItsParent) {
  (void)util::Uuid::NewV4();  // the parent holds random bytes for more
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string id = util::Uuid::NewV4().ToString();
    const ssize_t written = write(pipe_ends[1], id.data(), id.size());
    _exit(written == static_cast<ssize_t>(id.size()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string from_child(36, '\0');
  const ssize_t got = read(pipe_ends[0], from_child.data(), from_child.size());
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_EQ(got, 36);
  EXPECT_NE(from_child, util::Uuid::NewV4().ToString());
}

}  // namespace
