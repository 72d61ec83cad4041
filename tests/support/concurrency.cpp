#include "tests/support/concurrency.h"

#include <latch>
#include <thread>

namespace testsupport {

std::vector<HttpAnswer> SendAtOnce(int count, const std::function<HttpAnswer(int)>& send) {
  std::vector<HttpAnswer> answers(count);
  std::latch start(count);
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = send(i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return answers;
}

}  // namespace testsupport
