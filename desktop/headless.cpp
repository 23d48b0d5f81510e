#include "desktop/headless.h"

#include <QByteArray>
#include <QtGlobal>

void UseNoDisplay()
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}
