#pragma once

#include <QIcon>
#include <QString>

// An image of the application's resources by name: ":/icons/<name>.svg" (compiled in),
// then "<resources>/icons/<name>.svg" (installed beside the program). A name found in
// neither is logged as an error and gives a null icon.
QIcon namedImage(const QString &name);
