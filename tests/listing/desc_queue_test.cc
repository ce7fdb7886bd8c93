/*
 * Exercises the description queue through its public calls, with success or failure read from the
 * ErrorState passed to each one. Positions count from 1, and a delete takes no position: it
 * removes the element fetched last, so a successful get has to come first. Elements behind the
 * deleted one move up by one place.
 */
#include "listing/desc_queue.h"

#include <gtest/gtest.h>

#include "text/field/text_ops.h"

namespace brevor {
namespace {

DescElement Element(std::string_view text) {
  DescElement e;
  AssignPadded(e, text);
  return e;
}

TEST(DescQueue, TakesTheOldestOffTheFront) {
  DescQueue queue;
  ErrorState error;
  for (std::string_view t : {"one", "two", "three"}) queue.QueueAdd(Element(t), error);
  EXPECT_EQ(queue.QueueCount(error), 3u);
  DescElement got;
  queue.QueueGet(2, got, error);
  EXPECT_EQ(Clip(got), "two");
  queue.QueueGet(1, got, error);
  queue.QueueDelete(error);
  EXPECT_FALSE(error.failed());
  EXPECT_EQ(queue.QueueCount(error), 2u);
  queue.QueueGet(1, got, error);
  EXPECT_EQ(Clip(got), "two");
}

// Deleting position 2 closes the gap, so a second fetch of position 2 yields "three".
TEST(DescQueue, DeletesAnyFetchedElement) {
  DescQueue queue;
  ErrorState error;
  for (std::string_view t : {"one", "two", "three"}) queue.QueueAdd(Element(t), error);
  DescElement got;
  queue.QueueGet(2, got, error);
  queue.QueueDelete(error);
  queue.QueueGet(2, got, error);
  EXPECT_EQ(Clip(got), "three");
}

// A successful add resets both code and text left by an earlier failure. A delete uses up the
// fetched position, so a second delete needs a new fetch and otherwise fails with code 30.
TEST(DescQueue, FailuresSetTheErrorState) {
  DescQueue queue;
  ErrorState error;
  DescElement got;
  queue.QueueGet(1, got, error);
  EXPECT_EQ(error.LastErrorCode, 30);
  EXPECT_EQ(error.LastErrorText.view(), Left("Entry Not Found", 80));
  queue.QueueAdd(Element("x"), error);
  EXPECT_EQ(error.LastErrorCode, 0);
  EXPECT_TRUE(IsBlank(error.LastErrorText));
  queue.QueueGet(0, got, error);
  EXPECT_EQ(error.LastErrorCode, 30);
  queue.QueueDelete(error);  // nothing fetched
  EXPECT_EQ(error.LastErrorCode, 30);
  queue.QueueGet(1, got, error);
  queue.QueueDelete(error);
  queue.QueueDelete(error);  // already gone
  EXPECT_EQ(error.LastErrorCode, 30);
}

// The add that fails leaves the count at 65535, and clearing makes room again.
TEST(DescQueue, HoldsAtMost65535Elements) {
  DescQueue queue;
  ErrorState error;
  const DescElement e = Element("piece");
  for (std::size_t i = 0; i < DescQueue::kMaxElements; ++i) queue.QueueAdd(e, error);
  EXPECT_FALSE(error.failed());
  queue.QueueAdd(e, error);
  EXPECT_EQ(error.LastErrorCode, 8);
  EXPECT_EQ(error.LastErrorText.view(), Left("Insufficient Memory", 80));
  EXPECT_EQ(queue.QueueCount(error), 65535u);
  queue.QueueClear(error);
  EXPECT_EQ(queue.QueueCount(error), 0u);
  queue.QueueAdd(e, error);
  EXPECT_FALSE(error.failed());
}

}  // namespace
}  // namespace brevor
