#pragma once

#include <optional>

#include <gtest/gtest.h>

#include "support/DrawnContrast.h"
#include "ui-app/MainWindowTest.h"

// The window on a 1280 × 800 screen at a desktop font of the parameter's points, larger than the
// default. The font stays until the window is gone, so nothing is laid out again at the old one.
class LargeFontWindowTest : public MainWindowTest, public testing::WithParamInterface<int> {
protected:
    OffscreenScreen screen() const override { return {.width = 1280, .height = 800}; }

    void beforeLaunch() override { font_.emplace(GetParam()); }

    void TearDown() override {
        MainWindowTest::TearDown();
        font_.reset();
    }

    std::optional<ScopedApplicationFont> font_;
};
