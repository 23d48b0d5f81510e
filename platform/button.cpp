#include "platform/button.h"

#include <QPushButton>

TButton::TButton(TComponent* owner) : TControl(owner, new QPushButton)
{
    auto* button = static_cast<QPushButton*>(Widget());
    // Enter and Return click the focused button, as Space does.
    button->setAutoDefault(true);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
}

std::string TButton::Caption() const
{
    return static_cast<QPushButton*>(Widget())->text().toStdString();
}

void TButton::SetCaption(const std::string& caption)
{
    // Qt reads '&' as the accelerator marker just as the captions mean it.
    static_cast<QPushButton*>(Widget())->setText(QString::fromStdString(caption));
}

void TButton::SetFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TButton::Focused() const
{
    return Widget()->hasFocus() || Widget()->window()->focusWidget() == Widget();
}
