#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DrawnContrast.h"
#include "ui-app/MainWindowTest.h"
#include "ui-app/ViewTestSupport.h"

namespace {

// The views after a change of the desktop's palette, font or theme while they show, against
// those of a window started afterwards, on a screen at `scale()`.
class AppearanceComparison : public MainWindowTest {
protected:
    virtual double scale() const = 0;

    OffscreenScreen screen() const override {
        return {.width = 2560, .height = 1600, .devicePixelRatio = scale()};
    }

    // A source with a team and the problems sheet of a rejected one over the window.
    void showSourceAndProblems() {
        accept("Roll-out", {.team = {{"Anna"}, {"Bert"}}});
        engine_->projectValidatingFailedEvent()->send(CombineSource::ValidationResult{
            .currency = "USD instead of EUR",
            .resources = std::vector<std::string>{"Anna: 80.0 / 95.0"}});
        ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
        processEvents();
    }

    // Handles events until the window's layouts have taken in what changed: its size and what
    // its content needs stay the same over several turns of the event loop (some views measure
    // their rows over a few turns).
    void settle() {
        QSize size;
        QSize needed;
        int unchangedTurns = 0;
        EXPECT_TRUE(processEventsUntil([&] {
            const bool unchanged = window().size() == size && window().minimumSizeHint() == needed;
            size = window().size();
            needed = window().minimumSizeHint();
            unchangedTurns = unchanged ? unchangedTurns + 1 : 0;
            return unchangedTurns >= 5;
        }));
    }

    // The window's content and its sheet as they look now, with no widget focused (a new
    // window gives the focus where the user has not put it yet), once the layouts have taken
    // in what changed.
    std::vector<QImage> looks(QSize windowSize) {
        settle();
        window().resize(windowSize);
        processEvents();
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        processEvents();
        return {mainView().grab().toImage(), sheet()->grab().toImage()};
    }

