#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QPainterPath>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vintrel {

struct FrameStyle;
class YUpCanvas;

// Flattens a capture and its markup into one image at the capture's own pixel density. All
// drawing is in image points, origin bottom-left, y up.
namespace FrameRenderer {

// What the caller's preferences decide about a render.
struct RenderSettings {
    bool rulerInPoints = true;         // rulers are labelled in points, else in pixels
    QString backdropImagesDirectory{}; // where a custom backdrop picture is looked up
};

// Bitmap pixels per point of an image; at least 1.
double pixelScale(const Image &image);
// Runs `draw` once on a fresh transparent canvas of `points` at `scale` pixels per point
// (each side at least one pixel); none when no bitmap can be made.
std::optional<Image> bitmap(Size points, double scale,
                            const std::function<void(YUpCanvas &)> &draw);
// The capture, each annotation by its kind in stored order, the spotlight dimming, then the
// overlays. The input itself comes back when there is nothing to draw or no bitmap can be
// made. Markup past the canvas (the image joined with its overlays) is cut off.
Image drawAnnotations(const Image &capture, const std::vector<Annotation> &annotations,
                      const std::vector<ImageOverlay> &overlays = {},
                      const RenderSettings &settings = {});

// Like drawAnnotations, but none when a concealed area could not be hidden or no bitmap can be
// made, so that a capture is never copied or saved with a concealed area readable.
std::optional<Image> drawAnnotationsChecked(const Image &capture,
                                            const std::vector<Annotation> &annotations,
                                            const std::vector<ImageOverlay> &overlays = {},
                                            const RenderSettings &settings = {});

// `drawn` (drawAnnotations of `capture` and `earlier`, no overlays) with `added` drawn over it,
// as drawAnnotations of `capture` and `earlier` followed by `added` would come out; none when
// that cannot be had by drawing over: an added note that reads or dims the pixels of others
// (a concealed area, a magnifier, a spotlight), a spotlight among `earlier`, or a `drawn`
// that is not the capture's size and density.
std::optional<Image> drawAddedAnnotations(const Image &drawn, const Image &capture,
                                          const std::vector<Annotation> &earlier,
                                          const std::vector<Annotation> &added,
                                          const RenderSettings &settings = {});

// The capture with its markup set on the style's backdrop, with padding, rounded corners, the
// drop shadow and the border. The unframed result when no bitmap can be made for the frame.
Image render(const Image &capture, const FrameStyle &style,
             const std::vector<Annotation> &annotations,
             const std::vector<ImageOverlay> &overlays = {}, const RenderSettings &settings = {});
// Like render, but none when the markup could not be drawn safely (see drawAnnotationsChecked).
std::optional<Image> renderChecked(const Image &capture, const FrameStyle &style,
                                   const std::vector<Annotation> &annotations,
                                   const std::vector<ImageOverlay> &overlays = {},
                                   const RenderSettings &settings = {});

// The round magnified crop the editor shows while a magnifier is dragged; none when the
// source's square crop is 4 points wide or less.
std::optional<Image> previewLoupe(const Image &image, const Rect &source);

// What every per-kind drawing may read besides its note.
struct Scene {
    const Image &capture; // the input capture, not the result being drawn
    double pixelScale;    // pixels per point of the result
    // Set when a conceal patch could not be made and its area was filled opaque instead.
    mutable bool concealFailed = false;
    bool rulerInPoints = true;
    // What the next loupe enlarges: the capture with the conceal notes drawn before it, so a
    // hidden area never reappears magnified. The capture itself when null.
    const Image *magnified = nullptr;
};

// One drawing function per kind, each drawing one note onto the canvas.
void strokeArrow(YUpCanvas &canvas, const Annotation &note);
void drawHighlight(YUpCanvas &canvas, const Annotation &note);
void drawConceal(YUpCanvas &canvas, const Annotation &note, const Scene &scene);
void drawStep(YUpCanvas &canvas, long long number, const Annotation &note, Size imageSize);
void drawLabel(YUpCanvas &canvas, const Annotation &note);
void drawRectangle(YUpCanvas &canvas, const Annotation &note);
void drawOval(YUpCanvas &canvas, const Annotation &note);
void drawRuler(YUpCanvas &canvas, const Annotation &note, const Scene &scene);
void drawLoupe(YUpCanvas &canvas, const Annotation &note, const Scene &scene);
void strokeFreehand(YUpCanvas &canvas, const Annotation &note);
void strokeLine(YUpCanvas &canvas, const Annotation &note);
// A plain rectangle (with `cornerRadius`) or oval outline.
void strokeShape(YUpCanvas &canvas, const Rect &rect, bool oval, const QColor &color, double width,
                 LineDashStyle dash, double cornerRadius = 4);
// The measuring line from `a` to `b` and its length, in points or in pixels at `pixelScale`.
void drawRuler(YUpCanvas &canvas, Point a, Point b, const QColor &color, double width,
               bool usePoints, double pixelScale);
// The opening a spotlight cuts into the dimming; draws nothing.
QPainterPath spotlightHole(const Annotation &note);

} // namespace FrameRenderer
} // namespace vintrel
