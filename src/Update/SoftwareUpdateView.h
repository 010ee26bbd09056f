#pragma once

#include "Foundation/ScopedConnections.h"
#include "Update/UpdateUIState.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QProgressBar;
class QPushButton;

namespace vintrel {

class DesignText;
class UpdateService;

// The Software Update window's contents: an icon, a title, a detail line, the release notes
// and a progress bar beside each other, and the buttons that fit the service's state below.
// It keeps nothing of its own: every change of the service's state or status renders it anew.
// Return presses the default button and Escape the cancel button, when they are enabled.
//
// GUI thread. It is the window itself; closing it only hides it and emits `closing`.
class SoftwareUpdateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 460;

    // What a button does when pressed.
    enum class Action { close, cancel, later, install, tryAgain, openWebsite };
    enum class Role { none, defaultAction, cancelAction };
    struct Button {
        QString text;
        Action action;
        Role role = Role::none;
        bool enabled = true;
        bool operator==(const Button &) const = default;
    };
    enum class Bar { none, determinate, indeterminate };
    // Everything shown for one state.
    struct Content {
        QString icon; // a symbol name (peltoSymbols)
        QString title;
        QString detail; // empty: no detail line
        std::optional<QString> notes;
        Bar bar = Bar::none;
        double fraction = 0;
        bool isInstalling = false;
        QList<Button> buttons;
    };

    // `status` is the service's status line, the idle state's title; `websiteHost` may be
    // empty, and then the failure state offers no link.
    static Content content(const UpdateUIState &state, const QString &status,
                           const QString &displayName, const QString &websiteHost);
    // "13% complete" for 0.125: the fraction in whole percent, halves away from zero.
    static QString percentText(double fraction);

    explicit SoftwareUpdateView(UpdateService &updates, QWidget *parent = nullptr);

    const Content &shown() const { return m_content; }
    // The buttons in their row, left to right.
    QList<QPushButton *> buttons() const { return m_buttons; }
    QProgressBar *progressBar() const { return m_bar; }

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    void perform(Action action);
    void press(Role role);
    void fitHeight();

    UpdateService &m_updates;
    Content m_content;
    QWidget *m_icon; // paints the state's symbol
    DesignText *m_title;
    DesignText *m_detail;
    QWidget *m_notesBox;
    DesignText *m_notes;
    QWidget *m_barBox;
    QProgressBar *m_bar;
    QHBoxLayout *m_buttonRow;
    QList<QPushButton *> m_buttons;
    ScopedConnections m_followed;
};

} // namespace vintrel
