#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace vintrel {

class PeltoButton;

// The custom backdrop picture: a tinted glass button, "Choose Image…" while no picture is
// named and "Replace Image…" with the picture's file name under it once one is, and below it a
// "Clear image" button shown only while a picture is named. The row holds no name of its own;
// refresh() reads it. While an import runs the main button is disabled. GUI thread only.
class BackdropImagePickerRow : public QWidget {
    Q_OBJECT
public:
    BackdropImagePickerRow(std::function<QString()> imageName, std::function<void()> pick,
                           std::function<void()> clear, QWidget *parent = nullptr);

    void refresh();
    void setBusy(bool busy);

    QAbstractButton *pickButton() const { return m_pick; }
    PeltoButton *clearButton() const { return m_clear; }
    // The main button's title as shown now.
    QString title() const;

private:
    std::function<QString()> m_imageName;
    QAbstractButton *m_pick;
    PeltoButton *m_clear;
};

} // namespace vintrel
