#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace vintrel {

class AnimatedValue;

// The capsule that briefly confirms an editor command, or says why one failed, in the
// bottom-leading corner of the editor screen, 12 points from its edges. It only shows the
// message it is given; the editor decides when it goes. Outside text (a file name) is drawn as
// plain text.
class ToastBanner : public QWidget {
    Q_OBJECT
public:
    // Decided by the message's beginning, case-sensitively, "Saved" first.
    enum class Kind { success, failure, neutral };
    static Kind kindOf(const QString &message);
    static QString symbolOf(Kind kind);

    explicit ToastBanner(QWidget *parent);

    // None hides the banner; a message fades and scales in.
    void setMessage(const std::optional<QString> &message);
    std::optional<QString> message() const { return m_message; }
    Kind kind() const { return kindOf(m_shown); }
    // The message's lines as drawn: one, unless it is longer than 320 points or the width of
    // the screen it is placed in.
    QStringList lines() const;
    // Keeps the banner in the bottom-leading corner of `screen`.
    void placeIn(const QRect &screen);

    QSize sizeHint() const override;

    static constexpr int margin = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor textColor() const;
    QColor borderColor() const;

    std::optional<QString> m_message;
    QString m_shown; // kept while it fades out
    QRect m_screen;
    AnimatedValue *m_presence;
};

} // namespace vintrel
