#pragma once

#include "Foundation/ScopedConnections.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace vintrel {

class DesignText;
class PeltoButton;

// Where the local model server answers and which of its models names the captures: two fields
// that store the address and the model name when editing ends (a blank field goes back to the
// default), the switch that uses the model for names and summaries (the installed-model
// switch, which removing the model files turns off), and a line with the server's answer and
// "Check Again". It follows the stored values and LocalModelServerStatus::shared() through
// their change signals. GUI thread.
class LocalModelServerForm : public QWidget {
    Q_OBJECT
public:
    explicit LocalModelServerForm(QWidget *parent = nullptr);

    // How to get a server running, for the places that explain it.
    static QString howToText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshView();

    QLineEdit *m_endpoint;
    QLineEdit *m_model;
    QCheckBox *m_use;
    DesignText *m_status;
    PeltoButton *m_check;
    ScopedConnections m_followed;
};

} // namespace vintrel
