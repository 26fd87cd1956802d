#include "vek_office/widgets/platform/save_picker.h"

#include <QFileDialog>

namespace vek {

namespace {
SavePicker::Handler &handlerSlot()
{
    static SavePicker::Handler handler;
    return handler;
}
} // namespace

QString SavePicker::ask(QWidget *parent, const QString &suggested)
{
    if (const Handler &handler = handlerSlot())
        return handler(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить файл"), suggested);
}

void SavePicker::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}

} // namespace vek
