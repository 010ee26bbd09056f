#include "Editor/EditorWindowController.h"

#include "App/AppActivationCoordinator.h"
#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Editor/EditorToolbar.h"
#include "Editor/EditorView.h"
#include "Foundation/Brand.h"
#include "Recording/RecordingReviewView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace vintrel {

namespace {

// Room the screen takes around the canvas: the toolbar, the two bars and the canvas inset.
constexpr int chromeHeight = EditorToolbar::height + EditorView::instrumentsBarHeight +
                             EditorView::propertiesStripHeight + 16;
constexpr int chromeWidth = 16;

} // namespace

EditorWindowController::EditorWindowController(QObject *parent) : QObject(parent) {}

EditorWindowController::~EditorWindowController()
{
    delete m_window;
}

void EditorWindowController::present(const Image &image, AppModel &model)
{
    m_model = &model;
    model.setCapturedImage(image);
    const bool fresh = !m_window;
    if (fresh) {
        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setObjectName(QStringLiteral("editorWindow"));
        m_window->setWindowTitle(Brand::displayName());
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // The previous view may be the one asking (its own menu loads a new capture), so it goes
    // once that call has returned.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    m_view = new EditorView(model, m_window);
    m_window->layout()->addWidget(m_view);
    if (fresh)
        m_window->resize(fittingSize().expandedTo(QSize(720, 520)));
    else
        growToFitCapturedImage();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_view->setEditorFocused(true);
}

void EditorWindowController::close()
{
    if (m_window)
        m_window->close();
}

QSize EditorWindowController::fittingSize() const
{
    if (!m_model || !m_model->capturedImage())
        return {};
    const Size image = m_model->capturedImage()->size();
    // The stored setting, as the view writes it before asking.
    const double gutter =
        m_model->frameStyle().editorGutter(CapturePreferences::previewFrameInEditor());
    QSize wanted(int(std::ceil(image.width + 2 * gutter)) + chromeWidth,
                 int(std::ceil(image.height + 2 * gutter)) + chromeHeight);
    wanted = wanted.expandedTo(EditorView::minimumScreenSize);
    const QScreen *screen =
        m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize room = screen->availableGeometry().size() * 0.9;
        wanted = wanted.boundedTo(room);
    }
    return wanted;
}

void EditorWindowController::growToFitCapturedImage()
{
    if (!m_window)
        return;
    const QSize wanted = fittingSize();
    if (!wanted.isValid())
        return;
    const QSize grown = m_window->size().expandedTo(wanted);
    if (grown != m_window->size())
        m_window->resize(grown);
}

void EditorWindowController::fitToCapturedImage()
{
    growToFitCapturedImage();
}

void EditorWindowController::presentRecording(const QString &path)
{
    using Owner = AppActivationCoordinator::Owner;
    // The newest review window: only its closing gives the regular-window hold back.
    static QPointer<QWidget> newest;
    auto *window = new QWidget(nullptr, Qt::Window);
    // A closed review is freed, and its player with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("recordingReviewWindow"));
    window->setWindowTitle(Brand::displayName() + QStringLiteral(" Recording"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RecordingReviewView(path, window));
    window->resize(720, 560);
    newest = window;
    connect(window, &QObject::destroyed, this, [window] {
        if (newest.isNull() || newest.data() == window)
            AppActivationCoordinator::shared().releaseRegularWindow(Owner::recordingReview);
    });
    AppActivationCoordinator::shared().retainRegularWindow(Owner::recordingReview);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace vintrel
