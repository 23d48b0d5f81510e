// The Designer plugin, loaded the way Designer loads it: by file, through
// QPluginLoader, as a custom-widget interface.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPluginLoader>
#include <QRect>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <ostream>

inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ")";
}

namespace {

class DesignerPlugin : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FLoader.load()) << FLoader.errorString().toStdString();
        FPlugin = qobject_cast<QDesignerCustomWidgetInterface*>(FLoader.instance());
        ASSERT_NE(FPlugin, nullptr) << "not a Designer custom-widget plugin";
    }

    QPluginLoader FLoader{QStringLiteral(XIMAGE3_DESIGNER_PLUGIN)};
    QDesignerCustomWidgetInterface* FPlugin = nullptr;
};

TEST_F(DesignerPlugin, OffersTXImage3OnTheSamplesPage)
{
    EXPECT_EQ(FLoader.metaData().value(QStringLiteral("IID")).toString().toStdString(),
        "org.qt-project.Qt.QDesignerCustomWidgetInterface");
    EXPECT_EQ(FPlugin->name().toStdString(), "TXImage3");
    EXPECT_EQ(FPlugin->group().toStdString(), "Samples");
    EXPECT_EQ(FPlugin->includeFile().toStdString(), "ximage3/ximage3.h");
    EXPECT_FALSE(FPlugin->isContainer());
}

TEST_F(DesignerPlugin, DomXmlNamesTheClass)
{
    QXmlStreamReader xml(FPlugin->domXml());
    QString widgetClass;
    while (xml.readNextStartElement()) {
        if (xml.name() == QStringLiteral("widget")) {
            widgetClass = xml.attributes().value(QStringLiteral("class")).toString();
            break;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(widgetClass.toStdString(), "TXImage3");
}

// Designer warns the user when the widget made does not inherit the class
// asked for; the component's picture widget must cover the widget at any
// size Designer gives it, and show black.
TEST_F(DesignerPlugin, MakesALiveBlackComponentAtItsSize)
{
    QWidget form;
    QWidget* widget = FPlugin->createWidget(&form);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &form);
    EXPECT_TRUE(widget->inherits(FPlugin->name().toUtf8().constData()))
        << "Qt class " << widget->metaObject()->className();

    for (const QSize size : {QSize(120, 90), QSize(37, 211)}) {
        widget->resize(size);
        // As the form shows it; grabbing delivers the resize, as showing the
        // form in Designer does.
        const QImage shot = form.grab(widget->geometry()).toImage();
        const QList<QWidget*> children = widget->findChildren<QWidget*>();
        ASSERT_EQ(children.size(), 1);
        EXPECT_EQ(children[0]->geometry(), widget->rect());
        ASSERT_EQ(shot.size(), size);
        int notBlack = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                notBlack += shot.pixelColor(x, y) != QColor(Qt::black);
        EXPECT_EQ(notBlack, 0) << "at " << size.width() << " x " << size.height();
    }
    delete widget;  // frees the component with it: the sanitizer build checks
    EXPECT_TRUE(form.findChildren<QWidget*>().isEmpty());
}

}  // namespace
