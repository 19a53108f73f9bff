// The batch command's thread pool on its own: items come back in the order
// they went in, however long each takes, with no more in flight than the
// window allows and no more tasks at once than threads.

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "batch/ordered_workers.h"

namespace {

struct Item {
    int id = -1;
    long long square = 0;
};

// The threads a task ran on.
struct ThreadsSeen {
    std::mutex mutex;
    std::set<std::thread::id> ids;
};

// A task whose duration varies from item to item (0 to 300 µs), so that
// later items often finish first; it counts how many run at once, and notes
// its thread when given a set to note it in.
struct SlowSquare {
    std::atomic<int>* running;
    std::atomic<int>* mostRunning;
    ThreadsSeen* seen = nullptr;
    void operator()(Item& item) const
    {
        if (seen) {
            const std::lock_guard lock(seen->mutex);
            seen->ids.insert(std::this_thread::get_id());
        }
        const int now = ++*running;
        int most = mostRunning->load();
        while (now > most && !mostRunning->compare_exchange_weak(most, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds((item.id * 7919) % 300));
        item.square = static_cast<long long>(item.id) * item.id;
        --*running;
    }
};

} // namespace

class TestOrderedWorkers : public QObject {
    Q_OBJECT
private slots:
    void inputOrder_data();
    void inputOrder();
    void stopsWithItemsInFlight();
};

void TestOrderedWorkers::inputOrder_data()
{
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("window");

    QTest::newRow("no thread: the owner runs the task") << 0u << 1;
    QTest::newRow("one thread, window 1") << 1u << 1;
    QTest::newRow("two threads, window 2") << 2u << 2;
    QTest::newRow("two threads, window 6") << 2u << 6;
    QTest::newRow("eight threads, window 3") << 8u << 3;
    QTest::newRow("eight threads, window 18") << 8u << 18;
}

void TestOrderedWorkers::inputOrder()
{
    QFETCH(unsigned, threads);
    QFETCH(int, window);
    constexpr int Count = 400;

    std::atomic<int> running = 0;
    std::atomic<int> mostRunning = 0;
    ThreadsSeen seen;
    batch::OrderedWorkers<Item, SlowSquare> workers(threads, std::size_t(window),
                                                    SlowSquare{&running, &mostRunning, &seen});

    std::vector<int> order;
    std::set<const Item*> distinct;
    bool allRight = true;
    int mostInFlight = 0;
    const auto done = [&](const Item& item) {
        order.push_back(item.id);
        allRight = allRight && item.square == static_cast<long long>(item.id) * item.id;
    };
    for (int id = 0; id < Count; ++id) {
        std::unique_ptr<Item> item = workers.Acquire();
        distinct.insert(item.get());
        item->id = id;
        item->square = 0;
        workers.Submit(std::move(item), done);
        mostInFlight = std::max(mostInFlight, id + 1 - int(order.size()));
    }
    workers.Drain(done);

    std::vector<int> expected(Count);
    for (int id = 0; id < Count; ++id)
        expected[std::size_t(id)] = id;
    QCOMPARE(order, expected);
    QVERIFY(allRight);
    // Submit returns with a free place in the window; items are reused.
    QVERIFY2(mostInFlight <= window - 1, qPrintable(QString::number(mostInFlight)));
    QVERIFY(distinct.size() <= std::size_t(window));
    QVERIFY(mostRunning.load() <= int(std::max(threads, 1u)));
    // Without threads the owner runs every task; with them, never one.
    const bool byOwner = seen.ids.count(std::this_thread::get_id()) > 0;
    QCOMPARE(byOwner, threads == 0);
    QVERIFY(seen.ids.size() <= std::size_t(std::max(threads, 1u)));
}

// Ending early (say, after a write error) does not wait for the items in
// flight: the workers stop after their current item, and none runs
// afterwards (a hang is the test's time-out).
void TestOrderedWorkers::stopsWithItemsInFlight()
{
    std::atomic<int> running = 0;
    std::atomic<int> mostRunning = 0;
    {
        batch::OrderedWorkers<Item, SlowSquare> workers(2, 64, SlowSquare{&running, &mostRunning});
        for (int id = 1; id <= 60; ++id) {
            std::unique_ptr<Item> item = workers.Acquire();
            item->id = 299;  // 299 * 7919 % 300 = 281 µs each
            workers.Submit(std::move(item), [](const Item&) {});
        }
    }
    QCOMPARE(running.load(), 0);
}

QTEST_APPLESS_MAIN(TestOrderedWorkers)
#include "tst_ordered_workers.moc"
