/*
 * Turns SVG path data into a QPainterPath with a single-pass Parser. parse() reads a command
 * letter, or reuses the previous one for implicit repeats, then reads its numbers through
 * readNumber and readPoint. It appends to m_path while tracking the current point and the subpath
 * start. Relative commands add the current point to the coordinates they read. Arcs go through
 * addArc, which converts endpoint parameters to a centre form and emits cubic Béziers. Malformed
 * input never fails the parse: bad numbers read as zeros, and anything else ends the path.
 */
#include "Intelligence/Model/SVGPath.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel::SVGPath {

namespace {

struct Vec {
    double x = 0;
    double y = 0;
};

class Parser {
public:
    explicit Parser(const QString &source) : m_chars(source) {}

    QPainterPath parse()
    {
        // Starting as M means numbers before any letter are read as a move. After a move the
        // command becomes L, so further coordinate pairs draw lines.
        QChar command = QLatin1Char('M');
        while (skipSeparators()) {
            const QChar c = m_chars.at(m_i);
            if (c.isLetter()) {
                command = c;
                ++m_i;
            } else if (command.toUpper() == QLatin1Char('Z') || !startsNumber(c)) {
                // Parameters after a close, or a character that is neither a separator, a
                // number nor a command: nothing would be consumed, so the path ends here.
                break;
            }
            // Letter case decides absolute or relative; the upper-case letter picks the operation,
            // so 'm' and 'M' share one branch.
            const bool relative = command.isLower();
            switch (command.toUpper().toLatin1()) {
            case 'M': {
                const Vec p = readPoint(relative);
                m_path.moveTo(p.x, p.y);
                m_current = p;
                // m_start is where Z later returns the current point.
                m_start = p;
                command = relative ? QLatin1Char('l') : QLatin1Char('L');
                break;
            }
            case 'L':
                m_current = readPoint(relative);
                m_path.lineTo(m_current.x, m_current.y);
                break;
            case 'H':
                // For H only x changes: "h 5" from (3, 2) gives (8, 2).
                m_current.x = readNumber() + (relative ? m_current.x : 0);
                m_path.lineTo(m_current.x, m_current.y);
                break;
            case 'V':
                m_current.y = readNumber() + (relative ? m_current.y : 0);
                m_path.lineTo(m_current.x, m_current.y);
                break;
            case 'C': {
                const Vec c1 = readPoint(relative);
                const Vec c2 = readPoint(relative);
                const Vec p = readPoint(relative);
                m_path.cubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
                m_current = p;
                break;
            }
            case 'A': {
                const double rx = readNumber();
                const double ry = readNumber();
                const double rotation = readNumber();
                const bool large = readFlag();
                const bool sweep = readFlag();
                const Vec p = readPoint(relative);
                addArc(m_current, rx, ry, rotation, large, sweep, p);
                m_current = p;
                break;
            }
            case 'Z':
                m_path.closeSubpath();
                m_current = m_start;
                break;
            // An unsupported letter, already consumed, stops parsing; the path built so far is
            // returned.
            default:
                return m_path;
            }
        }
        return m_path;
    }

private:
    static bool isSeparator(QChar c) { return c.isSpace() || c == QLatin1Char(','); }

    static bool startsNumber(QChar c)
    {
        return c.isNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
               c == QLatin1Char('.');
    }

    bool atEnd() const { return m_i >= m_chars.size(); }

    bool skipSeparators()
    {
        while (!atEnd() && isSeparator(m_chars.at(m_i)))
            ++m_i;
        return !atEnd();
    }

    double readNumber()
    {
        // Leading separators are skipped, so "3,4" and "3 4" read alike. With no number here, the
        // empty slice fails conversion and reads as 0 without advancing.
        skipSeparators();
        const qsizetype begin = m_i;
        if (!atEnd() &&
            (m_chars.at(m_i) == QLatin1Char('+') || m_chars.at(m_i) == QLatin1Char('-')))
            ++m_i;
        // A second decimal point ends the number, so "0.5.5" reads as 0.5 and then .5.
        bool seenPoint = false;
        while (!atEnd()) {
            const QChar c = m_chars.at(m_i);
            if (c.isNumber()) {
                ++m_i;
            } else if (c == QLatin1Char('.') && !seenPoint) {
                seenPoint = true;
                ++m_i;
            } else if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
                const qsizetype exponent = m_i;
                ++m_i;
                if (!atEnd() &&
                    (m_chars.at(m_i) == QLatin1Char('+') || m_chars.at(m_i) == QLatin1Char('-')))
                    ++m_i;
                const qsizetype digits = m_i;
                while (!atEnd() && m_chars.at(m_i).isNumber())
                    ++m_i;
                // An 'e' without digits after it is not an exponent. The index goes back to the
                // 'e', so "2e" reads as 2 and the 'e' is left for the command loop.
                if (m_i == digits) {
                    m_i = exponent;
                    break;
                }
            } else {
                break;
            }
        }
        bool ok = false;
        // The C locale makes '.' the decimal point whatever the user's locale is. A failed
        // conversion or an infinite result reads as 0.
        const double value = QLocale::c().toDouble(m_chars.mid(begin, m_i - begin), &ok);
        return ok && std::isfinite(value) ? value : 0;
    }

    Vec readPoint(bool relative)
    {
        const double x = readNumber();
        const double y = readNumber();
        // Relative points add to m_current as it stood before the command, so all three points of
        // a relative C share the same origin.
        return relative ? Vec{x + m_current.x, y + m_current.y} : Vec{x, y};
    }

