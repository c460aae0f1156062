#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <QDir>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// Offscreen renderings of views, kept under the build folder (ORBIN_RENDER_DIR, defined by the
// test target) for people to look at.

// Checks that `picture` shows something (more than one colour) and saves it as "<name>.png" under
// the build folder for people to look at.
inline void keepPicture(const QImage& picture, const std::string& name) {
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() < 2; y += 3) {
        for (int x = 0; x < picture.width() && colours.size() < 2; x += 3) {
            colours.insert(picture.pixel(x, y));
        }
    }
    EXPECT_GE(colours.size(), 2u) << name << " renders blank";
    const QString folder = QStringLiteral(ORBIN_RENDER_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(picture.save(folder + "/" + QString::fromStdString(name) + ".png"));
}

// Renders `view` offscreen, checks that the picture has `view`'s size, and keeps it.
inline void renderAndKeep(QWidget& view, const std::string& name) {
    const QImage picture = view.grab().toImage();
    EXPECT_EQ(picture.size(), view.size() * picture.devicePixelRatio());
    keepPicture(picture, name);
}

// `rect`, in logical pixels, as the pixels of a picture at `scale` cover it (edges that fall
// between two pixels taken whole).
inline QRect inPicturePixels(const QRect& rect, double scale) {
    return QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale)
        .toAlignedRect();
}

// Checks that the red text of `text` shows once and whole in `picture`, where `shown` (in the
// picture's pixels) is the place of `text`: every pixel of red ink (its red above green and blue
// by more than 60) lies there, and about as many as `text` by itself shows.
inline void expectRedTextShownOnceAndWhole(QWidget& text, const QImage& picture,
                                           const QRect& shown) {
    const auto redInk = [](const QImage& image, const QRect& area) {
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) - std::max(qGreen(pixel), qBlue(pixel)) > 60) {
                    (area.contains(x, y) ? inside : outside) += 1;
                }
            }
        }
        return std::pair{inside, outside};
    };
    const QImage alone = text.grab().toImage();
    const int inkAlone = redInk(alone, alone.rect()).first;
    ASSERT_GT(inkAlone, 20);
    const auto [inside, outside] = redInk(picture, shown);
    EXPECT_EQ(outside, 0) << "the text shows beside or below itself";
    EXPECT_NEAR(inside, inkAlone, inkAlone * 0.15) << "the text does not show whole, once";
}
