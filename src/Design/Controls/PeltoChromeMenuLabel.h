#pragma once

#include <QWidget>

#include <optional>

namespace vintrel {

// The face of a small pull-down menu in the editor's chrome: an optional symbol and an optional
// title (shown as given, digits of equal width) on a glass chip at least 48 x 26.
class PeltoChromeMenuLabel : public QWidget {
public:
    explicit PeltoChromeMenuLabel(std::optional<QString> systemImage = std::nullopt,
                                  std::optional<QString> title = std::nullopt,
                                  QWidget *parent = nullptr);

    static constexpr int spacing = 3;
    static constexpr int symbolSide = 13;
    static constexpr QSize minimumContent{36, 26};
    static constexpr int sidePadding = 6;
    static constexpr qreal cornerRadius = 7;

    std::optional<QString> systemImage() const { return m_systemImage; }
    std::optional<QString> title() const { return m_title; }
    void setSystemImage(std::optional<QString> name);
    void setTitle(std::optional<QString> title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF contentSize() const;

    std::optional<QString> m_systemImage;
    std::optional<QString> m_title;
};

} // namespace vintrel
