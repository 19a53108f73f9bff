#pragma once
// Runs one task on each item on worker threads and hands the items back in
// the order they were submitted, with a fixed number of items in flight, so
// that a stream of any length is processed in bounded memory.
//
// One thread (the owner) calls Acquire, Submit and Drain; the items it gets
// back reach `done` on that thread too. The task runs on the workers and may
// touch nothing but its item.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace batch {

template <typename Item, typename Task>
class OrderedWorkers {
public:
    // threads == 0: no worker; Submit runs the task itself. window (at least
    // 1) bounds the items submitted and not yet handed back. When the system
    // refuses a thread, the workers already started do the work.
    OrderedWorkers(unsigned threads, std::size_t window, Task task)
        : task_(std::move(task)), window_(window < 1 ? 1 : window)
    {
        try {
            for (unsigned i = 0; i < threads; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer workers (possibly none) do the same work.
        }
    }

    // Stops the workers after their current item; items not handed back are
    // dropped.
    ~OrderedWorkers()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    // An item to fill: one handed back earlier, or a new one.
    std::unique_ptr<Item> Acquire()
    {
        if (spare_.empty())
            return std::make_unique<Item>();
        std::unique_ptr<Item> item = std::move(spare_.back());
        spare_.pop_back();
        return item;
    }

    // Queues item, first handing the finished items at the head of the queue
    // to done(Item&) in order; waits for the head while the window is full.
    template <typename Done>
    void Submit(std::unique_ptr<Item> item, Done&& done)
    {
        if (threads_.empty()) {
            task_(*item);
            done(*item);
            spare_.push_back(std::move(item));
            return;
        }
        std::unique_lock lock(mutex_);
        slots_.push_back({std::move(item), false});
        queued_.notify_one();
        HandBack(lock, done, window_ - 1);
    }

    // Waits for every item submitted and hands them to done in order.
    template <typename Done>
    void Drain(Done&& done)
    {
        std::unique_lock lock(mutex_);
        HandBack(lock, done, 0);
    }

private:
    struct Slot {
        std::unique_ptr<Item> item;
        bool finished = false;
    };

    // Hands back finished head items until at most `keep` remain in flight.
    // Called and returns with the lock held; done runs without it.
    template <typename Done>
    void HandBack(std::unique_lock<std::mutex>& lock, Done& done, std::size_t keep)
    {
        while (true) {
            while (!slots_.empty() && slots_.front().finished) {
                std::unique_ptr<Item> item = std::move(slots_.front().item);
                slots_.pop_front();
                --taken_;
                lock.unlock();
                done(*item);
                spare_.push_back(std::move(item));
                lock.lock();
            }
            if (slots_.size() <= keep)
                return;
            finished_.wait(lock);
        }
    }

    void Work()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            queued_.wait(lock, [this] { return stopping_ || taken_ < slots_.size(); });
            if (stopping_)
                return;
            // A deque keeps references to its elements while others are added
            // at the back or removed from the front (never this one: it is
            // not finished).
            Slot& slot = slots_[taken_++];
            lock.unlock();
            task_(*slot.item);
            lock.lock();
            slot.finished = true;
            finished_.notify_one();
        }
    }

    Task task_;
    const std::size_t window_;
    std::vector<std::thread> threads_;
    std::vector<std::unique_ptr<Item>> spare_;  // the owner's only

    std::mutex mutex_;
    std::condition_variable queued_;    // an item to take, or stopping
    std::condition_variable finished_;  // an item finished
    std::deque<Slot> slots_;            // in flight, in submission order
    std::size_t taken_ = 0;             // slots_ taken by a worker, from the front
    bool stopping_ = false;
};

} // namespace batch
