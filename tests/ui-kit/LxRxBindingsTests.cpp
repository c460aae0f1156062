/*
 * Tests that lx::bindEvent hands each value an LxRxEvent sends to a closure tied to a QWidget. By
 * default, delivery waits for a later turn of the main queue and keeps the order of the sends.
 * Passing nullptr as the queue runs the closure inside send itself. Once the widget is destroyed,
 * nothing more reaches it, including values already queued for it.
 */
#include <memory>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/MainQueueDriver.h"
#include "reactive/LxRxEvent.h"
#include "support/QtApplicationTest.h"
#include "ui-kit/LxRxBindings.h"

namespace {

class LxRxBindingsTest : public QtApplicationTest {
protected:
    void SetUp() override {
        QtApplicationTest::SetUp();
        driver_ = std::make_unique<platform::qt::MainQueueDriver>();
    }
    void TearDown() override {
        QtApplicationTest::TearDown();
        driver_.reset();
    }

private:
    std::unique_ptr<platform::qt::MainQueueDriver> driver_;
};

TEST_F(LxRxBindingsTest, AnEventReachesTheViewInALaterMainTurnInOrder) {
    const auto event = LxRxEvent<std::string>::create();
    QWidget view;
    std::vector<std::string> received;
    lx::bindEvent(&view, event, [&](const std::string& text) { received.push_back(text); });

    event->send("first");
    event->send("second");
    // Checked before any events are processed, so a closure that ran synchronously inside send
    // would already have filled the vector.
    EXPECT_TRUE(received.empty()) << "ran inside the sender's call";
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<std::string>{"first", "second"}));
}

TEST_F(LxRxBindingsTest, WithoutAQueueTheClosureRunsInsideTheSend) {
    const auto event = LxRxEvent<int>::create();
    QWidget view;
    int received = 0;
    // Passing nullptr in the queue's place selects synchronous delivery, so the value is set by
    // the time send returns.
    lx::bindEvent(&view, event, nullptr, [&](const int& value) { received = value; });

    event->send(3);
    EXPECT_EQ(received, 3);
}

TEST_F(LxRxBindingsTest, NothingReachesAViewThatIsGoneNotEvenWhatWasAlreadyQueued) {
    const auto event = LxRxEvent<int>::create();
    auto gone = std::make_unique<QWidget>();
    QWidget staying;
    std::vector<int> reachedGone;
    std::vector<int> reachedStaying;
    lx::bindEvent(gone.get(), event, [&](const int& value) { reachedGone.push_back(value); });
    lx::bindEvent(&staying, event, [&](const int& value) { reachedStaying.push_back(value); });

    event->send(1);  // queued for both now
    // Value 1 is already queued for both views when the first is destroyed; its queued delivery
    // must be dropped too.
    gone.reset();
    event->send(2);
    ASSERT_TRUE(processEventsUntil([&] { return reachedStaying.size() == 2; }));
    EXPECT_EQ(reachedStaying, (std::vector<int>{1, 2}));
    // Checked only after the staying view has both values, so any delivery queued alongside for
    // the destroyed view would already have run.
    EXPECT_TRUE(reachedGone.empty());
}

}  // namespace
