// ximage3_designer_plugin.h - TXImage3 in Qt Designer.
//
// Designer lists the widget under the class name and the group (the page of
// the component palette) that the component's registration gives it, and
// creates a live component when the widget is dropped on a form.
#pragma once

#include "platform/registration.h"

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class XImage3DesignerPlugin : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit XImage3DesignerPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QString domXml() const override;
    QWidget* createWidget(QWidget* parent) override;

private:
    TRegisteredComponent FRegistration;
};
