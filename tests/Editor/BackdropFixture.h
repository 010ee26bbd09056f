#pragma once

// A backdrop panel over a fresh model: private preferences and data folder, a capture in the
// editor, and the editor's frame-preview switch held by the test.

#include "App/CapturePreferences.h"
#include "App/ModelFixture.h"
#include "Editor/BackdropPanel.h"
#include "support/FakePlatform.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>

namespace vintrel::testing {

class BackdropFixture : public ModelFixture {
protected:
    BackdropFixture()
    {
        present();
        // With markup the preview is a new picture at every rebuild, so a rebuild shows.
        add({arrow({10, 10}, {60, 60})});
        CapturePreferences::setPreviewFrameInEditor(false);
        CapturePreferences::setApplyFrameOnExport(false);
    }

    BackdropPanel &panel()
    {
        if (!m_panel)
            m_panel = std::make_unique<BackdropPanel>(
                model(), Binding<bool>{[this] { return previewInEditor; },
                                       [this](bool on) { previewInEditor = on; }});
        return *m_panel;
    }

    // Sets the model's style as a start, as if it had been stored before.
    void startWith(const FrameStyle &style)
    {
        model().setFrameStyle(style);
        CapturePreferences::setFrameStyle(style);
    }

    // Types `text` into a field as the user would, one key at a time after clearing it.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &erase);
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
        }
    }

    QString backdropFolder() const { return m_data.filePath(QStringLiteral("Vintrel/Backdrop")); }

    bool previewInEditor = false;
    QTemporaryDir m_data;
    ScopedEnvironment m_dataHome{"XDG_DATA_HOME", m_data.path().toUtf8()};
    ScopedShared<OpenDialog, FakeOpenDialog> m_dialog;
    std::unique_ptr<BackdropPanel> m_panel;
};

} // namespace vintrel::testing
