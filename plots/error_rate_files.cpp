// error_rate_files.cpp - the plot drawn offscreen and encoded by Qt; every
// byte goes through the program's one careful writer.
#include "plots/error_rate_files.h"

#include "files/output_file.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <span>

namespace {

bool EndsWith(const std::string& name, std::string_view suffix)
{
    // suffix must be lower case, as only the name's letters are lowered: "a.PNG" matches ".png".
    // The size test keeps the backward comparison inside the name and refuses a bare ".png".
    // tolower needs the cast because a negative char is outside its domain.
    return name.size() > suffix.size()
        && std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Paints the chart, laid out at the plot's size, onto painter.
void Paint(QChart& chart, QPainter& painter)
{
    const QRectF area(0, 0, kPlotWidth, kPlotHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    QGraphicsScene scene;
    // The scene owns the chart from here until removeItem hands it back; without that call the
    // scene's destructor would delete the caller's chart.
    scene.addItem(&chart);
    chart.setGeometry(area);
    // The layout places the axes and the plot area when it is next asked:
    // now, so that the drawing has them.
    chart.layout()->activate();
    // Source and target are the same rectangle, so the chart is drawn unscaled.
    scene.render(&painter, area, area);
    scene.removeItem(&chart);
}

QByteArray PngBytes(QChart& chart)
{
    // The new image's pixels are uninitialised; Paint's white fill covers them all.
    QImage image(kPlotWidth, kPlotHeight, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&image);
        Paint(chart, painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array is how SavePlot learns that encoding failed.
    if (!image.save(&buffer, "PNG"))
        bytes.clear();
    return bytes;
}

QByteArray SvgBytes(QChart& chart)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize({kPlotWidth, kPlotHeight});
    svg.setViewBox(QRect(0, 0, kPlotWidth, kPlotHeight));
    svg.setTitle(chart.title().isEmpty() ? QStringLiteral("bit-error rates") : chart.title());
    {
        // The generator finishes the document when its painter ends, so the painter must be gone
        // before bytes is returned.
        QPainter painter(&svg);
        Paint(chart, painter);
    }
    return bytes;
}

}  // namespace

std::optional<PlotFormat> PlotFormatOf(const std::string& fileName)
{
    if (EndsWith(fileName, ".png"))
        return PlotFormat::Png;
    if (EndsWith(fileName, ".svg"))
        return PlotFormat::Svg;
    return std::nullopt;
}

bool SavePlot(QChart& chart, const std::string& fileName, std::string& error)
{
    // Paint moves the chart into a scene of its own, which would take it out of a view's scene.
    assert(!chart.scene() && "a chart a view shows has the view's size");
    const std::optional<PlotFormat> format = PlotFormatOf(fileName);
    if (!format) {
        error = "cannot write '" + fileName + "': a plot is a .png or .svg file";
        return false;
    }
    const QByteArray bytes = *format == PlotFormat::Png ? PngBytes(chart) : SvgBytes(chart);
    // Tested before the writer is called, so a failed drawing leaves an existing file as it was.
    if (bytes.isEmpty()) {
        error = "cannot write '" + fileName + "': the plot could not be drawn";
        return false;
    }
    // A view into bytes, which outlives the write.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    return WriteFileReplacing(fileName, std::span(data, static_cast<size_t>(bytes.size())), error,
        *format == PlotFormat::Png ? OutputKind::Binary : OutputKind::Text);
}

bool SaveCsv(std::string_view text, const std::string& fileName, std::string& error)
{
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    return WriteFileReplacing(fileName, std::span(data, text.size()), error, OutputKind::Text);
}
