#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DrawnContrast.h"
#include "support/FileTestHelpers.h"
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
        engine_->projectValidatingFailedEvent()->send(
            sharedResult({.currency = "USD instead of EUR",
                          .resources = std::vector<std::string>{"Anna: 80.0 / 95.0"}}));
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
        engine_->projectValidatingFailedEvent()->send(
            sharedResult({.currency = "USD instead of EUR",
                          .resources = std::vector<std::string>{"Anna: 80.0 / 95.0"}}));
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

// The property in which the tests' desktop theme (desktop-theme/TestDesktopTheme.cpp) tells the
// serial of the settings it read last.
constexpr char kThemeSerial[] = "orbinTestThemeSerial";

// The settings of the tests' desktop theme: `palette`, the font DejaVu Sans at `pointSize` and
// `serial`. Written beside the theme's folder and moved into it whole: the theme reads them once,
// and complete.
void writeDesktopTheme(const std::filesystem::path& file, const QPalette& palette, double pointSize,
                       int serial) {
    const std::filesystem::path written = file.parent_path().parent_path() / "desktop-theme.new";
    {
        QSettings settings(QString::fromStdString(written.string()), QSettings::IniFormat);
        for (const auto& [group, key] : {std::pair{QPalette::Active, "active_colors"},
                                         std::pair{QPalette::Inactive, "inactive_colors"},
                                         std::pair{QPalette::Disabled, "disabled_colors"}}) {
            QStringList colors;
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                colors << palette.color(group, static_cast<QPalette::ColorRole>(role))
                              .name(QColor::HexArgb);
            }
            settings.setValue(key, colors);
        }
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(pointSize);
        settings.setValue("general", font.toString());
        settings.setValue("serial", serial);
    }
    std::filesystem::rename(written, file);
}

// A desktop theme whose palette and font change while the application runs, and which hands
// the change on as a theme does (the tests' own, a Qt platform theme): by telling Qt, which asks
// it for them again and tells the widgets, or as qt6ct, by setting the application's font and
// palette and giving each widget the palette as its own. The views then look as those of a
// window started under the theme, at every step of a sequence that a user may go through: to
// dark, the same theme read again, back to light, a larger font, and dark at that size.
struct ThemeOnScreen {
    const char* theme;
    double scale;
};
void PrintTo(const ThemeOnScreen& themeOnScreen, std::ostream* out) {
    *out << themeOnScreen.theme << " at " << themeOnScreen.scale * 100 << " %";
}

class DesktopThemeChangeTest : public AppearanceComparison,
                               public testing::WithParamInterface<ThemeOnScreen> {
protected:
    double scale() const override { return GetParam().scale; }

    void SetUp() override {
        const bool startsTheApplication = QCoreApplication::instance() == nullptr;
        std::filesystem::create_directory(test_files::sandbox() / "desktop-theme");
        settings_ = test_files::sandbox() / "desktop-theme" / "settings.conf";
        writeDesktopTheme(settings_, lightDesktopPalette(), 9, serial_);
        setenv("QT_QPA_PLATFORMTHEME", GetParam().theme, 1);
        setenv("QT_PLUGIN_PATH", ORBIN_TEST_PLUGIN_DIR, 1);
        setenv("ORBIN_TEST_THEME_SETTINGS", settings_.c_str(), 1);
        AppearanceComparison::SetUp();
        // Qt takes its platform theme once, as the application starts (CTest runs each test in
        // a process of its own).
        if (!startsTheApplication) {
            GTEST_SKIP() << "the application was started before, under another desktop theme";
        }
        ASSERT_TRUE(processEventsUntil([] { return qApp->property(kThemeSerial).isValid(); }))
            << "the desktop theme did not start";
        ASSERT_EQ(QApplication::palette().color(QPalette::Window),
                  lightDesktopPalette().color(QPalette::Window));
    }

    void changeTheme(const QPalette& palette, double pointSize) {
        ++serial_;
        writeDesktopTheme(settings_, palette, pointSize, serial_);
        ASSERT_TRUE(processEventsUntil([&] { return qApp->property(kThemeSerial) == serial_; }))
            << "the desktop theme did not read its settings again";
    }

    std::filesystem::path settings_;
    int serial_ = 0;
};

TEST_P(DesktopThemeChangeTest, EachChangeOfTheThemeLooksAsAStartUnderIt) {
    struct Step {
        const char* name;
        QPalette (*palette)();
        double pointSize;
    };
    const Step steps[] = {
        {"dark", darkerDesktopPalette, 9},       {"dark-read-again", darkerDesktopPalette, 9},
        {"light", lightDesktopPalette, 9},       {"light-14pt", lightDesktopPalette, 14},
        {"dark-14pt", darkerDesktopPalette, 14},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        delegate_->setupMainWindow();
        expectLooksAsAStartAfter(
            [&] { changeTheme(step.palette(), step.pointSize); },
            std::string("desktop-theme-") + GetParam().theme + "-" + step.name);
    }
}

INSTANTIATE_TEST_SUITE_P(ThemesAndScales, DesktopThemeChangeTest,
                         testing::Values(ThemeOnScreen{"orbin-test-tells-qt", 1.0},
                                         ThemeOnScreen{"orbin-test-sets-widgets", 1.0},
                                         ThemeOnScreen{"orbin-test-tells-qt", 1.5},
                                         ThemeOnScreen{"orbin-test-sets-widgets", 1.5}),
                         [](const testing::TestParamInfo<ThemeOnScreen>& info) {
                             std::string name =
                                 std::string(info.param.theme) + "_" +
                                 std::to_string(static_cast<int>(info.param.scale * 100));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
