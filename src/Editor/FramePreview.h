#pragma once

#include "Foundation/Image.h"
#include "Markup/ImageGeometry.h"
#include "Rendering/FrameStyle.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace vintrel {

// The capture on the canvas as the backdrop frame will frame it: the fill around and behind
// it, its corners rounded, a drop shadow and a border, at the canvas's scale. Without the
// preview the capture is drawn plain. This is a live likeness, not the exported bitmap: the
// gradient runs diagonally, every corner takes the radius whatever the corner style, and no
// vignette or grain is drawn.
//
// Painting touches only the exposed part. What is costly is kept: the shadow is blurred once
// per radius, blur and opacity and stretched to any size, and the user's own backdrop picture
// is decoded once per file path and modification time, and kept while its file cannot be
// read, so that the canvas never shows two backdrops at once. View points of the shot area.
// GUI thread only.
class FramePreview {
public:
    // What the style and the layout's scale make of the frame on the canvas.
    struct Values {
        double gutter = 0;       // image points
        double scaledGutter = 0; // view points
        double cornerRadius = 0;
        double shadowRadius = 0;
        double shadowOpacity = 0;
        double shadowOffsetY = 0; // downwards
        std::optional<double> borderWidth;
        // The fill layer shows only while previewing and with a band wider than half a point.
        bool showsFill = false;
    };
    static Values values(const FrameStyle &style, bool previewing, double scale);

    // Layers 1 and 2 of the shot area: the fill, then `shown` (the capture with its markup)
    // decorated. `backdropImagesDirectory` is where the user's picture is looked up. With
    // `shownIsOpaque`, nothing is painted under the capture where it hides all of it.
    void paint(QPainter &painter, const QRectF &exposed, const FrameStyle &style, bool previewing,
               const ImageGeometry::Layout &layout, const Image &shown,
               const QString &backdropImagesDirectory, bool shownIsOpaque = false);

    // The whole pixels that an opaque capture drawn in `image` with corners of `cornerRadius`
    // covers completely.
    static QRegion coveredBy(const QRectF &image, double cornerRadius);
    // Whether every pixel of `capture` is opaque; worked out once per image.
    bool isOpaque(const Image &capture);

    // The picture a wallpaper or image fill shows; none for the other fills or when neither the
    // user's picture nor the wallpaper's can be had.
    std::optional<Image> photo(const FrameStyle &style, const QString &backdropImagesDirectory);

private:
    void paintFill(QPainter &painter, const QRectF &rect, const FrameStyle &style,
                   const QString &backdropImagesDirectory);
    void paintShadow(QPainter &painter, const QRectF &rect, const Values &values);

    struct Picture {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        std::optional<Image> image;
    };
    std::optional<Picture> m_picture;
    struct Shadow {
        double radius = -1;
        double sigma = -1;
        double opacity = -1;
        int keep = 0;   // pixels of corner and blur kept on each side of the stretched middle
        int margin = 0; // how far the blur spreads past the shape
        QImage image;
    };
    // The shadows of the last few scales, so that zooming back and forth blurs nothing again.
    std::vector<Shadow> m_shadows;
    // The capture whose opacity was worked out last, and the answer.
    Image m_opacityOf;
    bool m_opaque = false;
};

} // namespace vintrel
