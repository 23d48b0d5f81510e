// The window's icon as the window manager and task bars read it: the
// _NET_WM_ICON property holds the program's SVG icon drawn at every size
// the program offers, each picture as the SVG itself renders at that size.
// A task bar on X11 finds the desktop entry (and with it the icon and the
// name) of a window by its WM_CLASS, which the entry's StartupWMClass names.
#include "tests/e2e/e2e_driver.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cstdlib>
#include <map>

namespace {

// The property's pictures by width: each is width, height, then height rows
// of width non-premultiplied ARGB values. Empty when xprop cannot read it.
// xprop reads only the first few kilobytes of a property unless told more.
std::map<int, QImage> WindowIcons(const e2e::Program& app)
{
    const e2e::ToolResult result = e2e::RunTool(QStringLiteral("xprop"),
        {QStringLiteral("-len"), QStringLiteral("4194304"), QStringLiteral("-id"), app.WindowHex(),
            QStringLiteral("-f"), QStringLiteral("_NET_WM_ICON"), QStringLiteral("32c"),
            QStringLiteral(" $0+"), QStringLiteral("_NET_WM_ICON")});
    std::map<int, QImage> icons;
    if (!result.Ok())
        return icons;
    const QString values = result.out.section(QLatin1Char(' '), 1, -1);
    const QStringList numbers = values.split(QLatin1Char(','), Qt::SkipEmptyParts);
    qsizetype at = 0;
    auto next = [&] { return at < numbers.size() ? numbers[at++].trimmed().toUInt() : 0u; };
    while (at + 2 <= numbers.size()) {
        const int width = static_cast<int>(next());
        const int height = static_cast<int>(next());
        if (width <= 0 || height <= 0 || at + qsizetype{width} * height > numbers.size())
            return {};
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, next());
        icons[width] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return icons;
}

// The class part of the window's WM_CLASS (its second string).
QString WindowClass(const e2e::Program& app)
{
    const e2e::ToolResult result = e2e::RunTool(QStringLiteral("xprop"),
        {QStringLiteral("-id"), app.WindowHex(), QStringLiteral("WM_CLASS")});
    const QRegularExpression strings(QStringLiteral("= \"[^\"]*\", \"([^\"]*)\""));
    return strings.match(result.out).captured(1);
}

QString StartupWmClass(const QString& desktopEntry)
{
    QFile file(desktopEntry);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QRegularExpression line(
        QStringLiteral("^StartupWMClass=(.*)$"), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

QImage RenderSvg(const QString& file, int size)
{
    QSvgRenderer renderer(file);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The largest difference in any channel, premultiplied, between two
// pictures of one size.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(
                    largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return largest;
}

TEST(E2eIcon, TheWindowCarriesTheSvgIconAtEverySizeAndNamesItsDesktopEntry)
{
    const char* svg = std::getenv("E2E_APP_ICON");
    ASSERT_NE(svg, nullptr) << "E2E_APP_ICON names the program's SVG icon";
    ASSERT_TRUE(QSvgRenderer(QString::fromLocal8Bit(svg)).isValid()) << svg;

    const char* entry = std::getenv("E2E_DESKTOP_ENTRY");
    ASSERT_NE(entry, nullptr) << "E2E_DESKTOP_ENTRY names the program's desktop entry";

    e2e::Program app;
    ASSERT_TRUE(app.Launch());
    std::map<int, QImage> icons;
    QString windowClass;
    e2e::WaitUntil([&] {
        icons = WindowIcons(app);
        windowClass = WindowClass(app);
        return !icons.empty() && !windowClass.isEmpty();
    });
    EXPECT_TRUE(app.CloseCleanly());

    EXPECT_FALSE(windowClass.isEmpty());
    EXPECT_EQ(
        windowClass.toStdString(), StartupWmClass(QString::fromLocal8Bit(entry)).toStdString())
        << "the desktop entry's StartupWMClass does not name the window's class";
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const auto icon = icons.find(size);
        ASSERT_NE(icon, icons.end()) << "no " << size << " x " << size << " icon";
        ASSERT_EQ(icon->second.height(), size);
        // Only the round trip through non-premultiplied values may differ.
        EXPECT_LE(LargestDifference(icon->second, RenderSvg(QString::fromLocal8Bit(svg), size)), 1)
            << size << " x " << size;
    }
}

}  // namespace
