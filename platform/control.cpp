/*
 * Passes geometry and parenting on to the wrapped Qt widget, which holds the position and size
 * itself, while Click carries a click to OnClick.
 */
#include "platform/control.h"

#include "platform/exception_hook.h"

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), FWidget(widget)
{
}

TControl::~TControl()
{
    // Owned controls go first, while their parent widget still exists.
    DestroyComponents();
    // The QPointer reads null if Qt has already deleted the widget along with its parent, and
    // deleting null does nothing.
    delete FWidget.data();
}

int TControl::Left() const
{
    return FWidget->x();
}
int TControl::Top() const
{
    return FWidget->y();
}
int TControl::Width() const
{
    return FWidget->width();
}
int TControl::Height() const
{
    return FWidget->height();
}

void TControl::SetLeft(int left)
{
    FWidget->move(left, FWidget->y());
}
void TControl::SetTop(int top)
{
    FWidget->move(FWidget->x(), top);
}
void TControl::SetWidth(int width)
{
    FWidget->resize(width, FWidget->height());
}
void TControl::SetHeight(int height)
{
    FWidget->resize(FWidget->width(), height);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    FWidget->setGeometry(left, top, width, height);
}

void TControl::SetParent(TControl* parent)
{
    FParent = parent;
    FWidget->setParent(parent ? parent->Widget() : nullptr);
    // Qt's setParent hides the widget, so it is shown again here; one left without a parent stays
    // hidden.
    if (parent)
        FWidget->show();
}

void TControl::Click()
{
    if (OnClick)
        HandleExceptions([&] { OnClick(this); });
}
