#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vintrel {

class PeltoGlassSurface;

// A larger settings group: a title and subtitle (flush with the card's edge), an optional
// accessory beside them, and a glass card below.
class PeltoSettingsBlock : public QWidget {
public:
    PeltoSettingsBlock(const QString &title, const QString &subtitle, QWidget *accessory = nullptr,
                       QWidget *parent = nullptr);

    void addContent(QWidget *widget);
    PeltoGlassSurface *card() const { return m_card; }

private:
    PeltoGlassSurface *m_card;
    QVBoxLayout *m_content;
};

} // namespace vintrel
