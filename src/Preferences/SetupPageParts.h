#pragma once

#include <QString>

class QAbstractButton;
class QVBoxLayout;
class QWidget;

namespace vintrel {

class DesignText;
class PeltoButton;

// The building blocks the four setup pages share: the page column (inset 28 left and right,
// 12 at the top, 24 at the bottom), the 28-point title and the "Back" button.
namespace setupPage {
QVBoxLayout *column(QWidget *page);
DesignText *title(const QString &text);
// A secondary line at 13 points that wraps.
DesignText *lede(const QString &text);
PeltoButton *backButton();
} // namespace setupPage

// A setup page as the window drives it: Return presses its main button while that is enabled.
class SetupPageWidget {
public:
    virtual ~SetupPageWidget() = default;
    virtual QAbstractButton *defaultButton() const = 0;
};

} // namespace vintrel
