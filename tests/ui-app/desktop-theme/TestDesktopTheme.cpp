// A desktop theme for the view tests, loaded as Qt's platform theme (QT_QPA_PLATFORMTHEME) from
// the plugin folder the tests name (QT_PLUGIN_PATH). Its palette and its font are those of the
// settings file that ORBIN_TEST_THEME_SETTINGS names, which the tests write; it reads the file
// again whenever one is moved into its folder, as a desktop's theme reads its settings again
// when the user changes them while applications run. Its two names are the two ways a theme
// hands such a change on:
//   orbin-test-tells-qt      tells Qt that the theme changed; Qt asks it for its palette and
//                            fonts again and sends the events of the change;
//   orbin-test-sets-widgets  sets them itself, as qt6ct (0.7, Debian 12) does: the application's
//                            font, a new style, the application's palette and style sheet, then
//                            every widget a ThemeChange and the theme's palette as its own.
// After each reading the application's property "orbinTestThemeSerial" holds the "serial" of
// the settings read, so that a test can wait for them.
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>
#include <qpa/qplatformtheme.h>
#include <qpa/qplatformthemeplugin.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

constexpr char kTellsQt[] = "orbin-test-tells-qt";

const char* const kColorGroupKeys[] = {"active_colors", "disabled_colors", "inactive_colors"};
constexpr QPalette::ColorGroup kColorGroups[] = {QPalette::Active, QPalette::Disabled,
                                                 QPalette::Inactive};

class TestDesktopTheme final : public QPlatformTheme {
public:
    explicit TestDesktopTheme(bool tellsQt)
        : tellsQt_(tellsQt), settingsFile_(qEnvironmentVariable("ORBIN_TEST_THEME_SETTINGS")) {
        read();
        // The theme is made before the application's event loop exists; a watcher needs it.
        QMetaObject::invokeMethod(
            qApp, [this] { watch(); }, Qt::QueuedConnection);
    }

    const QPalette* palette(Palette type) const override {
        return type == SystemPalette && palette_ ? &*palette_ : nullptr;
    }

    const QFont* font(Font type) const override {
        return type == SystemFont && font_ ? &*font_ : nullptr;
    }

    QVariant themeHint(ThemeHint hint) const override {
        if (hint == StyleNames) {
            return QStringList{QStringLiteral("Fusion")};
        }
        return QPlatformTheme::themeHint(hint);
    }

private:
    void watch() {
        watcher_ = std::make_unique<QFileSystemWatcher>(
            QStringList{QFileInfo(settingsFile_).absolutePath()});
        QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this] {
            if (read()) {
                apply();
            }
        });
        qApp->setProperty("orbinTestThemeSerial", serial_);
    }

    // Made without the application's palette and font: the theme is first read while the
    // application starts, and a default QPalette or QFont would fix the application's before the
    // theme could give its own.
    bool read() {
        if (!QFileInfo::exists(settingsFile_)) {
            return false;
        }
        QSettings settings(settingsFile_, QSettings::IniFormat);
        QPalette palette(Qt::black);
        for (std::size_t group = 0; group < std::size(kColorGroups); ++group) {
            const QStringList colors = settings.value(kColorGroupKeys[group]).toStringList();
            for (int role = 0; role < colors.size() && role < QPalette::NColorRoles; ++role) {
                palette.setColor(kColorGroups[group], static_cast<QPalette::ColorRole>(role),
                                 QColor(colors[role]));
            }
        }
        palette_ = palette;
        QFont font(QStringLiteral("Sans Serif"));
        font.fromString(settings.value("general").toString());
        font_ = font;
        serial_ = settings.value("serial").toInt();
        return true;
    }

    void apply() {
        if (tellsQt_) {
            QWindowSystemInterface::handleThemeChange<
                QWindowSystemInterface::SynchronousDelivery>();
        } else {
            setWidgets();
        }
        qApp->setProperty("orbinTestThemeSerial", serial_);
    }

    void setWidgets() {
        QApplication::setFont(*font_);
        QApplication::setStyle(QStyleFactory::create(QApplication::style()->name()));
        QApplication::setPalette(*palette_);
        qApp->setStyleSheet(qApp->styleSheet());
        QGuiApplication::setFont(*font_);
        const QWidgetList all = QApplication::allWidgets();
        const std::vector<QPointer<QWidget>> widgets(all.begin(), all.end());
        for (const QPointer<QWidget>& widget : widgets) {
            if (!widget) {
                continue;
            }
            QEvent themeChange(QEvent::ThemeChange);
            QApplication::sendEvent(widget, &themeChange);
            if (widget) {
                widget->setPalette(*palette_);
            }
        }
    }

    bool tellsQt_;
    QString settingsFile_;
    std::optional<QPalette> palette_;
    std::optional<QFont> font_;
    int serial_ = 0;
    std::unique_ptr<QFileSystemWatcher> watcher_;
};

class TestDesktopThemePlugin final : public QPlatformThemePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformThemeFactoryInterface_iid FILE "TestDesktopTheme.json")

public:
    QPlatformTheme* create(const QString& key, const QStringList& /*parameters*/) override {
        return new TestDesktopTheme(key == QLatin1String(kTellsQt));
    }
};

}  // namespace

#include "TestDesktopTheme.moc"
