#pragma once

#include <QIcon>
#include <QWidget>

#include <functional>

namespace vintrel {

// The coach card's drag row: the program's icon and name in a rounded row. A press starts a
// drag at once that carries our desktop entry as a file URL (text/uri-list), offered as a copy
// only; dropped on a panel it adds a launcher and grants nothing. While the drag runs the row
// is hidden, as if lifted out; a drop accepted as a copy calls `onDropSucceeded` once. GUI
// thread.
class AppDragSourceView : public QWidget {
    Q_OBJECT
public:
    AppDragSourceView(const QString &displayName, const QIcon &icon, const QString &entryPath,
                      std::function<void()> onDropSucceeded, QWidget *parent = nullptr);

    QWidget *rowView() const { return m_row; }
    QString entryPath() const { return m_entryPath; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAppearance();

    QString m_displayName;
    QIcon m_icon;
    QString m_entryPath;
    std::function<void()> m_onDropSucceeded;
    QWidget *m_row;
};

} // namespace vintrel
