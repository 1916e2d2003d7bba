/*
 * Runs the engine's parallel loops, scheduled jobs, thread pool, queue, events and threads on real
 * threads. Where an order matters, a ManualResetEvent holds the first piece of work back while
 * more is queued behind it, so the outcome does not hang on timing. Data written by several
 * threads goes through atomics, a mutex or the queue itself, and is checked after the call that
 * waits for the writers: a loop's return, Complete, WaitIdle or a join.
 */
#include <atomic>
#include <barrier>
#include <mutex>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/jobs/concurrent.h"
#include "engine/jobs/parallel.h"
#include "engine/jobs/thread_pool.h"

namespace velk {
namespace {

// Adds nothing to Object: the pool test needs only something that can be destroyed while a
// completion is tied to it.
class Owner : public Object {};

TEST(Parallel, EveryIndexOnceAndEachBatchAscendingOnOneThread) {
  constexpr size_t kCount = 1000;
  std::vector<std::atomic<int>> hits(kCount);
  std::mutex mutex;
  std::vector<std::pair<size_t, size_t>> batches;
  ParallelForBatches(kCount, 32, [&](size_t begin, size_t end) {
    const auto thread = std::this_thread::get_id();
    for (size_t i = begin; i < end; ++i) {
      hits[i].fetch_add(1);
      // A failed ASSERT returns from this batch's lambda only; the other batches and the test
      // itself go on.
      ASSERT_EQ(std::this_thread::get_id(), thread);
    }
    std::lock_guard lock(mutex);
    batches.emplace_back(begin, end);
  });
  for (size_t i = 0; i < kCount; ++i)
    ASSERT_EQ(hits[i].load(), 1) << i;
  // 1000 / 32 rounds up to 32 batches: 31 full ones cover 0 to 991, and the last runs from 992 to
  // 1000, where min cuts it short.
  ASSERT_EQ(batches.size(), 32u);
  for (const auto& [begin, end] : batches) {
    EXPECT_EQ(begin % 32, 0u);
    EXPECT_EQ(end, std::min(kCount, begin + 32));
  }
  std::atomic<size_t> sum{0};
  // A batch size of 0 must still visit each index once: 0 + 1 + ... + 99 = 4950.
  ParallelFor(100, 0, [&](size_t i) { sum += i; });
  EXPECT_EQ(sum.load(), 4950u);
  ParallelFor(0, 8, [&](size_t) { FAIL(); });
}

TEST(Parallel, ExceptionsReachTheCaller) {
  EXPECT_THROW(ParallelFor(64, 1,
                           [](size_t i) {
                             if (i == 17) throw StateError("batch 17");
                           }),
               StateError);
}

TEST(Jobs, ScheduledJobsRunAfterTheirDependencies) {
  std::vector<int> order;
  std::mutex mutex;
  auto record = [&](int step) {
    std::lock_guard lock(mutex);
    order.push_back(step);
  };
  // Keeps the first job unfinished until IsCompleted has been read below; without it the whole
  // chain could be done by then.
  ManualResetEvent gate;
  JobHandle first = Schedule(
      [&] {
        gate.Wait();
        record(1);
      },
      {});
  JobHandle second = Schedule([&] { record(2); }, first);
  std::vector<int> squares(256);
  JobHandle third = ScheduleParallelFor(
      squares.size(), 16,
      [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
          squares[i] = int(i * i);
      },
      second);
  EXPECT_FALSE(third.IsCompleted());
  gate.Set();
  third.Complete();
  EXPECT_TRUE(JobHandle::Combine(first, third).IsCompleted());
  // Read without the mutex: both recording jobs come before `third` in the chain, so they have
  // ended once it completes.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(squares[255], 255 * 255);

  JobHandle failing = Schedule([] { throw IoError("disk"); }, {});
  // The first Complete rethrows the job's exception with its type; a second one on the same handle
  // returns quietly.
  EXPECT_THROW(failing.Complete(), IoError);
  EXPECT_NO_THROW(failing.Complete());
}

TEST(ThreadPool, CompletionsRunOnTheCallingThreadInOrderAndSkipGoneOwners) {
  LogCapture log;
  ThreadPool pool(1, 4);
  std::atomic<int> worked{0};
  std::vector<int> completed;
  auto owner = MakeRef<Owner>();
  ManualResetEvent release;
  pool.Run([&] { release.Wait(); }, [&] { completed.push_back(0); });
  for (int i = 1; i <= 5; ++i) {
    pool.Run([&] { ++worked; }, [&completed, i] { completed.push_back(i); });
  }
  // The work throws, yet its completion still runs: 6 is among the numbers expected below, and the
  // error goes to the log.
  pool.Run([] { throw StateError("bad item"); }, [&] { completed.push_back(6); });
  pool.Run([&] { ++worked; }, [&] { completed.push_back(7); }, owner.Get());
  release.Set();
  pool.WaitIdle();
  // Destroyed after the work has run but before completions do, so `worked` counts this item (5 +
  // 1 = 6) while its completion, 7, is dropped.
  owner->Destroy();
  EXPECT_EQ(worked.load(), 6);
  EXPECT_TRUE(completed.empty()) << "completions wait for the main thread";
  EXPECT_EQ(pool.RunCompletions(), 7u);
  // Several workers may finish in any order, so the numbers are compared sorted.
  std::vector<int> sorted = completed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(log.Contains("bad item", LogLevel::Error));
  EXPECT_EQ(pool.BusyCount(), 0u);
  // The blocked first item made the pool grow instead of holding up the rest.
  EXPECT_GT(pool.ThreadCount(), 1u);
  EXPECT_LE(pool.ThreadCount(), 4u);
  EXPECT_EQ(ThreadPool::DefaultThreadCount(1), 1u);
  EXPECT_EQ(ThreadPool::DefaultThreadCount(8), 7u);
  ObjectHeap::FlushFrameEnd();
}

TEST(Concurrent, QueueCarriesEveryItemFromManyProducers) {
  ConcurrentQueue<int> queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < 4; ++p) {
    // Half of them hand their items over in batches.
    producers.emplace_back([&queue, p] {
      std::vector<int> batch;
      for (int i = 0; i < 250; ++i) {
        if (p % 2 == 0) {
          // The value carries its producer and position: 3249 is item 249 of producer 3, which the
          // order check takes apart again.
          queue.Push(p * 1000 + i);
          continue;
        }
        batch.push_back(p * 1000 + i);
        if (batch.size() == 10) queue.PushAll(batch);
        EXPECT_LT(batch.size(), 10u);
      }
      // PushAll empties the vector it is given. As 250 is a multiple of 10, nothing is left over
      // here, so this also pushes an empty batch.
      queue.PushAll(batch);
      EXPECT_TRUE(batch.empty());
    });
  }
  std::vector<int> received;
  std::thread consumer([&] {
    while (auto item = queue.WaitPop())
      received.push_back(*item);
  });
  for (auto& t : producers)
    t.join();
  // Closed once the producers are done: WaitPop hands out what is still queued and then returns
  // nothing, which ends the consumer's loop.
  queue.Close();
  consumer.join();
  ASSERT_EQ(received.size(), 1000u);
  // Each producer's items arrive in the order it pushed them.
  std::vector<int> last(4, -1);
  for (int item : received) {
    EXPECT_GT(item % 1000, last[size_t(item / 1000)]);
    last[size_t(item / 1000)] = item % 1000;
  }
  EXPECT_EQ(queue.TryPop(), std::nullopt);
}

// A lost wake-up leaves a consumer asleep beside a queued item: these hang instead of passing.
TEST(Concurrent, AWaitingConsumerIsWokenForEveryItem) {
  ConcurrentQueue<int> there;
  ConcurrentQueue<int> back;
  constexpr int kRounds = 20000;
  std::thread echo([&] {
    while (auto item = there.WaitPop())
      back.Push(*item + 1);
  });
  for (int i = 0; i < kRounds; ++i) {
    // One item is in flight at a time, so both sides run dry again and again and each push may
    // have to wake a sleeper.
    there.Push(i);
    ASSERT_EQ(back.WaitPop(), i + 1);
  }
  there.Close();
  echo.join();
}

TEST(Concurrent, ABatchWakesAsManyWaitingConsumersAsItHoldsItems) {
  constexpr int kConsumers = 4;
  constexpr int kRounds = 300;
  ConcurrentQueue<int> queue;
  // Each consumer takes one item a round and waits for the others: one woken consumer for a
  // batch would leave the rest asleep beside the batch's other items.
  std::barrier round(kConsumers + 1);
  std::atomic<int> taken{0};
  std::vector<std::thread> consumers;
  for (int c = 0; c < kConsumers; ++c) {
    consumers.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        if (queue.WaitPop()) ++taken;
        round.arrive_and_wait();
      }
    });
  }
  std::vector<int> batch;
  for (int r = 0; r < kRounds; ++r) {
    // The batch needs no clearing between rounds, since PushAll leaves it empty.
    for (int c = 0; c < kConsumers; ++c)
      batch.push_back(r * kConsumers + c);
    queue.PushAll(batch);
    round.arrive_and_wait();
  }
  for (auto& t : consumers)
    t.join();
  EXPECT_EQ(taken.load(), kConsumers * kRounds);
  EXPECT_TRUE(queue.Empty());
}

TEST(Concurrent, ManualResetEventReleasesEveryWaiterUntilReset) {
  ManualResetEvent event;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      event.Wait();
      ++released;
    });
  }
  // Some waiters may not have reached Wait yet; they pass too, because the event stays set until
  // Reset.
  event.Set();
  for (auto& t : waiters)
    t.join();
  EXPECT_EQ(released.load(), 4);
  EXPECT_TRUE(event.IsSet());
  event.Wait();
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

TEST(Thread, StopsOnRequestAndLogsWhatEscapes) {
  LogCapture log;
  ManualResetEvent started;
  Thread worker("velk-test", [&](std::stop_token stop) {
    started.Set();
    while (!stop.stop_requested())
      std::this_thread::yield();
  });
  started.Wait();
  EXPECT_TRUE(worker.IsRunning());
  worker.RequestStop();
  worker.Join();
  EXPECT_FALSE(worker.IsRunning());
  // An exception that leaves the thread's function ends up in the log, and Join returns normally.
  Thread failing("velk-fail", [](std::stop_token) { throw IoError("socket closed"); });
  failing.Join();
  EXPECT_TRUE(log.Contains("socket closed", LogLevel::Error));
}

}  // namespace
}  // namespace velk
