#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "support/FileTestHelpers.h"
#include "support/QtApplicationTest.h"
#include "ui-app/AppDelegate.h"
#include "ui-app/CombineViewTest.h"
#include "ui-app/MainView.h"
#include "ui-kit/LxDialog.h"

// The application's start-up over the test's engine, panel and workspace, on a full-HD screen,
// with the window frames kept in the test's own settings folder.
class MainWindowTest : public CombineViewTest {
protected:
    // The screen the window starts on.
    virtual OffscreenScreen screen() const { return {}; }
    // The desktop's screens, left to right: the window starts on the first.
    virtual std::vector<OffscreenScreen> screens() const { return {screen()}; }

    void SetUp() override {
        useOffscreenScreens(screens());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((test_files::sandbox() / "config").string()));
        CombineViewTest::SetUp();
        beforeLaunch();
        delegate_ = std::make_unique<AppDelegate>(services());
        delegate_->applicationDidFinishLaunching();
    }

    void TearDown() override {
        delegate_.reset();
        CombineViewTest::TearDown();
    }

    // What the desktop sets up before the application starts.
    virtual void beforeLaunch() {}

    QMainWindow& window() const { return *delegate_->window(); }
    MainView& mainView() const { return *dynamic_cast<MainView*>(window().centralWidget()); }

    // The error dialog's message as shown now; empty while no dialog is up.
    QString shownError() const {
        if (!mainView().dialogHost()->isPresented()) {
            return {};
        }
        for (const QLabel* label : mainView().findChildren<QLabel*>("errorMessage")) {
            if (label->isVisible()) {
                return label->text();
            }
        }
        return {};
    }

    // Presses "Combine" and waits for Qt's file dialog to ask where to save; null when it was
    // never shown.
    QFileDialog* combineUntilAsked() {
        waitUntilNoOverlay();
        QTest::mouseClick(mainView().findChild<QPushButton*>("combineButton"), Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        const bool shown = processEventsUntil([&] {
            dialog = window().findChild<QFileDialog*>();
            return dialog != nullptr && dialog->isVisible();
        });
        EXPECT_TRUE(shown) << "no save panel came up";
        return shown ? dialog : nullptr;
    }

    QDialog* sheet() const {
        for (QDialog* dialog : window().findChildren<QDialog*>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // The window as it looks, with its sheet drawn over it where it lies.
    QImage picture() const {
        QImage image = window().grab().toImage();
        if (QDialog* shown = sheet()) {
            QPainter painter(&image);
            painter.drawPixmap(
                shown->mapToGlobal(QPoint(0, 0)) - window().mapToGlobal(QPoint(0, 0)),
                shown->grab());
        }
        return image;
    }

    std::unique_ptr<AppDelegate> delegate_;
};
