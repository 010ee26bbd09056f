#include "Editor/EditorWindowController.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/EditorToolbar.h"
#include "Editor/EditorView.h"
#include "Foundation/Brand.h"
#include "Platform/AppActivationCoordinator.h"
#include "Platform/WindowHints.h"
#include "Recording/RecordingReviewView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace vintrel {

namespace {

using editorWindowSizing::SizePolicy;

// The capture shows at its own size only while the sizing knows the bars' real heights.
static_assert(editorWindowSizing::chromeHeight ==
              EditorToolbar::height + EditorView::instrumentsBarHeight +
                  EditorView::propertiesStripHeight + 2 * editorWindowSizing::canvasInset);
using Owner = AppActivationCoordinator::Owner;

// A top-level window that tells its controller when it closes and when its place or
// decorations may have changed.
class HostWindow final : public QWidget {
public:
    HostWindow() : QWidget(nullptr, Qt::Window)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // What the content leaves unpainted shows the window's own background: the scheme's.
        designContext::followSchemePalette(this);
    }

    std::function<void()> closing;
    std::function<void()> placed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted() && closing)
            closing();
    }
    void moveEvent(QMoveEvent *event) override
    {
        QWidget::moveEvent(event);
        if (placed)
            placed();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (placed)
            placed();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (placed)
            placed();
    }
};

// How long a placement is watched until the window manager has framed the window where it was
// asked to: long enough for a busy window manager, short enough not to undo a user's move.
constexpr int settleIntervalMs = 50;
constexpr int settleChecks = 40;
// How long the first placement waits for the window manager to say what decorations it will
// put around the window; a manager that does not answer by then gets the placement redone
// once it has framed the window.
constexpr std::chrono::milliseconds decorationsAnswerBound{500};

// The decorations the window manager has put around the window; null while they are not
// known. While it reframes a window, Qt can read a frame of one pixel and report margins that
// reach into the window (negative), which would centre a 1 × 1 frame.
QMargins frameMarginsOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return {};
    const QMargins margins = handle->frameMargins();
    const bool plausible =
        margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
    return plausible ? margins : QMargins();
}

// The keyboard belongs to a text field: typing there is never taken for a command.
bool isTextInput(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
            qobject_cast<const QPlainTextEdit *>(widget) ||
            qobject_cast<const QAbstractSpinBox *>(widget))
            return true;
    }
    return false;
}

} // namespace

EditorWindowController::EditorWindowController(QObject *parent)
    : EditorWindowController(Setup{}, parent)
{
}

EditorWindowController::EditorWindowController(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup))
{
}

EditorWindowController::~EditorWindowController()
{
    for (const QPointer<QWidget> &review : m_reviewWindows)
        delete review.data();
    delete m_window;
}

QWidget *EditorWindowController::makeWindow()
{
    auto *window = new HostWindow;
    window->setObjectName(QStringLiteral("editorWindow"));
    window->setWindowTitle(Brand::displayName());
    window->closing = [this] { editorWindowClosing(); };
    window->placed = [this] { marginsMayHaveChanged(); };
    return window;
}

