#pragma once

#include <QString>
#include <QStringList>

// The question asked once before the selected backups are deleted: their count and
// size, with "Do not ask again".
class DeleteQuestion final
{
public:
    // True when the user agreed (or chose not to be asked again). `bytes`: their size.
    static bool ask(const QStringList &names, quint64 bytes);
    // The defaults key under which "do not ask again" is kept.
    static QString withoutAskingKey();
};
