#pragma once

#include <functional>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui-kit/LxContrast.h"

// The few text styles the application's views share.
namespace lx {

// A label that shows `text` exactly as given: never as rich text, so a name such as "<b>x</b>"
// reads as written and can load nothing.
QLabel* verbatimLabel(const QString& text, QWidget* parent = nullptr);

// Colours `widget`'s text (its window-text and text roles).
void setTextColor(QWidget* widget, const QColor& color);

// Runs `apply` now, and again whenever the application's palette or font changes while
// `widget` lives (the desktop's theme or font setting changed while running), whenever
// something else replaces `widget`'s own palette, font or style (a style sheet's style puts
// back what it saved when the theme is read again), and once a change of the desktop's theme
// is done, so that what a view makes of the palette and the font of the moment is made anew,
// as a view built under the new ones makes it. After a theme change every widget first gets
// back the palette it had of its own before (a theme may give each widget its palette as the
// widget's own) and every window the application's font (Qt gives the application the theme's
// font without telling the widgets). `apply` reads them from the application, never from a
// widget, whose own may not follow yet. Main thread only.
//
// Example:
//   lx::followAppearance(hint, [hint] { hint->setFont(lx::footnoteFont()); });
void followAppearance(QWidget* widget, std::function<void()> apply);

// Colours `widget`'s text in what `color` answers, now and after every change of the
// application's palette (followAppearance).
void followTextColor(QWidget* widget, std::function<QColor()> color);

// Bold, in the size and family of the application's font, which it follows: section and pane
// headings.
QFont headlineFont();
// The application's font at about three quarters of its size: hints. Made for the font of the
// moment (followAppearance).
QFont footnoteFont();

// The style's usual margin around a view's content, for paddings left to the toolkit.
int defaultPadding(const QWidget* widget);

// How much larger the application's font of the moment is, drawn on `widget`'s screen, than the
// body text the sheets' fixed sizes were made for (11 points at 96 dots per inch); 1 for that
// font and smaller ones. A desktop that sets 150 % as its fonts' resolution enlarges text as a
// larger point size does.
double sheetFontScale(const QWidget& widget);

// The corner radius of the main window's panes.
inline constexpr qreal kPaneCornerRadius = 8;

// A pane's header band: `title` as a heading in LxColor::systemTeal() at the leading edge and
// `action` at the trailing edge, 8 from the top and bottom and 12 from the sides, with the
// kit's focus ring (lx::showFocusRing). The band keeps its height while `action` is hidden.
// The pane paints the band (paintPane).
QWidget* makePaneHeader(const QString& title, QWidget* action);

// What a sheet's text lies on: the window colour of the application's palette for `sheet`.
QColor sheetBackground(const QWidget* sheet);

// What a row of a pane shows behind its text: LxColor::systemFill() over the pane's background.
QColor paneRowBackground();

// Gives `pane` and what it holds the text colours of the pane: the palette's text, enabled and
// disabled, and placeholders, each made to read on a row (paneRowBackground()) and so on the
// pane's background too; made anew when the application's palette changes.
void usePaneColours(QWidget* pane);

// Paints `pane` as a card with corners of radius 8: the band of `header` in
// LxColor::secondarySystemBackground(), the rest in LxColor::systemBackground(). For a pane's
// paintEvent; its children leave their backgrounds unpainted.
void paintPane(QWidget& pane, const QWidget& header);

}  // namespace lx
