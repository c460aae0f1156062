/*
 * Tests bindPublisher: the callback gets the current value at once and every value set afterwards,
 * until the view is destroyed.
 */
#include <memory>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

#include "platform/qt/ViewBindings.h"
#include "platform/reactive/ObservableObject.h"
#include "support/QtApplicationTest.h"

namespace {

class ViewBindingsTest : public QtApplicationTest {};

struct Draft : platform::reactive::ObservableObject {
    platform::reactive::Published<std::string> text{*this, "draft"};
};

TEST_F(ViewBindingsTest, APublishedValueIsHandedOverNowAndOnEveryChangeWhileTheViewLives) {
    Draft draft;
    auto view = std::make_unique<QWidget>();
    std::vector<std::string> shown;
    platform::qt::bindPublisher(view.get(), draft.text.publisher(),
                                [&](const std::string& text) { shown.push_back(text); });
    draft.text.set("final");
    // Setting the same value again is handed over again; nothing is skipped as a duplicate.
    draft.text.set("final");
    view.reset();
    // Set after the view is gone, so it is not handed over.
    draft.text.set("after");

    EXPECT_EQ(shown, (std::vector<std::string>{"draft", "final", "final"}));
}

}  // namespace
