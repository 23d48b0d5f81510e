/*
 * Wraps a QLabel that itself holds the caption; plain-text format shows markup characters
 * literally, and each new caption resizes the label.
 */
#include "platform/label.h"

#include <QLabel>

TLabel::TLabel(TComponent* owner) : TControl(owner, new QLabel)
{
    static_cast<QLabel*>(Widget())->setTextFormat(Qt::PlainText);
}

std::string TLabel::Caption() const
{
    return static_cast<QLabel*>(Widget())->text().toStdString();
}

void TLabel::SetCaption(const std::string& caption)
{
    auto* label = static_cast<QLabel*>(Widget());
    label->setText(QString::fromStdString(caption));
    label->adjustSize();
}
