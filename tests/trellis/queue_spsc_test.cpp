// The single-producer single-consumer ring: capacity, order across wrap-around,
// dropping when full, and a two-thread run checked for lost or reordered items.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "trellis/ISpscQueue.h"

namespace trellis {
namespace {

TEST(SpscQueue, HoldsExactlyItsCapacityAndDropsTheRestInOrderAcrossWraps) {
  ISpscQueue<int, 4> queue;
  int next = 0;
  int expected = 0;
  // Several rounds so the indices wrap around the five slots more than once.
  for (int round = 0; round < 7; ++round) {
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Push(next++));
    EXPECT_EQ(queue.ElementsAvailable(), 4u);
    EXPECT_FALSE(queue.Push(-1)) << "round " << round;
    EXPECT_EQ(queue.ElementsAvailable(), 4u);

    int value = 0;
    // Drain partly, refill one, then drain all: read and write chase each other.
    EXPECT_TRUE(queue.Pop(value));
    EXPECT_EQ(value, expected++);
    EXPECT_TRUE(queue.Push(next++));
    while (queue.Pop(value)) EXPECT_EQ(value, expected++);
    EXPECT_EQ(queue.ElementsAvailable(), 0u);
  }
  int value = 123;
  EXPECT_FALSE(queue.Pop(value));
  EXPECT_EQ(value, 123);
}

// Run under ThreadSanitizer too: the indices' acquire/release pairs are what
// make the slot contents visible to the consumer.
TEST(SpscQueue, TwoThreadsSeeEveryItemOnceAndInOrder) {
  struct Item {
    uint64_t sequence;
    uint64_t check;  // a second field, so a torn copy shows up
  };
  constexpr uint64_t kItems = 200000;
  ISpscQueue<Item, 64> queue;

  std::thread producer([&] {
    for (uint64_t i = 0; i < kItems;) {
      if (queue.Push({i, ~i}))
        ++i;
      else
        std::this_thread::yield();
    }
  });

  uint64_t expected = 0;
  uint64_t failures = 0;
  while (expected < kItems) {
    Item item{};
    if (!queue.Pop(item)) {
      std::this_thread::yield();
      continue;
    }
    if (item.sequence != expected || item.check != ~expected) ++failures;
    expected = item.sequence + 1;
  }
  producer.join();
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(queue.ElementsAvailable(), 0u);
}

}  // namespace
}  // namespace trellis