    bool readFlag()
    {
        skipSeparators();
        // A flag is one character, so packed flags such as "11" read as large = true, sweep =
        // true.
        if (!atEnd() &&
            (m_chars.at(m_i) == QLatin1Char('0') || m_chars.at(m_i) == QLatin1Char('1')))
            return m_chars.at(m_i++) == QLatin1Char('1');
        return false;
    }

    // The endpoint-to-centre conversion of the SVG implementation notes, in cubic pieces of
    // at most a quarter turn.
    void addArc(Vec p0, double rx, double ry, double rotation, bool large, bool sweep, Vec p1)
    {
        // Identical endpoints draw nothing, and a zero radius on either axis draws a straight line
        // to p1.
        if (p0.x == p1.x && p0.y == p1.y)
            return;
        rx = std::abs(rx);
        ry = std::abs(ry);
        if (rx == 0 || ry == 0) {
            m_path.lineTo(p1.x, p1.y);
            return;
        }
        const double phi = rotation * std::numbers::pi / 180;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        const double dx = (p0.x - p1.x) / 2;
        const double dy = (p0.y - p1.y) / 2;
        // (x1, y1) is half the chord, rotated into the ellipse's own axes.
        const double x1 = cosPhi * dx + sinPhi * dy;
        const double y1 = -sinPhi * dx + cosPhi * dy;

        // lambda > 1 means the radii are too small to span the endpoints, so both grow by
        // sqrt(lambda). Example: rx = ry = 1 from (0, 0) to (4, 0) gives x1 = -2 and lambda = 4,
        // so the radii become 2.
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) {
            rx *= std::sqrt(lambda);
            ry *= std::sqrt(lambda);
        }
        const double rx2 = rx * rx;
        const double ry2 = ry * ry;
        const double denominator = rx2 * y1 * y1 + ry2 * x1 * x1;
        // The max with 0 absorbs rounding that would push the square root's argument slightly
        // negative after the radii were scaled. The denominator is zero only when x1 = y1 = 0, a
        // case that returned earlier.
        double coefficient =
            denominator == 0 ? 0
                             : std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) /
                                                           denominator));
        // The sign picks which of the two candidate centres is used, matching the large and sweep
        // flags.
        if (large == sweep)
            coefficient = -coefficient;
        const double cxr = coefficient * rx * y1 / ry;
        const double cyr = -coefficient * ry * x1 / rx;
        const double cx = cosPhi * cxr - sinPhi * cyr + (p0.x + p1.x) / 2;
        const double cy = sinPhi * cxr + cosPhi * cyr + (p0.y + p1.y) / 2;

        // Signed angle from a to b: the cross product's sign gives the direction, and the clamp
        // keeps rounding out of acos's domain.
        const auto vectorAngle = [](Vec a, Vec b) {
            const double lengths = std::hypot(a.x, a.y) * std::hypot(b.x, b.y);
            if (lengths == 0)
                return 0.0;
            const double angle =
                std::acos(std::clamp((a.x * b.x + a.y * b.y) / lengths, -1.0, 1.0));
            return a.x * b.y - a.y * b.x < 0 ? -angle : angle;
        };
        // point and tangent are the ellipse and its derivative at parameter t, rotated by phi and
        // moved to the centre.
        const auto point = [&](double t) {
            return Vec{cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t),
                       cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t)};
        };
        const auto tangent = [&](double t) {
            return Vec{-rx * cosPhi * std::sin(t) - ry * sinPhi * std::cos(t),
                       -rx * sinPhi * std::sin(t) + ry * cosPhi * std::cos(t)};
        };

        const Vec u{(x1 - cxr) / rx, (y1 - cyr) / ry};
        const Vec v{(-x1 - cxr) / rx, (-y1 - cyr) / ry};
        double delta = vectorAngle(u, v);
        // delta is made to agree with the sweep flag: a false sweep runs through negative angles
        // and a true one through positive angles, going the long way round when needed.
        if (!sweep && delta > 0)
            delta -= 2 * std::numbers::pi;
        else if (sweep && delta < 0)
            delta += 2 * std::numbers::pi;

        // Example: a half turn (|delta| = π) gives two pieces of π/2 each; the max keeps at least
        // one piece.
        const int segments = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2))));
        const double step = delta / segments;
        // k = 4/3 · tan(step/4) is the control-point distance along the tangent that makes a cubic
        // follow an arc of that angle.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        double theta = vectorAngle({1, 0}, u);
        // Each piece starts where the previous one ended, the first at p0, so the curve joins
        // without gaps even if point(theta) differs slightly from p0.
        Vec q = p0;
        for (int i = 0; i < segments; ++i) {
            const double next = theta + step;
            const Vec e = point(next);
            const Vec t0 = tangent(theta);
            const Vec t1 = tangent(next);
            m_path.cubicTo(q.x + k * t0.x, q.y + k * t0.y, e.x - k * t1.x, e.y - k * t1.y, e.x,
                           e.y);
            q = e;
            theta = next;
        }
    }

    const QString m_chars;
    qsizetype m_i = 0;
    QPainterPath m_path;
    // m_current is the pen position that relative commands build on; m_start is the subpath's
    // first point, restored by Z.
    Vec m_current;
    Vec m_start;
};

} // namespace

QPainterPath parse(const QString &data)
{
    return Parser(data).parse();
}

} // namespace vintrel::SVGPath
