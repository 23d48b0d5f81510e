// control.h - TControl: a component that is shown on screen, wrapping one
// Qt widget. Positions are in the parent's client pixels.
//
// Caption, TabOrder and OnClick exist on every control as they do in the
// component library; a control that has no use for one ignores it.
#pragma once

#include "platform/component.h"

#include <QPointer>
#include <QWidget>
#include <string>

class TControl : public TComponent {
public:
    // Takes ownership of the widget.
    TControl(TComponent* owner, QWidget* widget);
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);

    void SetParent(TControl* parent);
    TControl* Parent() const { return FParent; }

    virtual std::string Caption() const { return {}; }
    virtual void SetCaption(const std::string&) {}
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order) { FTabOrder = order; }

    TNotifyEvent OnClick;

    QWidget* Widget() const { return FWidget; }

protected:
    // Runs OnClick; an exception leaving it goes to the exception hook.
    void Click();

private:
    QPointer<QWidget> FWidget;
    TControl* FParent = nullptr;
    int FTabOrder = -1;
};
