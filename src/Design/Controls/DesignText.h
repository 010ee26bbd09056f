#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace vintrel {

// A plain-text label of the design system. Its colour is resolved against the current scheme
// at every paint, it wraps at the width it is given without ever eliding, and its height
// follows its wrapped lines.
class DesignText : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, tertiary, accent, custom };

    DesignText(const QString &text, const QFont &font, Tone tone, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    // The colour of Tone::custom, resolved per widget (for scheme-dependent tints).
    void setCustomColor(std::function<QColor(const QWidget *)> color);
    // Multiplies the colour's opacity.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    void setWraps(bool wraps);
    // Extra space between wrapped lines.
    void setLineSpacing(qreal extra);
    void setAlignment(Qt::Alignment alignment);

    QColor resolvedColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Line {
        QString text;
        qreal width;
    };
    // The lines at `width`; the few last asked are kept, as layouts ask for the same widths
    // again and again and wrapping is the costly part.
    const QList<Line> &lines(qreal width) const;
    QList<Line> wrap(qreal width) const;
    void forgetLines();
    qreal lineHeight() const;

    QString m_text;
    Tone m_tone;
    std::function<QColor(const QWidget *)> m_custom;
    qreal m_opacity = 1;
    bool m_wraps = false;
    qreal m_extraSpacing = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    struct Wrapped {
        qreal width;
        QList<Line> lines;
    };
    mutable std::vector<Wrapped> m_wrapped; // the latest last
    // The width of the longest paragraph unwrapped, once measured.
    mutable std::optional<qreal> m_naturalWidth;
};

} // namespace vintrel
