// design_widget.cpp - the design-time stand-in of TXImage3.
//
// Designer asks the widget it is given whether it inherits the class it
// asked for, by Qt class name, and reports a mismatch to the user. The
// component itself is no QObject, so the widget that holds it is a Qt class
// named TXImage3. It lives in an anonymous namespace and this file never
// sees the component's own class of that name: the two never meet.
#include "designer/design_widget.h"

#include "platform/control.h"

#include <QPalette>
#include <QResizeEvent>
#include <QWidget>

#include <cassert>
#include <memory>

namespace {

class TXImage3 final : public QWidget {
    Q_OBJECT

public:
    TXImage3(const TComponentClass& componentClass, QWidget* parent)
        : QWidget(parent), FComponent(componentClass.Create(nullptr))
    {
        FControl = dynamic_cast<TControl*>(FComponent.get());
        assert(FControl && "a design widget holds a control");
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
        FControl->Widget()->setParent(this);
        FControl->SetBounds(0, 0, width(), height());
        FControl->Widget()->show();
    }

    // The customary size of a new image control.
    QSize sizeHint() const override { return {105, 105}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        FControl->SetBounds(0, 0, event->size().width(), event->size().height());
    }

private:
    // Destroyed before the QWidget part, while the component's picture
    // widget is still a live child of this one.
    std::unique_ptr<TComponent> FComponent;
    TControl* FControl = nullptr;
};

}  // namespace

QWidget* CreateDesignWidget(const TComponentClass& componentClass, QWidget* parent)
{
    return new TXImage3(componentClass, parent);
}

#include "design_widget.moc"