void EditorWindowController::follow(AppModel &model)
{
    if (m_model == &model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = &model;
    m_seenFitNonce = model.canvasFitNonce();
    connect(&model, &AppModel::captureChanged, this, &EditorWindowController::captureChanged);
    connect(&model, &QObject::destroyed, this, &EditorWindowController::modelDestroyed);
}

void EditorWindowController::captureChanged()
{
    if (!m_model || m_model->canvasFitNonce() == m_seenFitNonce)
        return;
    m_seenFitNonce = m_model->canvasFitNonce();
    if (m_model->capturedImage())
        fitToCapturedImage();
}

void EditorWindowController::modelDestroyed()
{
    // The view reads the model on every paint: it goes with it, and the window waits, hidden,
    // for the next capture.
    delete m_view;
    m_view = nullptr;
    if (m_window)
        m_window->hide();
}

void EditorWindowController::present(const Image &image, AppModel &model)
{
    follow(model);
    // A drag on the old capture ends before the new one arrives, so no live edit outlives it.
    if (m_view)
        m_view->cancelGesture();
    model.setCapturedImage(image);
    AppActivationCoordinator::shared().retainRegularWindow(Owner::editor);
    if (!m_window)
        m_window = makeWindow();
    // The previous view may be the one asking (its own menu loads a new capture), so it goes
    // once that call has returned.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    m_view = new EditorView(model, m_window);
    connect(m_view, &EditorView::windowGrowthWanted, this,
            &EditorWindowController::growToFitCapturedImage);
    m_window->layout()->addWidget(m_view);
    sizeToCapturedImage(SizePolicy::exact);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_view->setEditorFocused(true);
    installKeyFilter();
}

void EditorWindowController::close()
{
    if (m_window && m_window->isVisible())
        m_window->close();
}

void EditorWindowController::growToFitCapturedImage()
{
    sizeToCapturedImage(SizePolicy::growOnly);
}

void EditorWindowController::fitToCapturedImage()
{
    sizeToCapturedImage(SizePolicy::exact);
}

std::optional<QRect> EditorWindowController::visibleArea() const
{
    if (m_setup.visibleArea)
        return m_setup.visibleArea(m_window);
    const QScreen *screen = nullptr;
    if (m_window && m_window->windowHandle())
        screen = m_window->windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

void EditorWindowController::sizeToCapturedImage(SizePolicy policy)
{
    if (!m_window || !m_model)
        return;
    const AppModel *model = m_model;
    std::optional<Size> imageSize;
    if (model->capturedImage())
        imageSize = model->capturedImage()->size();
    // The stored setting, as the view writes it before asking.
    const bool previewing = CapturePreferences::previewFrameInEditor();
    editorWindowSizing::Placement placement;
    placement.content = editorWindowSizing::contentSize(imageSize, model->frameStyle(), previewing);
    // One source for the decorations, used both ways: the frame is reckoned from the client
    // area with these margins and the client area taken back out of it with the same ones, so
    // a frame that Qt measures otherwise can never feed its difference back as growth. While
    // the window manager has the window unframed (hidden, or not framed again yet), the last
    // margins it had stand in.
    QMargins margins = frameMarginsOf(m_window);
    if (margins.isNull())
        margins = m_knownMargins;
    // Never shown yet: the manager is asked what it will put around the window, so that the
    // window comes up where it stays instead of jumping once it is framed.
    if (margins.isNull() && !m_askedForDecorations && !m_window->isVisible()) {
        m_askedForDecorations = true;
        margins = windowHints::frameMarginsBeforeShowing(m_window, decorationsAnswerBound)
                      .value_or(QMargins());
    }
    if (!margins.isNull())
        m_knownMargins = margins;
    placement.frameMargins = margins;
    placement.visibleArea = visibleArea().value_or(editorWindowSizing::fallbackVisibleArea);
    placement.currentFrame = m_window->geometry().marginsAdded(margins);
    placement.policy = policy;
    const QRect frame = editorWindowSizing::frame(placement);

    m_placedWithMargins = placement.frameMargins;
    m_lastPolicy = policy;
    // Size and place in one request: a resize and a move apart show the window grown at its
    // old place first.
    m_window->setGeometry(frame.marginsRemoved(placement.frameMargins));
    m_wantedFrame = frame;
    m_settleChecksLeft = settleChecks;
    if (!m_settleTimer) {
        m_settleTimer = new QTimer(this);
        m_settleTimer->setInterval(settleIntervalMs);
        connect(m_settleTimer, &QTimer::timeout, this, &EditorWindowController::settle);
    }
    m_settleTimer->start();
}

void EditorWindowController::settle()
{
    if (!m_window || --m_settleChecksLeft <= 0) {
        m_settleTimer->stop();
        return;
    }
    if (!m_window->isVisible())
        return;
    const QMargins margins = frameMarginsOf(m_window);
    if (margins.isNull())
        return; // not framed yet
    if (margins != m_placedWithMargins) {
        sizeToCapturedImage(m_lastPolicy);
        return;
    }
    // A window placed while hidden can be framed about the frame's corner instead of its own,
    // and nothing else tells us so.
    if (m_window->geometry().topLeft() == m_wantedFrame.marginsRemoved(margins).topLeft()) {
        m_settleTimer->stop();
        return;
    }
    m_window->setGeometry(m_wantedFrame.marginsRemoved(margins));
}

void EditorWindowController::marginsMayHaveChanged()
{
    // The window manager frames a new window only once it is shown; the placement reckoned
    // without its decorations is redone with them, once.
    if (!m_window || !m_window->isVisible())
        return;
    const QMargins margins = frameMarginsOf(m_window);
    if (margins == m_placedWithMargins)
        return;
    sizeToCapturedImage(m_lastPolicy);
}

// ---- The window's key rule ----

void EditorWindowController::installKeyFilter()
{
    if (m_keyFilterInstalled)
        return;
    // The filter goes with the controller: qApp forgets a destroyed filter by itself.
    qApp->installEventFilter(this);
    m_keyFilterInstalled = true;
}

bool EditorWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (handleEditorKey(watched, key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool EditorWindowController::handleEditorKey(QObject *receiver, int key,
                                             Qt::KeyboardModifiers modifiers)
{
    if (!m_window || !m_model || !receiver->isWidgetType())
        return false;
    if (static_cast<QWidget *>(receiver)->window() != m_window ||
        QApplication::activeWindow() != m_window)
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    if (isTextInput(QApplication::focusWidget()))
        return false;
    // The keypad flag is no modifier: keypad Enter counts as Return.
    constexpr Qt::KeyboardModifiers held =
        Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier;
    if (modifiers & held)
        return false;

    AppModel &model = *m_model;
    switch (key) {
    case Qt::Key_Escape:
        if (model.selectedAnnotationIDs().isEmpty())
            return false;
        model.setSelectedAnnotationIDs({});
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (model.selectedAnnotationIDs().isEmpty())
            return false;
        model.deleteSelected();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!model.marqueeRect())
            return false;
        model.cropToMarquee();
        return true;
    default:
        return false;
    }
}

// ---- Closing ----

void EditorWindowController::editorWindowClosing()
{
    // Text being typed and a drag in progress are finished first, so what is written to the
    // history is what the user sees.
    if (m_view) {
        m_view->commitEditingText();
        m_view->resetDraft();
        m_view->gesture() = CanvasGestureState{};
    }
    if (m_model) {
        if (m_model->isLiveEditing())
            m_model->endLiveEdit();
        m_model->persistHistoryAnnotations();
    }
    AppActivationCoordinator::shared().releaseRegularWindow(Owner::editor);
}

// ---- Recording review ----

void EditorWindowController::presentRecording(const QString &path)
{
    QWidget *content =
        m_setup.makeReview ? m_setup.makeReview(path) : new RecordingReviewView(path);
    auto *window = new HostWindow;
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // A closed review is freed, and its player with it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("recordingReviewWindow"));
    window->setWindowTitle(Brand::displayName() + QStringLiteral(" Recording"));
    window->layout()->addWidget(content);
    window->resize(720, 560);
    window->closing = [this, window] { reviewWindowClosing(window); };
    const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        window->move(area.x() + (area.width() - window->width()) / 2,
                     area.y() + (area.height() - window->height()) / 2);
    }

    m_recordWindow = window;
    m_reviewWindows.erase(std::remove_if(m_reviewWindows.begin(), m_reviewWindows.end(),
                                         [](const QPointer<QWidget> &w) { return w.isNull(); }),
                          m_reviewWindows.end());
    m_reviewWindows.emplace_back(window);
    AppActivationCoordinator::shared().retainRegularWindow(Owner::recordingReview);
    window->show();
    window->raise();
    window->activateWindow();
}

void EditorWindowController::reviewWindowClosing(QWidget *window)
{
    // Only the newest review window gives the claim back; an older one closing changes nothing.
    if (window == m_recordWindow.data())
        AppActivationCoordinator::shared().releaseRegularWindow(Owner::recordingReview);
}

} // namespace vintrel
