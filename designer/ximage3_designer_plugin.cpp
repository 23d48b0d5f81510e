/*
 * Answers Qt Designer's questions about one component from the registration record copied in when
 * the plugin object is constructed. The record is looked up by kDesignClassName, after the
 * component has been registered, and then supplies the class name, the palette page and the class
 * to instantiate. Dropping the widget on a form leads through createWidget to CreateDesignWidget,
 * which builds a live component inside a Qt widget.
 */
#include "designer/ximage3_designer_plugin.h"

#include "designer/design_widget.h"
#include "ximage3/ximage3.h"

#include <QIcon>

#include <cassert>

namespace {
// The component's registration, made once for every plugin object.
TRegisteredComponent Registration()
{
    // The static's initialiser runs once per process, so a second plugin object finds the entry
    // without registering it again. It must come before the lookup, which relies on the entry
    // being there.
    static const bool registered = (Register(), true);
    (void)registered;
    std::optional<TRegisteredComponent> found = FindRegisteredComponent(kDesignClassName);
    assert(found && "Register must place the design widget's class");
    return *found;
}
}  // namespace

XImage3DesignerPlugin::XImage3DesignerPlugin(QObject* parent)
    : QObject(parent), FRegistration(Registration())
{
}

QString XImage3DesignerPlugin::name() const
{
    return QString::fromLatin1(FRegistration.componentClass.ClassName);
}

QString XImage3DesignerPlugin::group() const
{
    return QString::fromStdString(FRegistration.page);
}

QString XImage3DesignerPlugin::toolTip() const
{
    return QStringLiteral("Image with 8-bit palette drawing layers");
}

QString XImage3DesignerPlugin::whatsThis() const
{
    return QStringLiteral("An image control with off-screen 8-bit palette layers, each with a "
                          "row table for the raster routines of the XImage3 library.");
}

QString XImage3DesignerPlugin::includeFile() const
{
    return QStringLiteral("ximage3/ximage3.h");
}

QIcon XImage3DesignerPlugin::icon() const
{
    return {};
}

bool XImage3DesignerPlugin::isContainer() const
{
    return false;
}

// The name the main window gives its instance.
QString XImage3DesignerPlugin::domXml() const
{
    // The class attribute is filled in from name(), so the XML and the name Designer lists cannot
    // drift apart.
    return QStringLiteral("<ui language=\"c++\">\n"
                          "  <widget class=\"%1\" name=\"xmg\"/>\n"
                          "</ui>\n")
        .arg(name());
}

QWidget* XImage3DesignerPlugin::createWidget(QWidget* parent)
{
    return CreateDesignWidget(FRegistration.componentClass, parent);
}
