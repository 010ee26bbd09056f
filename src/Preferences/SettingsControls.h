#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QToolButton;

namespace vintrel {

class DesignText;
class PeltoButton;

// The small controls the settings panes put at the end of their rows, beside the design
// system's switches and buttons. Each reports only what the user does: a value set by code
// changes what it shows and reports nothing.

// The texts of the panes' value labels.
namespace settingsLabels {
// "1 second", "3 seconds".
QString delay(std::int64_t seconds);
// "Never" for 0, else the whole seconds truncated and "s": "6s", "45s".
QString hideAfter(double seconds);
// "20000 px", without grouping.
QString stopAfter(std::int64_t pixels);
// The percentage truncated toward zero: 0.9 → "90%", 0.57 → "56%" (0.57 × 100 falls just short).
QString quality(double quality);
} // namespace settingsLabels

// A pop-up menu of fixed choices, each a text and the value it selects, at most `maxWidth`
// wide. A current value that is not among the choices selects nothing.
QComboBox *makePopUp(const std::vector<std::pair<QString, QVariant>> &choices,
                     const QVariant &current, int maxWidth);

// A number with a pair of arrows that step it within [low, high]. The number is shown through
// `label`. A value outside the range or off the step grid is shown as it is; the first step
// brings it into the range.
class SettingsStepper : public QWidget {
    Q_OBJECT
public:
    SettingsStepper(std::int64_t value, std::int64_t low, std::int64_t high, std::int64_t step,
                    std::function<QString(std::int64_t)> label, QWidget *parent = nullptr);

    std::int64_t value() const { return m_value; }
    QString text() const;
    void stepUp();
    void stepDown();
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    // The user stepped to `value`.
    void valueChanged(std::int64_t value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setValue(std::int64_t value);
    void refresh();

    std::int64_t m_value;
    const std::int64_t m_low, m_high, m_step;
    std::function<QString(std::int64_t)> m_label;
    DesignText *m_text;
    QToolButton *m_up;
    QToolButton *m_down;
};

// A file-system path on one line, cut in the middle when it does not fit, so that both the
// start and the folder it names stay in view. Shown as plain text. By default in the 12 pt
// system font and the secondary colour, aligned to the trailing edge.
class PathLabel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int pointSize = 12;
        bool primary = false; // the primary colour instead of the secondary
        qreal opacity = 1;
        Qt::Alignment alignment = Qt::AlignRight;
    };

    PathLabel(const QString &path, int maxWidth, QWidget *parent = nullptr);
    PathLabel(const QString &path, const Look &look, QWidget *parent = nullptr);
    QString path() const { return m_path; }
    void setPath(const QString &path);
    // The text as drawn at the present width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    Look m_look;
};

// The end of a row about a permission: the "Granted" badge with "Show guide…" when granted,
// else "Grant access…". Both buttons run `grant`.
class PermissionTrailing : public QWidget {
public:
    PermissionTrailing(bool granted, std::function<void()> grant, QWidget *parent = nullptr);

    bool isGranted() const { return m_granted; }
    void setGranted(bool granted);
    PeltoButton *button() const { return m_button; }

private:
    void rebuild();

    bool m_granted;
    std::function<void()> m_grant;
    PeltoButton *m_button = nullptr;
};

PermissionTrailing *permissionTrailing(bool granted, std::function<void()> grant);

// A hairline between a section's parts that starts 14 points in from the leading edge.
class SettingsDivider : public QWidget {
public:
    explicit SettingsDivider(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {0, 1}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