    // The views after `change`, made while they show, against those of a window started
    // afterwards, at the same size.
    void expectLooksAsAStartAfter(const std::function<void()>& change, const std::string& name) {
        showSourceAndProblems();
        change();
        settle();
        const QSize size = window().size();
        const std::vector<QImage> changed = looks(size);

        sheet()->reject();
        processEvents();
        startUnderTheSettingsOfNow();
        delegate_->setupMainWindow();
        engine_->projectValidatingFailedEvent()->send(CombineSource::ValidationResult{
            .currency = "USD instead of EUR",
            .resources = std::vector<std::string>{"Anna: 80.0 / 95.0"}});
        ASSERT_TRUE(processEventsUntil([&] { return sheet() != nullptr; }));
        const std::vector<QImage> started = looks(size);

        const char* views[] = {"main-window", "problems-sheet"};
        for (std::size_t view = 0; view < changed.size(); ++view) {
            SCOPED_TRACE(views[view]);
            ASSERT_EQ(changed[view].size(), started[view].size());
            int differing = 0;
            for (int y = 0; y < changed[view].height(); ++y) {
                for (int x = 0; x < changed[view].width(); ++x) {
                    differing += changed[view].pixel(x, y) != started[view].pixel(x, y) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0);
            keepPicture(
                changed[view],
                name + "-" + std::to_string(static_cast<int>(scale() * 100)) + "-" + views[view]);
        }
    }

    // What an application starting now is given of the settings of now, that the one running
    // has not (the window made afterwards stands for a new start).
    virtual void startUnderTheSettingsOfNow() {}
};

// A desktop whose palette or font changes while the application runs (a theme or a font
// setting changed): the views then look as those of a window started under the new ones; on
// screens at 100, 150 and 200 %.
class AppearanceChangeTest : public AppearanceComparison,
                             public testing::WithParamInterface<double> {
protected:
    double scale() const override { return GetParam(); }

    void TearDown() override {
        MainWindowTest::TearDown();
        font_.reset();
        palette_.reset();
    }

    void usePalette(const QPalette& palette) {
        palette_.reset();
        palette_.emplace(palette);
    }

    // An application starting under a theme is given the theme's palette as its own, which
    // leaves no palette for a kind of widget from before (Qt drops them when the application's
    // palette is set).
    void startUnderTheSettingsOfNow() override {
        const QPalette settings = QApplication::palette();
        QApplication::setPalette(QPalette());
        QApplication::setPalette(settings);
    }

    std::optional<ScopedApplicationPalette> palette_;
    std::optional<ScopedApplicationFont> font_;
};

TEST_P(AppearanceChangeTest, APaletteChangedWhileRunningLooksAsAStartInIt) {
    for (const auto& [from, to] : {std::pair{kAppearances[0], kAppearances[1]},
                                   std::pair{kAppearances[1], kAppearances[0]}}) {
        SCOPED_TRACE(std::string(from.name) + " to " + to.name);
        usePalette(from.palette());
        delegate_->setupMainWindow();
        expectLooksAsAStartAfter([&] { usePalette(to.palette()); },
                                 std::string("palette-changed-to-") + to.name);
    }
}

TEST_P(AppearanceChangeTest, AFontChangedWhileRunningLooksAsAStartInIt) {
    expectLooksAsAStartAfter([&] { font_.emplace(14); }, "font-changed-to-14pt");
}

// A desktop theme reading its settings again while the application runs (its settings file
// rewritten): it sets the font and the palette again, makes the style anew, sets the style
// sheet again and tells every widget that the theme changed.
void reloadTheme(const QPalette& palette, double pointSize) {
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    QApplication::setFont(font);
    QApplication::setStyle(QStyleFactory::create(QApplication::style()->name()));
    // A new style takes the theme's palettes for the kinds of widget that it has one for; a
    // theme with one palette gives it for each of them.
    for (const char* kind :
         {"QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
          "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu", "QMenuBar", "QTextEdit",
          "QTextControl", "QLineEdit"}) {
        QApplication::setPalette(palette, kind);
    }
    QApplication::setPalette(palette);
    qApp->setStyleSheet(qApp->styleSheet());
    QGuiApplication::setFont(font);
    QGuiApplication::setPalette(palette);
    for (QWidget* widget : QApplication::allWidgets()) {
        QEvent themeChange(QEvent::ThemeChange);
        QApplication::sendEvent(widget, &themeChange);
    }
}

// With and without a style sheet of the theme's (a desktop theme may bring one; Qt's style
// sheets keep a palette and a font of each widget and put them back when the style is made
// anew): light and dark read again unchanged, one turned into the other, and a larger font.
TEST_P(AppearanceChangeTest, AThemeReadAgainWhileRunningLooksAsAStartUnderIt) {
    struct Case {
        const char* name;
        const Appearance& from;
        const Appearance& to;
        double pointSize;
    };
    const Case cases[] = {
        {"unchanged-light", kAppearances[0], kAppearances[0], 9},
        {"unchanged-dark", kAppearances[1], kAppearances[1], 9},
        {"light-to-dark", kAppearances[0], kAppearances[1], 9},
        {"dark-to-light", kAppearances[1], kAppearances[0], 9},
        {"9-to-14pt", kAppearances[0], kAppearances[0], 14},
    };
    for (const char* styleSheet : {"", "QToolTip { padding: 2px; }"}) {
        qApp->setStyleSheet(QString::fromLatin1(styleSheet));
        for (const Case& row : cases) {
            const std::string name =
                std::string(row.name) + (*styleSheet != '\0' ? "-style-sheet" : "");
            SCOPED_TRACE(name);
            usePalette(row.from.palette());
            font_.emplace(9);
            delegate_->setupMainWindow();
            expectLooksAsAStartAfter([&] { reloadTheme(row.to.palette(), row.pointSize); },
                                     "theme-read-again-" + name);
        }
    }
    qApp->setStyleSheet(QString());
}

INSTANTIATE_TEST_SUITE_P(Scales, AppearanceChangeTest, testing::Values(1.0, 1.5, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace
