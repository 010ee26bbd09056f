#include "Platform/X11CompositorFrames.h"

#include "Foundation/Background.h"
#include "Platform/X11DisplayServerParts.h"
#include "Platform/XcbConnection.h"
#include "Platform/XcbRepaintWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSysInfo>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace vintrel {

namespace {

// How long a compositor may take to draw the screen without our windows.
constexpr int frameLimitMs = 300;
// A compositor frame at the slowest usual rate: a place that no frame touched for this long
// after one covered it is at rest (a compositor fading a window out draws it several times).
constexpr int frameMs = 20;

QRect rootOf(XcbConnection &x)
{
    return QRect(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels);
}

// Rows of root pixels as the screen shows them, each an RGB32 image one pixel high; a null
// image for a row that could not be read. All questions go out before the first answer is
// read: one round trip for every row.
std::vector<QImage> readRows(XcbConnection &x, const std::vector<QRect> &rows)
{
    xcb_connection_t *c = x.get();
    std::vector<xcb_get_image_cookie_t> asked;
    for (const QRect &row : rows)
        asked.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(row.x()),
                                      int16_t(row.y()), uint16_t(row.width()), 1, ~0u));
    // Pixels of four bytes in the machine's own order read as they come; others are not read.
    const bool direct = x.bitsPerPixel(x.screen()->root_depth) == 32 &&
                        x.littleEndianImages() == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    std::vector<QImage> read;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto image = xcbAsk<xcb_get_image_reply_t>(c, xcb_get_image_reply, asked[i]);
        const int width = rows[i].width();
        if (!direct || !image ||
            xcb_get_image_data_length(image.reply.get()) < width * int(sizeof(QRgb))) {
            read.emplace_back();
            continue;
        }
        QImage row(width, 1, QImage::Format_RGB32);
        std::memcpy(row.scanLine(0), xcb_get_image_data(image.reply.get()),
                    size_t(width) * sizeof(QRgb));
        read.push_back(std::move(row));
    }
    return read;
}

} // namespace

struct X11CompositorFrames::Link {
    std::unique_ptr<XcbConnection> connection;
    std::unique_ptr<XcbRepaintWatch> watch; // null without the DAMAGE extension
};

// Rows across the places of our windows where nothing but the desktop lies under them, read
// before the windows left, to tell afterwards whether the compositor drew the desktop there.
struct X11CompositorFrames::Probe {
    uint32_t compositor = 0;
    QRegion desktop; // root pixels where only the desktop lies under our windows
    std::vector<QRect> rows;
    std::vector<QImage> before;
    std::chrono::steady_clock::time_point taken = std::chrono::steady_clock::now();
};

// Hears of each window of ours about to leave the screen. Lives on the GUI thread.
class X11CompositorFrames::Departures final : public QObject {
public:
    explicit Departures(X11CompositorFrames &frames) : m_frames(&frames) {}

    void detach() { m_frames.store(nullptr); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each window is followed from its first showing: it says that it goes before Qt
        // unmaps it, early enough for the watch to see the compositor's next frame.
        if (event->type() == QEvent::Show && watched->isWindowType() &&
            !watched->property(followedProperty).toBool()) {
            auto *window = static_cast<QWindow *>(watched);
            window->setProperty(followedProperty, true);
            connect(window, &QWindow::visibleChanged, this, [this, window](bool visible) {
                X11CompositorFrames *frames = m_frames.load();
                if (!visible && frames && window->handle() && window->isTopLevel() &&
                    window->type() != Qt::Desktop)
                    frames->departing(uint32_t(window->winId()), this);
            });
        }
        return false;
    }

private:
    static constexpr const char *followedProperty = "_vintrel_followedForGrabs";
    std::atomic<X11CompositorFrames *> m_frames;
};

X11CompositorFrames::X11CompositorFrames()
{
    followDepartures();
}

X11CompositorFrames::~X11CompositorFrames()
{
    if (!m_departures)
        return; // never made, or its application went first
    m_departures->detach();
    if (background::isGuiThread())
        delete m_departures.data();
    else
        m_departures->deleteLater();
}

void X11CompositorFrames::followDepartures()
{
    if (!background::isGuiThread() || m_departures ||
        !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The application's child, so that it goes with the application if that ends first.
    auto *departures = new Departures(*this);
    departures->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(departures);
    m_departures = departures;
}

std::shared_ptr<X11CompositorFrames::Link> X11CompositorFrames::link()
{
    const std::lock_guard lock(m_linkMutex);
    if (m_link && !m_link->connection->broken())
        return m_link;
    m_link.reset();
    auto connection = XcbConnection::open(nullptr);
    if (!connection)
        return nullptr;
    auto made = std::make_shared<Link>();
    made->watch = XcbRepaintWatch::open(*connection);
    made->connection = std::move(connection);
    m_link = made;
    return made;
}

X11CompositorFrames::Desktop X11CompositorFrames::desktopOf(uint32_t compositor)
{
    const std::lock_guard lock(m_mutex);
    return m_compositor == compositor ? m_desktop : Desktop::unknown;
}

void X11CompositorFrames::leaving(const std::vector<uint32_t> &frames)
{
    const auto l = link();
    if (!l || !l->watch)
        return;
    XcbConnection &x = *l->connection;
    // Bottom to top: what of our windows shows, and where other windows lie.
    QRegion shown, ours, others;
    for (const x11::RootChild &child : x11::rootChildren(x)) {
        if (!child.shown)
            continue;
        if (std::find(frames.begin(), frames.end(), child.id) != frames.end()) {
            shown += child.frame;
            ours += child.frame;
        } else {
            shown -= child.frame;
            others += child.frame;
        }
    }
    l->watch->expect(shown & rootOf(x), frameLimitMs);
    probe(*l, x11::compositorOwner(x), ours, others);
}

void X11CompositorFrames::departing(uint32_t window, QObject *context)
{
    // Windows hidden for a grab are waited for by the grab itself.
    if (m_hidingForGrab)
        return;
    const auto l = link();
    if (!l || !l->watch)
        return;
    XcbConnection &x = *l->connection;
    const uint32_t compositor = x11::compositorOwner(x);
    if (compositor == XCB_WINDOW_NONE)
        return;
    const xcb_window_t top = x11::topLevelAncestor(x, window);
    const xcb_window_t frame = top != XCB_WINDOW_NONE ? top : window;
    const auto outer = x11::outerRect(x, frame);
    if (!outer)
        return;
    const QRect place = outer->toQt().toAlignedRect() & rootOf(x);
    l->watch->expect(QRegion(place), frameLimitMs);
    // No grab may come to wait: the watch then lets the place go by itself.
    QTimer::singleShot(frameLimitMs + frameMs, context, [weak = std::weak_ptr<Link>(l)] {
        if (const auto still = weak.lock())
            still->watch->prune();
    });
    // Until the compositor was seen at work, a window that leaves by itself tells as much as
    // one a grab hides.
    if (desktopOf(compositor) != Desktop::unknown)
        return;
    QRegion others;
    for (const x11::RootChild &child : x11::rootChildren(x)) {
        if (child.shown && child.id != frame)
            others += child.frame;
    }
    probe(*l, compositor, QRegion(place), others);
}

void X11CompositorFrames::probe(Link &link, uint32_t compositor, const QRegion &ours,
                                const QRegion &others)
{
    XcbConnection &x = *link.connection;
    const QRect root = rootOf(x);
    Probe probe;
    probe.compositor = compositor;
    probe.desktop = (ours - others) & root;
    if (probe.desktop.isEmpty())
        return;
    // Seven rows across each window: enough of its text and edges to tell them from a desktop.
    std::vector<QRect> rows;
    for (const QRect &frame : ours) {
        for (int eighth = 1; eighth < 8; ++eighth) {
            const QRect row =
                QRect(frame.x(), frame.y() + frame.height() * eighth / 8, frame.width(), 1) & root;
            if (!row.isEmpty() && probe.desktop.intersects(row))
                rows.push_back(row);
        }
    }
    std::vector<QImage> read = readRows(x, rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (read[i].isNull())
            continue;
        probe.rows.push_back(rows[i]);
        probe.before.push_back(std::move(read[i]));
    }
    if (probe.rows.empty())
        return;
    const std::lock_guard lock(m_mutex);
    m_probes.push_back(std::move(probe));
}

void X11CompositorFrames::awaitFrame()
{
    const auto l = link();
    if (!l || !l->watch)
        return;
    if (l->watch->wait(frameMs))
        judge(*l);
    const std::lock_guard lock(m_mutex);
    m_probes.clear();
}

void X11CompositorFrames::judge(Link &link)
{
    std::vector<Probe> probes;
    {
        const std::lock_guard lock(m_mutex);
        probes = std::exchange(m_probes, {});
    }
    XcbConnection &x = *link.connection;
    const uint32_t compositor = x11::compositorOwner(x);
    const auto now = std::chrono::steady_clock::now();
    // The probed pixels where only the desktop lies under our windows, before and after.
    std::vector<std::pair<QRgb, QRgb>> pixels;
    for (const Probe &each : probes) {
        if (each.compositor != compositor ||
            now - each.taken > std::chrono::milliseconds(2 * frameLimitMs))
            continue; // another compositor's, or too old to say what this frame shows
        const std::vector<QImage> after = readRows(x, each.rows);
        for (size_t i = 0; i < each.rows.size(); ++i) {
            const QRect &row = each.rows[i];
            if (after[i].size() != each.before[i].size())
                continue;
            const auto *was = reinterpret_cast<const QRgb *>(each.before[i].constScanLine(0));
            const auto *is = reinterpret_cast<const QRgb *>(after[i].constScanLine(0));
            for (const QRect &span : each.desktop &row) {
                for (int px = span.left(); px <= span.right(); ++px)
                    pixels.emplace_back(was[px - row.x()] & 0xffffff, is[px - row.x()] & 0xffffff);
            }
        }
    }
    // The windows' main colour may match a plain desktop's; their text and edges, the pixels
    // of any other colour, do not, unless the compositor left them as they were.
    std::unordered_map<QRgb, qint64> colours;
    for (const auto &[was, is] : pixels)
        ++colours[was];
    QRgb mainColour = 0;
    qint64 mainCount = -1;
    for (const auto &[colour, count] : colours) {
        if (count > mainCount)
            std::tie(mainColour, mainCount) = std::pair(colour, count);
    }
    const qint64 total = qint64(pixels.size());
    qint64 kept = 0, content = 0, contentKept = 0;
    for (const auto &[was, is] : pixels) {
        kept += was == is ? 1 : 0;
        if (was != mainColour) {
            ++content;
            contentKept += was == is ? 1 : 0;
        }
    }
    if (content < 8 || content * 50 < total)
        return; // too little of the windows to tell by
    // A compositor that draws no desktop keeps the last frame it drew there, our windows in
    // it; one that draws the desktop changes their text and edges. Between the two nothing
    // is concluded.
    Desktop seen = Desktop::unknown;
    if (kept * 100 >= total * 99 && contentKept * 100 >= content * 99)
        seen = Desktop::unpainted;
    else if (contentKept * 2 <= content)
        seen = Desktop::painted;
    if (seen == Desktop::unknown)
        return;
    const std::lock_guard lock(m_mutex);
    m_compositor = compositor;
    m_desktop = seen;
}

QRegion X11CompositorFrames::leftovers(const QRect &area)
{
    uint32_t compositor = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_desktop != Desktop::unpainted)
            return {};
        compositor = m_compositor;
    }
    const auto l = link();
    if (!l)
        return {};
    XcbConnection &x = *l->connection;
    if (x11::compositorOwner(x) != compositor)
        return {};
    QRegion desktop(area);
    for (const x11::RootChild &child : x11::rootChildren(x)) {
        if (child.shown)
            desktop -= child.frame;
    }
    return desktop;
}

void X11CompositorFrames::cover(QImage &grab, const QPoint &origin, const QRegion &leftovers)
{
    if (leftovers.isEmpty())
        return;
    // Such a compositor shows what it last drew there, which may be any window since gone,
    // ours among them; black is what it shows where it never drew.
    QPainter painter(&grab);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &rect : leftovers)
        painter.fillRect(rect.translated(-origin), QColor(0, 0, 0));
}

} // namespace vintrel
